// The toolkit's own display connection, for the clipboard benchmark, whose window layer's
// headers clash with the toolkit's X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

::Display* ToolkitDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}
