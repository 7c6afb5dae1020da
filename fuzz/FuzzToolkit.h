#pragma once
// The toolkit's GUI side for the fuzz programs that build views: started once, on the
// thread that runs the inputs, and ended at exit the way the toolkit ends itself (objects
// deleted at shutdown first, the desktop and the window system among them, then the message
// manager). Exit handlers and statics end in the reverse order of their making, so the end
// is registered once the desktop (which brings the window system and its own helpers) is
// made: it then runs while the toolkit's list of objects to delete and its leak counters
// still exist, and the leak checks find nothing left.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace fuzz {

inline void StartToolkit()
{
    static bool const started = [] {
        juce::initialiseJuce_GUI();
        juce::Desktop::getInstance();
        std::atexit([] { juce::shutdownJuce_GUI(); });
        return true;
    }();
    (void)started;
}

} // namespace fuzz
