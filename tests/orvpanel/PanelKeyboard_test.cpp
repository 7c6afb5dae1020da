// The panel from the keyboard and a press taken back, through the toolkit's key and mouse
// callbacks: Tab and Shift+Tab go round the close and minimise buttons, the chosen
// clock-source radio and the audio set-up button, and the one that has the keys shows the
// focus mark; the arrow keys choose the clock source; Space and Return press a button. A
// press let go off its control does nothing.

#include "PanelEnvironment.h"

#include "apps/orvpanel/AudioSetupSetting.h"
#include "gui/controls/XButton.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// The window's views as the panel adds them.
enum PanelPart { kBackground, kClose, kMinimise, kInternal, kExternal, kAudioSetup, kVersion };

XQView* part(PanelPart which)
{
    return PanelViews().at(which);
}

XParam& syncMode()
{
    return *FindParam("global\\SyncMode");
}

// A key as the toolkit delivers it to the window.
void pressKey(int code, juce::ModifierKeys mods = {})
{
    PanelWindow().keyPressed(juce::KeyPress(code, mods, 0));
}

juce::MouseEvent mouseEvent(juce::Component* target, juce::Point<float> at)
{
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    juce::Time const now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, left,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, at,
                            now, 1, false);
}

// A press on the view, dragged off it and let go there (20 pixels beyond its right edge).
void pressAndLetGoOff(XQView* view)
{
    juce::Point<float> const inside(3.0f, 3.0f);
    juce::Point<float> const off(static_cast<float>(view->getWidth() + 20), 3.0f);
    view->mouseDown(mouseEvent(view, inside));
    view->mouseDrag(mouseEvent(view, off));
    view->mouseUp(mouseEvent(view, off));
}

class PanelKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PanelAtRest();
        PanelWindow().SetFocusChild(nullptr);
    }
    void TearDown() override
    {
        PanelWindow().SetFocusChild(nullptr);
        syncMode().SetValue(0.0, true);
    }
};

} // namespace

TEST_F(PanelKeyboard, TabGoesRoundTheButtonsAndTheChosenRadioShowingWhereTheKeysGo)
{
    std::vector<XQView*> visited;
    for (int i = 0; i < 5; ++i) {
        pressKey(juce::KeyPress::tabKey);
        visited.push_back(PanelWindow().GetFocusChild());
    }
    EXPECT_EQ((std::vector<XQView*>{part(kClose), part(kMinimise), part(kInternal), part(kAudioSetup), part(kClose)}),
              visited)
        << "of the radio pair, only the chosen one";
    pressKey(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(part(kAudioSetup), PanelWindow().GetFocusChild());
    pressKey(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(part(kInternal), PanelWindow().GetFocusChild());

    // The radio that has the keys has its label framed with dots in the focus colour, clear
    // of its picture.
    juce::Image const shot = RenderPanel("orvpanel_keyboard_focus");
    juce::Colour const mark = toJUCEColour(XColorDictionary::s_GlobalColorDictionary.GetColor("focusMark"));
    int const pictureWidth = SkinPicture("btn_rad_dim.png").getWidth();
    juce::Point<int> const corner =
        PanelWindow().getLocalPoint(part(kInternal), juce::Point<int>(pictureWidth + 5, 1));
    EXPECT_EQ(mark, shot.getPixelAt(corner.x, corner.y));
    EXPECT_EQ(mark, shot.getPixelAt(corner.x + 20, corner.y));
    juce::Point<int> const picture = PanelWindow().getLocalPoint(part(kInternal), juce::Point<int>(1, 1));
    EXPECT_NE(mark, shot.getPixelAt(picture.x, picture.y)) << "the picture is left as it is";
    juce::Point<int> const audio = PanelWindow().getLocalPoint(part(kAudioSetup), juce::Point<int>(3, 3));
    EXPECT_NE(mark, shot.getPixelAt(audio.x, audio.y)) << "and nothing else is marked";

    // The audio set-up button with the keys: the mark round its label, inside its face.
    part(kAudioSetup)->MakeFocus(true);
    juce::Image const button = RenderPanel("orvpanel_keyboard_focus_button");
    EXPECT_EQ(mark, button.getPixelAt(audio.x, audio.y));
}

TEST_F(PanelKeyboard, ArrowKeysChooseTheClockSourceAndSpaceOrReturnPressAButton)
{
    part(kInternal)->MakeFocus(true);
    pressKey(juce::KeyPress::downKey);
    EXPECT_EQ(1.0, syncMode().GetValue());
    EXPECT_EQ(part(kExternal), PanelWindow().GetFocusChild()) << "the keys go with the choice";
    EXPECT_EQ(2u, SentFrames().size()) << "both cards were told";
    RenderPanel("orvpanel_keyboard_external");
    pressKey(juce::KeyPress::upKey);
    EXPECT_EQ(0.0, syncMode().GetValue());
    EXPECT_EQ(part(kInternal), PanelWindow().GetFocusChild());

    // Return on the audio set-up button starts the tool the settings name.
    std::string const tool = PanelEnvironment::Folder() + "/keyboard-tool";
    TempFolder::Write(tool, "#!/bin/sh\nexit 0\n");
    chmod(tool.c_str(), 0755);
    {
        XSettings settings;
        settings.BeginGroup(kAudioSetupGroup);
        settings.WriteEntryStr(kAudioSetupEntry, tool.c_str());
    }
    part(kAudioSetup)->MakeFocus(true);
    pressKey(juce::KeyPress::returnKey);
    EXPECT_NE(std::string::npos, PanelEnvironment::LogText().find("Audio set-up tool started: " + tool));

    // Space on the close button is its click. (The click itself would end the program's
    // loop, which other cases of this program still need: it is heard here instead.)
    auto* close = dynamic_cast<XButton*>(part(kClose));
    ASSERT_NE(nullptr, close);
    struct Heard : XTrackable
    {
        void Click() { ++clicks; }
        int clicks = 0;
    } heard;
    close->clickSignal.disconnect(static_cast<XTrackable*>(&Panel()));
    close->clickSignal.connect(&heard, &Heard::Click);
    close->MakeFocus(true);
    pressKey(juce::KeyPress::spaceKey);
    close->clickSignal.disconnect(&heard);
    close->clickSignal.connect(static_cast<ORVPanelApp*>(&Panel()), &ORVPanelApp::Close);
    EXPECT_EQ(1, heard.clicks);
    EXPECT_TRUE(PanelWindow().IsVisible());
}

// Pressed and dragged off before the release, the close button, the radios and the audio
// set-up button do nothing, as on every desktop.
TEST_F(PanelKeyboard, APressLetGoOffItsControlDoesNothing)
{
    {
        XSettings settings;
        settings.BeginGroup(kAudioSetupGroup);
        settings.WriteEntryStr(kAudioSetupEntry, "/nonexistent/taken-back-tool");
    }
    pressAndLetGoOff(part(kClose));
    EXPECT_TRUE(PanelWindow().IsVisible());
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent()) << "the program goes on";

    pressAndLetGoOff(part(kExternal));
    EXPECT_EQ(0.0, syncMode().GetValue());
    EXPECT_TRUE(SentFrames().empty()) << "no card was told anything";

    pressAndLetGoOff(part(kAudioSetup));
    EXPECT_EQ(std::string::npos, PanelEnvironment::LogText().find("taken-back-tool")) << "no tool was looked for";
}
