// Compiles the JUCE module into our own static library.
#include <juce_gui_extra/juce_gui_extra.cpp>
