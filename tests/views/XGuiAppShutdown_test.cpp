// The GUI application's shut-down, in a program of its own: it raises the process's exiting
// flag, after which no other application test could run.

#include "gui/views/XGuiApp.h"

#include <gtest/gtest.h>

#include <string>

#include "GuiTestEnvironment.h"
#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "model/XCommand.h"
#include "tests/runtime/FileTestFolder.h"

namespace {

// Installed as the toolkit's application factory, so that it creates no application object of its
// own for the XGuiApp made below.
juce::JUCEApplicationBase* noApplicationEntry()
{
    return nullptr;
}

// Sets a caller's flag in its destructor, so the test can see the application deleted the command
// it was handed.
class FlaggedCommand : public XCommand
{
public:
    explicit FlaggedCommand(bool& deleted) : m_Deleted(deleted) {}
    ~FlaggedCommand() override { m_Deleted = true; }
    void Execute(XMessage*) override {}
    XString GetTitle() override { return XString("Flagged"); }
    bool CanDo(XMessage*) override { return true; }

private:
    // Refers to the test's local flag, which must outlive the command.
    bool& m_Deleted;
};

} // namespace

TEST(GuiAppShutdown, DeletesCommandsAndTooltipsThenEndsTheModulesInOrder)
{
    XManualClock clock(1000000000);
    XScopedClock useClock(&clock); // the application's last second passes at once
    juce::JUCEApplicationBase::createInstance = noApplicationEntry;
    TempFolder folder;
    // Shut-down messages go to a file log, so their order can be read back after the log is
    // closed.
    ILog* log = OpenLog(kFileLog, (folder / "log.txt").c_str(), true);
    SetActiveLog(log);
    bool deleted = false;
    {
        XGuiApp app("ShutdownTest");
        app.AddCommand("flagged", "Test", new FlaggedCommand(deleted), "Ctrl+F");
        app.AddCommand("nothing", "Test", nullptr, ""); // ignored
        app.InitInstance();
        ASSERT_NE(nullptr, XGuiApp::GetTooltipWindow());
        // Shut-down must delete the added commands and the tooltip window and raise the process's
        // exiting flag, all before the application object itself goes away.
        app.shutdown();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(nullptr, XGuiApp::GetTooltipWindow());
        EXPECT_TRUE(IsExiting());
        EXPECT_FALSE(app.idleMessageLoop()); // does nothing once exiting
    }
    CloseLog(log);
    std::string const text = TempFolder::Read(folder / "log.txt");
    size_t const gui = text.find("Exiting VelGui...");
    size_t const core = text.find("Exiting VelCore...");
    size_t const all = text.find("All Modules Exited.");
    ASSERT_NE(std::string::npos, gui);
    ASSERT_NE(std::string::npos, core);
    ASSERT_NE(std::string::npos, all);
    // The modules end in a fixed order: the GUI module first, then the core module, then the final
    // message.
    EXPECT_LT(gui, core);
    EXPECT_LT(core, all);
    // Leaves the shared view caches empty for whatever runs in this process afterwards.
    ResetViewCaches();
}
