// Compiles the JUCE module into our own static library.
#include <juce_events/juce_events.cpp>
