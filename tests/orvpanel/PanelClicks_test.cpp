// Clicks on the panel's window, delivered through the toolkit's mouse callbacks, with the
// simulated FireWire bus's built-in cards ("V905 Studio", a disk, "V905 Stage"): the radio
// pair switches SyncMode and every card's clock, and the audio set-up button starts the
// tool the settings name.

#include "PanelEnvironment.h"

#include "apps/orvpanel/AudioSetupSetting.h"
#include "gui/controls/XCheckBox.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Frame = std::vector<uint8_t>;
using Sent = std::vector<std::pair<std::string, Frame>>;
Frame const kInternal{0x0F, 0x01, 0x00};
Frame const kExternal{0x0F, 0x01, 0x01};

XPoint const kInternalRadio{236, 186};
XPoint const kExternalRadio{236, 216};
XPoint const kAudioSetupButton{280, 310};

class PanelClicks : public ::testing::Test
{
protected:
    void SetUp() override { PanelAtRest(); }

    static Sent sent()
    {
        Sent frames;
        for (FWASimFrame const& frame : SentFrames())
            frames.emplace_back(frame.device, frame.bytes);
        return frames;
    }

    static XParam& syncMode() { return *FindParam("global\\SyncMode"); }
};

// The number of pixels of the radio picture's opaque part that the window shows at the
// radio's place (the content starts one pixel inside the window).
int shownPixels(juce::Image const& window, char const* picture, XPoint const& at)
{
    juce::Image const image = SkinPicture(picture);
    int shown = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() == 255
                && window.getPixelAt(at.x + x + 1, at.y + y + 1) == image.getPixelAt(x, y))
                ++shown;
    return shown;
}

int opaquePixels(char const* picture)
{
    juce::Image const image = SkinPicture(picture);
    int opaque = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            opaque += image.getPixelAt(x, y).getAlpha() == 255 ? 1 : 0;
    return opaque;
}

} // namespace

TEST_F(PanelClicks, RadioPairSwitchesSyncModeAndEveryCardsClock)
{
    XPoint const internalPicture{228, 177};
    XPoint const externalPicture{228, 207};

    ClickPanel(kExternalRadio);
    EXPECT_EQ(1.0, syncMode().GetValue());
    EXPECT_EQ((Sent{{"V905 Studio", kExternal}, {"V905 Stage", kExternal}}), sent());
    juce::Image window = RenderPanel("orvpanel_external");
    EXPECT_EQ(opaquePixels("btn_rad_lit.png"), shownPixels(window, "btn_rad_lit.png", externalPicture));
    EXPECT_EQ(opaquePixels("btn_rad_dim.png"), shownPixels(window, "btn_rad_dim.png", internalPicture));

    // The lit radio again leaves SyncMode as it is, so nothing is sent.
    ClearSentFrames();
    ClickPanel(kExternalRadio);
    EXPECT_EQ(1.0, syncMode().GetValue());
    EXPECT_EQ(Sent{}, sent());

    ClearSentFrames();
    ClickPanel(kInternalRadio);
    EXPECT_EQ(0.0, syncMode().GetValue());
    EXPECT_EQ((Sent{{"V905 Studio", kInternal}, {"V905 Stage", kInternal}}), sent());
    window = RenderPanel("orvpanel_internal");
    EXPECT_EQ(opaquePixels("btn_rad_lit.png"), shownPixels(window, "btn_rad_lit.png", internalPicture));
    EXPECT_EQ(opaquePixels("btn_rad_dim.png"), shownPixels(window, "btn_rad_dim.png", externalPicture));
}

TEST_F(PanelClicks, AnyValueButZeroIsTheExternalClock)
{
    struct Case
    {
        double value;
        Frame const& frame;
    } const cases[] = {{0.5, kExternal}, {0.0, kInternal}, {1.0, kExternal}};
    for (Case const& c : cases) {
        ClearSentFrames();
        syncMode().SetValue(c.value, true);
        EXPECT_EQ((Sent{{"V905 Studio", c.frame}, {"V905 Stage", c.frame}}), sent()) << c.value;
    }
    syncMode().SetValue(0.0, true);
}

TEST_F(PanelClicks, AudioSetupButtonStartsTheToolTheSettingsName)
{
    std::string const marker = PanelEnvironment::Folder() + "/tool-ran";
    std::string const tool = PanelEnvironment::Folder() + "/stand-in-setup";
    TempFolder::Write(tool, "#!/bin/sh\necho started > \"" + marker + "\"\n");
    chmod(tool.c_str(), 0755);
    {
        XSettings settings;
        settings.BeginGroup(kAudioSetupGroup);
        settings.WriteEntryStr(kAudioSetupEntry, tool.c_str());
    }

    ClickPanel(kAudioSetupButton);
    EXPECT_TRUE(StepUntil([&] { return access(marker.c_str(), F_OK) == 0; }));
    EXPECT_NE(std::string::npos, PanelEnvironment::LogText().find("Audio set-up tool started: " + tool))
        << PanelEnvironment::LogText();
    EXPECT_TRUE(SentFrames().empty());

    // A tool that is not there is said in the log and, on screen, in a message box that
    // names what was tried and the setting to change; OK closes it and nothing else changes.
    {
        XSettings settings;
        settings.BeginGroup(kAudioSetupGroup);
        settings.WriteEntryStr(kAudioSetupEntry, "/nonexistent/setup-tool --flag;gone-tool");
    }
    std::string told;
    bool answered = false;
    juce::Timer::callAfterDelay(200, [&] {
        for (int32_t i = 0; i < XQPopupWindow::CountPopupWindows(); ++i)
            if (auto* box = dynamic_cast<XQOKDialog*>(XQPopupWindow::GetPopupWindow(static_cast<unsigned int>(i)))) {
                told = box->GetMessageText().CStr();
                juce::Image const picture = box->createComponentSnapshot(box->getLocalBounds());
                juce::File const file = juce::File(ORV_TEST_IMAGE_DIR).getChildFile("orvpanel_no_audio_tool.png");
                file.deleteFile();
                juce::FileOutputStream out(file);
                juce::PNGImageFormat().writeImageToStream(picture, out);
                box->CompleteDialog(kXDialogOK);
                answered = true;
            }
    });
    ClickPanel(kAudioSetupButton);
    EXPECT_TRUE(answered) << "no message box";
    for (std::string const& part : {std::string("No audio set-up tool is installed."),
                                    std::string("Tried: /nonexistent/setup-tool --flag, gone-tool."),
                                    std::string("the entry \"AudioSetupTool\" of the group \"Prefs\"")})
        EXPECT_NE(std::string::npos, told.find(part)) << part << " in " << told;
    EXPECT_NE(std::string::npos, PanelEnvironment::LogText().find(
                                     "No audio set-up tool is installed; tried: /nonexistent/setup-tool --flag;gone-tool"));
    EXPECT_TRUE(PanelWindow().IsVisible());
}

namespace {

// The longest time a message posted to the message thread waited there before it ran: how
// long the window could not answer the user. A thread of its own posts one message at a
// time, a couple of milliseconds after the last one ran.
class StallWatch
{
public:
    StallWatch() : m_State(std::make_shared<State>()), m_Prober([state = m_State] { probe(state); }) {}
    ~StallWatch()
    {
        m_State->stop = true;
        m_Prober.join();
    }
    // A message still waiting counts with the time it has waited so far.
    std::chrono::milliseconds Longest() const
    {
        int64_t longest = m_State->longestMs.load();
        if (m_State->waiting.load())
            longest = std::max(longest, nowMs() - m_State->postedAtMs.load());
        return std::chrono::milliseconds(longest);
    }
    int Answered() const { return m_State->answered.load(); }

private:
    struct State
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> waiting{false};
        std::atomic<int64_t> longestMs{0};
        std::atomic<int64_t> postedAtMs{0};
        std::atomic<int> answered{0};
    };

    static void probe(std::shared_ptr<State> const& state)
    {
        while (!state->stop) {
            if (!state->waiting.load()) {
                int64_t const posted = nowMs();
                state->postedAtMs = posted;
                state->waiting = true;
                juce::MessageManager::callAsync([state, posted] {
                    int64_t const waited = nowMs() - posted;
                    if (waited > state->longestMs.load())
                        state->longestMs = waited;
                    ++state->answered;
                    state->waiting = false;
                });
            }
            // The probe's pace, not a wait for anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::shared_ptr<State> m_State;
    std::thread m_Prober;
};

} // namespace

// Forty devices that take 25 ms each to tell their name (a second in all), then three cards
// that take a second over each command and then do not answer it: neither the scan nor a
// click on a radio holds the window for long, and the cards still end on the clock source
// clicked last.
TEST_F(PanelClicks, SlowDevicesNeverHoldTheWindow)
{
    using namespace std::chrono_literals;
    FWDeviceManager* manager = Panel().GetDeviceManager();
    FWASimBus& bus = FWASimBus::Instance();
    std::vector<FWASimDevice> devices(40, FWASimDevice{"FireWire Disk", 0x00ABCD, kAVCResponseAccepted, 25ms});
    std::vector<std::string> const slowCards{"V905 Slow 1", "V905 Slow 2", "V905 Slow 3"};
    for (std::string const& name : slowCards)
        devices.push_back(FWASimDevice{name});
    bus.Reset(devices);
    for (uint16_t i = 40; i < 43; ++i)
        bus.SetResponder(i, [](std::vector<uint8_t> const&, std::vector<uint8_t>&) {
            std::this_thread::sleep_for(1s);
            return kFWAErrTimeout;
        });
    struct Restore
    {
        ~Restore()
        {
            FWASimBus::Instance().Reset(FWASimBus::DefaultDevices());
            syncMode().SetValue(0.0, true);
            FWDeviceManager* m = Panel().GetDeviceManager();
            m->RemoveDevice();
            EXPECT_TRUE(StepUntil([m] { return !m->RescanNeeded() && m->GetDevices().GetCount() == 3; }));
            EXPECT_TRUE(StepUntil([m] { return !m->ClockCommandsPending(); }));
        }
    } restore;

    StallWatch watch;
    manager->RemoveDevice();
    ASSERT_TRUE(StepUntil([&] { return !manager->RescanNeeded() && manager->GetDevices().GetCount() == 43; }));
    // The cards just found are being sent the clock source the window shows.
    ClickPanel(kExternalRadio);
    ClickPanel(kInternalRadio);
    ClickPanel(kExternalRadio);
    ASSERT_TRUE(StepUntil([&] { return !manager->ClockCommandsPending(); }));
    EXPECT_GT(watch.Answered(), 100) << "the watch did not run";
    EXPECT_LT(watch.Longest().count(), 400) << "ms: the window stood still that long";

    for (std::string const& card : slowCards) {
        Frame last;
        for (FWASimFrame const& frame : bus.Frames())
            if (frame.device == card)
                last = frame.bytes;
        EXPECT_EQ(kExternal, last) << card;
    }
}
