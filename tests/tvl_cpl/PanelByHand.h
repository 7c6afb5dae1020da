#pragma once
// The real panel on an Xvfb of the test's own, used as a person uses it: keys typed through
// the X server to where the focus is, clicks on what is drawn, and what came of it read
// from the screen or from the simulated driver's state file (rewritten at every change).

#include "ScreenShot.h"

#include "platform/win32/SimDriverSetup.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VirtualDesktop.h"  // last: its X headers define short macro names

class PanelByHandTest : public VirtualDesktopTest {
protected:
    // Places on the panel's page, pixels from its client area's top left corner.
    static constexpr int kMenuHeight = 22;
    static constexpr int kListRowX = 40, kListFirstRowY = 117 + 20 + 9, kListRowHeight = 18;
    static constexpr int kInternalX = 114 + 6, kRadioY = 224 + 9, kExternalX = 181 + 6;
    static constexpr int kWdmSliderX = 294, kWdmSliderY = 310, kWdmSliderWidth = 177, kWdmSliderHeight = 22;
    static constexpr int kWdmApplyX = 477 + 28, kWdmApplyY = 310 + 11;

    void TearDown() override
    {
        EndPanel();
        VirtualDesktopTest::TearDown();
    }

    // Ends the panel as its "-exit" start does; whether it ended within the wait.
    bool EndPanel()
    {
        bool ended = true;
        if (m_panel && m_panel->Running()) {
            ChildProcess exit(m_command.front(), Arguments("-exit"), PanelEnvironment(m_environment), m_folder + "/exit.log");
            exit.Wait(kWaitMs);
            ended = m_panel->Wait(kWaitMs);
        }
        m_panel.reset();
        return ended;
    }

    std::string StatePath() const { return m_folder + "/state/tvl_cpl/simdriver.state"; }

    // What the panel will find the driver keeping when it starts.
    void KeepState(const SimDriverSetup& state)
    {
        mkdir((m_folder + "/state").c_str(), 0700);
        mkdir((m_folder + "/state/tvl_cpl").c_str(), 0700);
        std::ofstream(StatePath()) << state.FormatState();
    }

    // Starts the panel (with `environment` entries over the usual ones) and waits until its
    // page has read the driver and is drawn, and it has the keys. `command` is the program
    // that runs the panel and its arguments before the panel's own (the panel itself by
    // default); its "-exit" start is run the same way.
    void StartPanel(std::vector<std::string> environment = {}, std::vector<std::string> command = {TVL_CPL_PROGRAM})
    {
        m_environment = std::move(environment);
        m_command = std::move(command);
        m_panel = std::make_unique<ChildProcess>(m_command.front(), Arguments(), PanelEnvironment(m_environment),
                                                 m_folder + "/panel.log");
        ASSERT_TRUE(m_panel->Started());
        m_frame = User().WaitForWindow(kPanelTitle, kWaitMs);
        ASSERT_NE(m_frame.window, 0u) << m_panel->Output();
        ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_by_hand_start.png", kWaitMs,
                                [&](const ScreenShot& shot) { return PageShowsItsRate(shot, m_frame.x, m_frame.y); }))
            << m_panel->Output();
        ASSERT_TRUE(User().Focus(m_frame.window));
    }

    // A point of the page on the screen.
    int X(int clientX) const { return m_frame.x + clientX; }
    int Y(int clientY) const { return m_frame.y + kMenuHeight + clientY; }

    // The driver's state as the panel left it (the built-in cards, with what was kept).
    SimDriverSetup State() const
    {
        std::ifstream in(StatePath());
        std::stringstream text;
        text << in.rdbuf();
        SimDriverSetup state = SimDriverSetup::Default();
        std::string error;
        state.ApplyState(text.str(), error);
        return state;
    }
    // Whether the state comes to hold `holds` within the wait.
    bool StateComes(const std::function<bool(const SimDriverSetup&)>& holds, int ms = kWaitMs) const
    {
        return WaitUntil([&] { return holds(State()); }, ms);
    }

    // Waits for a window titled `title` other than the panel's frame and gives it the keys.
    XUser::Found Dialog(const std::string& title, Window besides = 0)
    {
        const XUser::Found found = User().WaitForWindow(title, kWaitMs, besides ? besides : m_frame.window);
        if (found.window != 0 && !User().Focus(found.window))
            return {};
        return found;
    }
    // Waits until no window titled `title` other than `besides` (the frame) is shown, then
    // gives `next` (the frame) the keys again.
    bool DialogGone(const std::string& title, Window besides = 0, Window next = 0)
    {
        const Window other = besides ? besides : m_frame.window;
        return WaitUntil([&] { return User().WaitForWindow(title, 0, other).window == 0; }, kWaitMs) &&
               User().Focus(next ? next : m_frame.window);
    }

    // Waits until the frame takes the pointer and the keys again after a dialog over it
    // has gone: its menu is drawn enabled (a dark "Tools").
    bool FrameEnabled()
    {
        return ScreenShows(DisplayName(), "tvl_cpl_frame_enabled.png", kWaitMs, [&](const ScreenShot& shot) {
            return shot.DarkShare(m_frame.x + 8, m_frame.y + 5, 40, 12) > 0.02;
        });
    }

    // Types plain text: letters, digits, spaces and the marks of a path.
    void Type(const std::string& text)
    {
        for (char c : text) {
            const unsigned char u = static_cast<unsigned char>(c);
            KeySym key = static_cast<KeySym>(std::tolower(u));
            bool shift = std::isupper(u) != 0;
            switch (c) {
            case ' ': key = XK_space; break;
            case '/': key = XK_slash; break;
            case '.': key = XK_period; break;
            case '-': key = XK_minus; break;
            case '_': key = XK_minus; shift = true; break;
            default: break;
            }
            User().Key(key, shift);
        }
    }

    // The arguments of the command that runs the panel, then the panel's own.
    std::vector<std::string> Arguments(const char* own = nullptr) const
    {
        std::vector<std::string> arguments(m_command.begin() + 1, m_command.end());
        if (own)
            arguments.push_back(own);
        return arguments;
    }

    std::vector<std::string> m_environment;
    std::vector<std::string> m_command{TVL_CPL_PROGRAM};
    std::unique_ptr<ChildProcess> m_panel;
    XUser::Found m_frame;
};
