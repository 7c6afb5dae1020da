// Compiles the JUCE module into our own static library.
#include <juce_gui_basics/juce_gui_basics.cpp>
