// The panel's window as its start-up builds it, rendered off-screen: the skin's background,
// the close and minimise buttons, the radio pair on SyncMode, the audio set-up button and
// the version text, each at its place; and what the start-up sets up around it.

#include "PanelEnvironment.h"
#include "PanelLook.h"
#include "PanelTestLog.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XCheckBox.h"
#include "gui/controls/XText.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XPict.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XSettings.h"
#include "tests/platform/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kInset = kPanelInset;

struct Piece
{
    char const* kind;
    XRect frame;
};

std::string kindOf(XQView* view)
{
    if (auto* box = dynamic_cast<XCheckBox*>(view))
        return std::string("radio ") + box->GetLabel().CStr();
    if (dynamic_cast<XButton*>(view) != nullptr)
        return "button";
    if (dynamic_cast<XPict*>(view) != nullptr)
        return "picture";
    if (dynamic_cast<XText*>(view) != nullptr)
        return "text";
    return "view";
}

// Every case starts from the panel at rest, whatever ran before it.
class PanelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { PanelAtRest(); }
};

} // namespace

TEST_F(PanelWindowTest, PiecesStandAtTheirPlacesInOrder)
{
    // A check box is as tall as its picture once it joins the window.
    Piece const expected[] = {
        {"picture", XRect(0, 0, 557, 445)},        {"button", XRect(25, 10, 43, 28)},
        {"button", XRect(49, 10, 67, 28)},         {"radio Internal", XRect(228, 177, 318, 195)},
        {"radio External", XRect(228, 207, 318, 225)}, {"button", XRect(170, 293, 393, 327)},
        {"text", XRect(485, 430, 537, 440)},
    };
    std::vector<XQView*> const views = PanelViews();
    ASSERT_EQ(std::size(expected), views.size());
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, kindOf(views[i]));
        EXPECT_EQ(expected[i].frame, views[i]->GetFrame());
    }
    auto* internal = dynamic_cast<XCheckBox*>(views[3]);
    auto* external = dynamic_cast<XCheckBox*>(views[4]);
    XParam* syncMode = FindParam("global\\SyncMode");
    ASSERT_NE(nullptr, syncMode);
    EXPECT_EQ(syncMode, internal->GetParam());
    EXPECT_EQ(syncMode, external->GetParam());
    EXPECT_EQ(0.0f, internal->GetMatchValue());
    EXPECT_EQ(1.0f, external->GetMatchValue());
    EXPECT_TRUE(internal->IsRadio() && external->IsRadio());

    XQMainWindow& window = PanelWindow();
    EXPECT_STREQ("ORV Control Panel", window.GetName());
    EXPECT_EQ(1, window.GetDesktopWindowFlags());
    // See-through where a compositing manager blends windows, else opaque and cut to the
    // skin's outline.
    EXPECT_EQ(!XWindowsBlend(), window.isOpaque());
    EXPECT_EQ(&window, Panel().GetMainWindow());
    EXPECT_EQ(557 + 2 * kInset, window.getWidth());
    EXPECT_EQ(445 + 2 * kInset, window.getHeight());
}

TEST_F(PanelWindowTest, RenderedWindowShowsTheSkinPicturesAndTheVersion)
{
    juce::Image const window = RenderPanel("orvpanel_window");
    ExpectPanelLook(window, kInset, kInset, SkinPicture);

    // The version text shown is the parameter's.
    XParam* version = FindParam("global\\VersionStr");
    ASSERT_EQ(&gVersionStrParam, version);
    EXPECT_EQ("1.00.a0", std::string(version->GetStr()));
}

TEST_F(PanelWindowTest, StartUpGivesEveryCardFoundTheClockSourceTheWindowShows)
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_NE(nullptr, manager);
    // The bus-scan timer finds the two cards at their bus positions; the clock source the
    // window shows (the default here, no choice being kept) goes to each, so the window and
    // the cards never disagree.
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3; }));
    EXPECT_EQ(nullptr, manager->GetDevices().GetItem(1));
    // What it sent up to its first scan; later cases click and switch.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sent;
    for (FWASimFrame const& frame : PanelEnvironment::startupFrames)
        sent.emplace_back(frame.device, frame.bytes);
    std::vector<uint8_t> const internal{0x0F, 0x01, 0x00};
    EXPECT_EQ((std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"V905 Studio", internal}, {"V905 Stage", internal}}),
              sent);
    EXPECT_NE(std::string::npos, PanelEnvironment::LogText().find("Clock source Internal sent to 2 cards"));
}

TEST_F(PanelWindowTest, CardPluggedInLaterGetsTheClockSourceToo)
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3; }));
    XParam* syncMode = FindParam("global\\SyncMode");
    syncMode->SetValue(1.0, true);
    ASSERT_TRUE(StepUntil([&] { return !manager->ClockCommandsPending(); }));
    ClearSentFrames();

    uint16_t const later = FWASimBus::Instance().Plug(FWASimDevice{"V905 Later"});
    ASSERT_TRUE(StepUntil([&] {
        return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 4 && !manager->ClockCommandsPending();
    }));
    std::vector<std::string> reached;
    for (FWASimFrame const& frame : SentFrames())
        if (frame.bytes == std::vector<uint8_t>{0x0F, 0x01, 0x01})
            reached.push_back(frame.device);
    EXPECT_EQ((std::vector<std::string>{"V905 Studio", "V905 Stage", "V905 Later"}), reached);

    // Back to the bus the other tests expect.
    FWASimBus::Instance().Unplug(later);
    EXPECT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3; }));
    syncMode->SetValue(0.0, true);
}

// A card that does not tell its name at the first scan is skipped and asked again 5 s
// later; once it answers it is kept and gets the clock source the window shows, as every
// card found by a scan does. The pulses come by hand, on a hand clock.
TEST_F(PanelWindowTest, CardThatAnswersOnlyWhenAskedAgainGetsTheClockSourceToo)
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && !manager->ClockCommandsPending(); }));
    XParam* syncMode = FindParam("global\\SyncMode");
    syncMode->SetValue(1.0, true);
    FWASimBus& bus = FWASimBus::Instance();
    bus.Reset({{"V905 Late"}, {"V905 Stage"}});
    bus.FailNext(FWASimCall::GetDeviceName, kFWAErrTimeout);
    manager->RemoveDevice();
    {
        XManualClock clock;
        XScopedClock useClock(&clock);
        // The probe answers on its own thread: pulses until it has, each waiting for nothing.
        ASSERT_TRUE(Eventually([&] {
            Panel().TimerPulse(kFWUpdateTimer);
            return !manager->RescanNeeded();
        }));
        ASSERT_EQ(std::vector<uint16_t>{0}, manager->SkippedDevices());
        ASSERT_TRUE(StepUntil([&] { return !manager->ClockCommandsPending(); }));
        bus.ClearFrames();

        clock.AdvanceMilliseconds(5000);
        EXPECT_TRUE(Eventually([&] {
            Panel().TimerPulse(kFWUpdateTimer);
            return manager->SkippedDevices().empty() && !manager->Probing();
        }));
        ASSERT_TRUE(StepUntil([&] { return !manager->ClockCommandsPending(); }));
    }
    std::vector<std::string> reached;
    for (FWASimFrame const& frame : bus.Frames())
        if (frame.bytes == std::vector<uint8_t>{0x0F, 0x01, 0x01})
            reached.push_back(frame.device);
    EXPECT_NE(std::find(reached.begin(), reached.end(), "V905 Late"), reached.end()) << "the late card runs on its own clock";

    // Back to the bus the other tests expect.
    bus.Reset(FWASimBus::DefaultDevices());
    syncMode->SetValue(0.0, true);
    manager->RemoveDevice();
    EXPECT_TRUE(StepUntil([&] {
        return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3 && !manager->ClockCommandsPending();
    }));
}

// The application object answers its own timer and its own parameter: a pulse of another
// timer scans nothing, and a notice about another parameter (or none) sends nothing.
TEST_F(PanelWindowTest, OtherTimersAndOtherParametersAreLeftAlone)
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && !manager->ClockCommandsPending(); }));
    manager->RemoveDevice();
    Panel().TimerPulse(kFWUpdateTimer + 1);
    Panel().TimerPulse(0);
    EXPECT_TRUE(manager->RescanNeeded()) << "another timer's pulse scanned the bus";
    EXPECT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && !manager->ClockCommandsPending(); }));

    ClearSentFrames();
    XParam* version = FindParam("global\\VersionStr");
    ASSERT_NE(nullptr, version);
    Panel().ParamMessage(0, version, 0);
    Panel().ParamMessage(0, nullptr, 0);
    EXPECT_FALSE(manager->ClockCommandsPending());
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(PanelWindowTest, LogHeaderNamesTheVersionTheWindowShows)
{
    std::vector<std::string> const lines = LogLines(PanelEnvironment::LogText());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("ORVPanel - Version: 1.00.a0", lines[1]);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Started At:  \d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}\.\d{2})")))
        << lines[2];
    for (std::string const& line : lines)
        EXPECT_EQ(std::string::npos, line.find("TextEntryDialog_Init")) << line;
}

TEST_F(PanelWindowTest, PreferencesAreWrittenAmongTheUsersFilesNotBesideTheProgram)
{
    std::string const kept = PanelEnvironment::Folder() + "/config/ORVPanel/prefs.mac";
    EXPECT_EQ(kept, std::string(Panel().GetPrefsFilePath().CStr()));
    Panel().SetPrefsChanged();
    ASSERT_EQ(kXNoErr, Panel().SaveSystemPrefs());
    EXPECT_TRUE(TempFolder::Exists(kept));
    EXPECT_FALSE(TempFolder::Exists(PanelEnvironment::root + "/System/prefs.mac"));
}

TEST_F(PanelWindowTest, PlaceOfAWindowTheUserMovedIsKeptWithoutAQuit)
{
    XQMainWindow& window = PanelWindow();
    juce::Rectangle<int> const before = window.getBounds();
    // As a drag by the window's body moves it: through the toolkit, not SetFrame.
    window.setTopLeftPosition(150, 120);
    auto kept = [] {
        XSettings settings;
        settings.BeginGroup("windows");
        settings.BeginGroup("ORV Control Panel");
        return XPoint{settings.ReadEntryLong("left", -1), settings.ReadEntryLong("top", -1)};
    };
    EXPECT_TRUE(StepUntil([&] { return kept() == XPoint{150, 120}; })) << kept().x << "," << kept().y;
    window.setBounds(before);
    EXPECT_TRUE(StepUntil([&] { return kept() == XPoint{before.getX(), before.getY()}; }));
}

TEST_F(PanelWindowTest, BusScanTimerRunsOnlyWhileAScanIsWanted)
{
    FWDeviceManager* manager = Panel().GetDeviceManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3; }));
    // With the cards found, the panel has nothing timed to do: left alone it sleeps.
    EXPECT_TRUE(StepUntil([&] { return Panel().TicksUntilNextWork() == XLooper::kNoWorkScheduled; }));

    // A card coming or going, reported from the removal thread, starts the scans again.
    std::thread([manager] { manager->RemoveDevice(); }).join();
    EXPECT_NE(XLooper::kNoWorkScheduled, Panel().TicksUntilNextWork());
    EXPECT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 3; }));
    EXPECT_TRUE(StepUntil([&] { return Panel().TicksUntilNextWork() == XLooper::kNoWorkScheduled; }));
}

TEST_F(PanelWindowTest, PlaceIsKeptInTheSettingsUnderWindows)
{
    XQMainWindow& window = PanelWindow();
    juce::Rectangle<int> const before = window.getBounds();
    window.setTopLeftPosition(120, 90);
    Panel().SaveAllWindowPos(); // what the quit command does
    {
        XSettings settings;
        settings.BeginGroup("windows");
        settings.BeginGroup("ORV Control Panel");
        EXPECT_EQ(120, settings.ReadEntryLong("left", -1));
        EXPECT_EQ(90, settings.ReadEntryLong("top", -1));
        EXPECT_EQ(120 + window.getWidth(), settings.ReadEntryLong("right", -1));
        EXPECT_EQ(90 + window.getHeight(), settings.ReadEntryLong("bottom", -1));
        settings.WriteEntryLong("left", 300);
        settings.WriteEntryLong("top", 200);
        settings.WriteEntryLong("right", 300 + window.getWidth());
        settings.WriteEntryLong("bottom", 200 + window.getHeight());
    }
    window.LoadWindowPos();
    EXPECT_EQ(juce::Rectangle<int>(300, 200, before.getWidth(), before.getHeight()), window.getBounds());
    window.setBounds(before);
}
