#pragma once
// A window manager on a test's X display, for the cases about what one does with the
// panel's windows: openbox, started on that display alone with the settings its package
// ships (not the user's) but for its minimising animation, during which it holds the
// pointer and the keys; and waited for until it has taken the screen, as it says on the
// root window (_NET_SUPPORTING_WM_CHECK names a window of its own that names itself
// again). Gone with the object, before the display. Available() is false where openbox is
// not installed (the test packages install it; such tests fail without it).

#include "ChildProcess.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "XUser.h"  // last: its X headers define short macro names

class WindowManager {
public:
    static constexpr const char* kProgram = "/usr/bin/openbox";
    static constexpr const char* kSettings = "/etc/xdg/openbox/rc.xml";

    static bool Available() { return access(kProgram, X_OK) == 0; }

    // Starts it on `display` with its settings and output in `folder`; Ready() tells
    // whether it took the screen within `ms`.
    WindowManager(const std::string& display, const std::string& folder, XUser& user, int ms)
    {
        std::stringstream settings;
        settings << std::ifstream(kSettings).rdbuf();
        std::string text = settings.str();
        const std::string animated = "<animateIconify>yes</animateIconify>";
        if (const size_t at = text.find(animated); at != std::string::npos)
            text.replace(at, animated.size(), "<animateIconify>no</animateIconify>");
        const std::string ours = folder + "/openbox-rc.xml";
        std::ofstream(ours) << text;
        process_ = std::make_unique<ChildProcess>(kProgram,
                                                  std::vector<std::string>{"--sm-disable", "--config-file", ours},
                                                  std::vector<std::string>{"DISPLAY=" + display},
                                                  folder + "/openbox.log");
        const auto tookScreen = [&user] {
            const Window check = user.WindowProperty(user.Root(), "_NET_SUPPORTING_WM_CHECK");
            return check != 0 && user.WindowProperty(check, "_NET_SUPPORTING_WM_CHECK") == check;
        };
        ready_ = WaitUntil([&] { return !process_->Running() || tookScreen(); }, ms) && tookScreen();
    }

    bool Ready() const { return ready_; }
    std::string Output() const { return process_->Output(); }

private:
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
};
