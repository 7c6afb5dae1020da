#pragma once
// For the cases on a display that open one of the toolkit's modal windows (the message box,
// the file chooser) from a program's main window: the main window, and what the desktop
// reads of the modal window once it is up. The main window stands away from the screen's
// middle with room around it, so that a window centred over it and one centred on the
// screen stand apart.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "NativeWindowFacts.h"
#include "ViewTestApp.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XStyle.h"

class MainWindowForModalWindows
{
public:
    MainWindowForModalWindows() : m_Before(XStyle::GetGlobalStyle())
    {
        // A program's look, as its start-up installs it before it makes its windows.
        XStyle::SetGlobalStyle(&m_Style);
        m_Main = std::make_unique<XQMainWindow>(XRect(250, 260, 550, 420), "Tracks");
        m_Main->Initialize();
        m_Main->Show();
        TestApp().SetMainWindow(m_Main.get());
    }
    ~MainWindowForModalWindows()
    {
        TestApp().SetMainWindow(nullptr);
        m_Main.reset();
        XStyle::SetGlobalStyle(m_Before);
    }
    MainWindowForModalWindows(MainWindowForModalWindows const&) = delete;
    MainWindowForModalWindows& operator=(MainWindowForModalWindows const&) = delete;

    // Once the modal window of kind W is up (looked for every 50 ms while the case's modal
    // loop runs, 100 times at most): notes what the desktop reads of it and where it stands,
    // then answers it.
    template <class W>
    void SeeAndAnswer(std::function<void(W&)> answer, int triesLeft = 100)
    {
        juce::Timer::callAfterDelay(50, [this, answer, triesLeft] {
            auto* window = dynamic_cast<W*>(juce::Component::getCurrentlyModalComponent());
            if (window == nullptr) {
                if (triesLeft > 0)
                    SeeAndAnswer<W>(answer, triesLeft - 1);
                return;
            }
            m_Seen = ReadNativeWindowFacts(*window);
            m_Centre = window->getScreenBounds().getCentre();
            answer(*window);
        });
    }

    // The window seen was named so, said that it is a modal dialog above the main window,
    // and stood centred over it.
    void ExpectNamedModalDialogOverMain(std::string const& title) const
    {
        EXPECT_EQ(title, m_Seen.name);
        EXPECT_TRUE(m_Seen.Has(m_Seen.types, "_NET_WM_WINDOW_TYPE_DIALOG"));
        EXPECT_TRUE(m_Seen.Has(m_Seen.states, "_NET_WM_STATE_MODAL"));
        EXPECT_EQ(NativeWindowOf(*m_Main), m_Seen.owner);
        juce::Point<int> const over = m_Main->getScreenBounds().getCentre();
        EXPECT_LE(std::abs(m_Centre.x - over.x), 1) << m_Centre.x << " " << over.x;
        EXPECT_LE(std::abs(m_Centre.y - over.y), 1) << m_Centre.y << " " << over.y;
    }

private:
    XStyle m_Style;
    XStyle* m_Before;
    std::unique_ptr<XQMainWindow> m_Main;
    NativeWindowFacts m_Seen;
    juce::Point<int> m_Centre;
};
