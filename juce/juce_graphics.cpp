// Compiles the JUCE module into our own static library.
#include <juce_graphics/juce_graphics.cpp>
