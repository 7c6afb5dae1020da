// Compiles the JUCE module into our own static library.
#include <juce_core/juce_core.cpp>
