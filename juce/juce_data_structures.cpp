// Compiles the JUCE module into our own static library.
#include <juce_data_structures/juce_data_structures.cpp>
