#include "FuzzToolkit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace fuzz {

namespace {

bool gStopped = false;

void stopToolkit()
{
    if (gStopped)
        return;
    gStopped = true;
    juce::shutdownJuce_GUI();
}

} // namespace

void StartToolkit()
{
    // Exit handlers run in the reverse order of their registration, and the toolkit's own
    // statics (its list of objects deleted at shutdown, its leak counters) are made on first
    // use: a handler registered once they exist runs while they still do. So the handler is
    // registered when the toolkit starts, and again once the first input has made what a
    // build makes; the later one runs first.
    static int calls = 0;
    if (calls == 0) {
        juce::initialiseJuce_GUI();
        juce::Desktop::getInstance();
        std::atexit(stopToolkit);
    } else if (calls == 1) {
        std::atexit(stopToolkit);
    }
    if (calls < 2)
        ++calls;
}

} // namespace fuzz
