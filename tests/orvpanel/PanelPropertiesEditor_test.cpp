// The view properties editor over the panel's window, as a user meets it: Alt+F3 in the
// window opens it, Escape or Alt+F3 again puts it away; while it is shown a click on a radio
// picks the radio for editing, frames it in yellow (<build>/test-images/
// orvpanel_properties_editor.png) and switches no clock; once it is away the radio works.

#include "PanelEnvironment.h"

#include "gui/controls/XCheckBox.h"
#include "gui/dialogs/XViewPropertiesDialog.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"

#include <gtest/gtest.h>

namespace {

XPoint const kExternalRadio{236, 216};

class PanelPropertiesEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PanelAtRest();
    }
    void TearDown() override
    {
        XViewPropertiesDialog::DestroyInstance();
        syncMode().SetValue(0.0, true);
    }

    static XParam& syncMode() { return *FindParam("global\\SyncMode"); }
    // The key as the toolkit hands it to the window.
    static void Press(juce::KeyPress const& key) { PanelWindow().keyPressed(key); }
    static bool EditorShown()
    {
        XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance();
        return editor != nullptr && editor->isVisible();
    }
};

juce::KeyPress const kAltF3(juce::KeyPress::F3Key, juce::ModifierKeys::altModifier, 0);
juce::KeyPress const kEscape(juce::KeyPress::escapeKey);

} // namespace

TEST_F(PanelPropertiesEditor, AltF3OpensItAndEscapeOrAltF3AgainPutItAway)
{
    Press(kAltF3);
    EXPECT_TRUE(EditorShown());
    Press(kEscape);
    EXPECT_FALSE(EditorShown());
    EXPECT_TRUE(PanelWindow().IsVisible());
    Press(kAltF3);
    EXPECT_TRUE(EditorShown());
    Press(kAltF3);
    EXPECT_FALSE(EditorShown());
    EXPECT_TRUE(PanelWindow().IsVisible());
}

TEST_F(PanelPropertiesEditor, WhileItIsShownAClickPicksTheRadioAndSwitchesNothing)
{
    Press(kAltF3);
    ClickPanel(kExternalRadio);
    auto* radio = dynamic_cast<XCheckBox*>(XViewPropertiesDialog::getActiveView());
    ASSERT_NE(nullptr, radio);
    EXPECT_STREQ("External", radio->GetLabel().CStr());
    EXPECT_EQ(0.0, syncMode().GetValue());
    EXPECT_TRUE(SentFrames().empty());

    // The yellow frame lies around the radio, whose picture shows whole inside it.
    juce::Image const window = RenderPanel("orvpanel_properties_editor");
    juce::Rectangle<int> const at = radio->getScreenBounds() - PanelWindow().getScreenPosition();
    juce::Colour const yellow(230, 230, 0);
    EXPECT_EQ(yellow, window.getPixelAt(at.getX() - 2, at.getCentreY()));
    EXPECT_EQ(yellow, window.getPixelAt(at.getCentreX(), at.getY() - 1));
    EXPECT_NE(yellow, window.getPixelAt(at.getX(), at.getCentreY()));
    EXPECT_NE(yellow, window.getPixelAt(at.getCentreX(), at.getY()));

    Press(kEscape);
    ClickPanel(kExternalRadio);
    EXPECT_EQ(1.0, syncMode().GetValue());
    EXPECT_EQ(2u, SentFrames().size());
}
