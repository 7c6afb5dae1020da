#pragma once
// The panel application of a whole test program, started as the program starts it but
// without a display: the toolkit, then ORVPanelApp's launch (modules, resources, the window
// built in code, the bus-scan timer) on the simulated FireWire bus's built-in cards. Its
// root folder, log, settings and preferences live in a private folder. It is shut down and
// destroyed after the last test; a test program that ends the toolkit's loop (the close
// button) is a program of its own.
//
// Helpers press the window's buttons through the toolkit's mouse callbacks, step the loop
// until something holds, and render the window off-screen.

#include "apps/orvpanel/FWDeviceManager.h"
#include "apps/orvpanel/ORVPanelApp.h"
#include "foundation/XClock.h"
#include "model/XCoreModule.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XImage.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "platform/firewire/FWASimBus.h"
#include "tests/runtime/FileTestFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef ORV_TEST_IMAGE_DIR
#error "ORV_TEST_IMAGE_DIR names the folder for rendered test pictures (set by tests/orvpanel/CMakeLists.txt)"
#endif

// The panel with its root folder in the test's private folder.
class TestPanelApp : public ORVPanelApp
{
public:
    explicit TestPanelApp(std::string root) : m_Root(std::move(root)) {}
    void GetRootFolder(XString& folder) override { folder = m_Root.c_str(); }

private:
    std::string m_Root;
};

class PanelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!s_StartsHere)
            return;
        s_Folder = std::make_unique<TempFolder>();
        TempFolder const& folder = *s_Folder;
        ASSERT_TRUE(folder.IsValid());
        root = folder / "root";
        mkdir(root.c_str(), 0700);
        mkdir((root + "/System").c_str(), 0700);
        // The framework's resources, as the build puts them beside every test program.
        juce::File const program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
        std::filesystem::copy_file(program.getSiblingFile("System").getChildFile("System.rsc").getFullPathName().toStdString(),
                                   root + "/System/System.rsc");
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        FWASelectBus(FWABusKind::Simulated);
        FWASimBus::Instance().Reset(FWASimBus::DefaultDevices());

        m_Toolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        app = new TestPanelApp(root);
        // As the program's main does: the looper's timers and posts wake the toolkit's loop.
        m_Host = std::make_unique<XGuiHost>(*app);
        app->initialise("");
        // What the panel sent as it started, up to its first bus scan, is kept here: later
        // cases click and switch, and the start must be seen before any of them.
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        FWDeviceManager* manager = app->GetDeviceManager();
        while (manager != nullptr && (manager->RescanNeeded() || manager->ClockCommandsPending()) &&
               std::chrono::steady_clock::now() < until)
            XGuiModalStep();
        startupFrames = FWASimBus::Instance().Frames();
    }

    void TearDown() override
    {
        if (app != nullptr) {
            ShutDown();
            m_Host.reset();
            XManualClock clock; // the application's destructor waits a second
            XScopedClock useClock(&clock);
            delete app;
            app = nullptr;
            s_ShutDown = false;
        }
        m_Toolkit.reset();
        s_Folder.reset();
    }

    // The toolkit's shut-down call of the application, once.
    static void ShutDown()
    {
        if (!s_ShutDown)
            app->shutdown();
        s_ShutDown = true;
    }

    static std::string Folder() { return s_Folder->Path(); }
    // The log is in the data folder under the program's file name.
    static std::string LogText() { return TempFolder::Read(VelCore::LogFilePath().CStr()); }

    // Cleared by a program whose cases each start the panel in a process of their own.
    static inline bool s_StartsHere = true;
    static inline std::unique_ptr<TempFolder> s_Folder;
    static inline std::string root;
    static inline bool s_ShutDown = false;
    static inline TestPanelApp* app = nullptr;
    static inline std::vector<FWASimFrame> startupFrames;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> m_Toolkit;
    std::unique_ptr<XGuiHost> m_Host;
};

inline ::testing::Environment* const gPanelEnvironment = ::testing::AddGlobalTestEnvironment(new PanelEnvironment);

inline TestPanelApp& Panel()
{
    return *PanelEnvironment::app;
}

inline XQMainWindow& PanelWindow()
{
    return *Panel().GetPanelWindow();
}

// The views in the window's content, in the order the panel added them.
inline std::vector<XQView*> PanelViews()
{
    std::vector<XQView*> views;
    for (juce::Component* child : PanelWindow().getContentComponent()->getChildren())
        if (auto* view = dynamic_cast<XQView*>(child))
            views.push_back(view);
    return views;
}

// A left press and release at a point of the window's content (the skin picture's
// coordinates), delivered to the component there through the toolkit's callbacks.
inline void ClickPanel(XPoint const& at)
{
    juce::Component* content = PanelWindow().getContentComponent();
    juce::Component* target = content->getComponentAt(at.x, at.y);
    ASSERT_NE(nullptr, target) << at.x << "," << at.y;
    juce::Point<float> const local = target->getLocalPoint(content, juce::Point<int>(at.x, at.y)).toFloat();
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    auto event = [&](juce::Time when) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, left,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, target, target, when,
                                local, when, 1, false);
    };
    juce::Time const now = juce::Time::getCurrentTime();
    target->mouseDown(event(now));
    target->mouseUp(event(now));
}

// Steps the toolkit's loop (and with it the application looper) until done() holds; false
// when it still does not after ten seconds.
template <class Done>
bool StepUntil(Done done)
{
    struct Watchdog : juce::Timer
    {
        Watchdog() { startTimer(10000); }
        ~Watchdog() override { stopTimer(); }
        void timerCallback() override
        {
            stopTimer();
            expired = true;
        }
        bool expired = false;
    } watchdog;
    while (!done() && !watchdog.expired)
        XGuiModalStep();
    return done();
}

// What the cards were sent, once the device manager's sending thread is done with every
// command handed to it.
inline std::vector<FWASimFrame> SentFrames()
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    EXPECT_TRUE(StepUntil([&] { return manager == nullptr || !manager->ClockCommandsPending(); }));
    return FWASimBus::Instance().Frames();
}

// Forgets what was sent so far, once the sending thread is done with it.
inline void ClearSentFrames()
{
    SentFrames();
    FWASimBus::Instance().ClearFrames();
}

// The panel as a case starts from it, whatever the case before left: the built-in bus
// (a case that sets up a bus of its own leaves the panel's manager holding references the
// bus no longer knows, and a rescan is asked for only by a device arriving or leaving),
// its two cards found again, SyncMode on the internal clock, nothing being sent and an
// empty log of frames.
inline void PanelAtRest()
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_TRUE(StepUntil([&] { return !manager->ClockCommandsPending(); }));
    FWASimBus::Instance().Reset(FWASimBus::DefaultDevices());
    manager->RemoveDevice();
    ASSERT_TRUE(StepUntil([&] {
        return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3 && !manager->ClockCommandsPending();
    }));
    FindParam("global\\SyncMode")->SetValue(0.0, true);
    ClearSentFrames();
}

// The window as it paints, saved as <build>/test-images/<name>.png for a person to look at.
inline juce::Image RenderPanel(char const* name)
{
    juce::Image const image = PanelWindow().createComponentSnapshot(PanelWindow().getLocalBounds());
    juce::File const folder(ORV_TEST_IMAGE_DIR);
    folder.createDirectory();
    juce::File const file = folder.getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

// A skin picture of the panel, as the resource manager holds it.
inline juce::Image SkinPicture(char const* name)
{
    XImage* image = XResourceMgr::Instance()->GetImage(XString(name), false);
    return image != nullptr ? image->GetJuceImage() : juce::Image();
}
