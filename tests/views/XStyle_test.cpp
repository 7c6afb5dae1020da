/*
 * Tests XStyle, which is registered by name, can be installed as the toolkit's default look and
 * feel, and takes its fonts from the font list or built-in defaults and its popup, window and
 * control colours from the global colour dictionary. Each test builds styles on the stack and,
 * when it installs one globally, sets the global style back to null before that style is
 * destroyed. Between phases the tests call ResetViewCaches, because a style keeps colours it has
 * already read, so a later dictionary change would otherwise not show. Expected values document
 * the fallbacks used when the dictionary or font list has no entry.
 */
#include "GuiTestEnvironment.h"
#include "ResourceFolder.h"
#include "TestImages.h"

#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace {

// ViewCachesTest is the shared base; folder gives each test its own system folder.
class StyleTest : public ViewCachesTest
{
protected:
    // The folder has no font file unless a test writes one.
    ResourceFolder folder;
};

// Names are matched without regard to case; an empty or null name finds nothing, registering a
// name that differs only in case replaces the earlier style, and registering under an empty name
// does not make a style findable.
TEST_F(StyleTest, StylesAreFoundByNameInAnyCase)
{
    XStyle dark;
    XStyle::AddStyle(&dark, "DarkPanel");
    EXPECT_EQ(XStyle::GetStyle("darkpanel"), &dark);
    EXPECT_EQ(XStyle::GetStyle("DARKPANEL"), &dark);
    EXPECT_EQ(XStyle::GetStyle(""), nullptr);
    EXPECT_EQ(XStyle::GetStyle(nullptr), nullptr);
    EXPECT_EQ(XStyle::GetStyle("light"), nullptr);

    XStyle other;
    XStyle::AddStyle(&other, "darkPANEL");
    EXPECT_EQ(XStyle::GetStyle("DarkPanel"), &other);
    XStyle::AddStyle(&other, "");
    EXPECT_EQ(XStyle::GetStyle(""), nullptr);
}

// SetGlobalStyle makes the style juce's default LookAndFeel; passing null installs another
// default, so the local style is no longer referenced when it goes out of scope.
TEST_F(StyleTest, TheGlobalStyleIsTheToolkitsLookAndFeel)
{
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    EXPECT_EQ(XStyle::GetGlobalStyle(), &style);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &style);
    XStyle::SetGlobalStyle(nullptr);
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), &style);
}

// Without GlobalFonts.dat the three built-in names map to arial at 12, 13 and 18, and any other
// name, such as button, gives null.
TEST_F(StyleTest, WithoutAFontFileThreeFontsAreBuiltIn)
{
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    EXPECT_EQ(XStyle::GetFont("small", false), XFont::GetFont("arial", 12, false, false, false));
    EXPECT_EQ(XStyle::GetFont("medium", false), XFont::GetFont("arial", 13, false, false, false));
    EXPECT_EQ(XStyle::GetFont("large", false), XFont::GetFont("arial", 18, false, false, false));
    EXPECT_EQ(XStyle::GetFont("button", false), nullptr);
    XStyle::SetGlobalStyle(nullptr);
}

// The style reads "<system>//GlobalFonts.dat": from the archive too, and only once.
TEST_F(StyleTest, FontsComeFromTheArchiveOnceWhicheverStyleAsks)
{
    // The font list is written only into the archive, so the style must read it through the
    // manager's archive entries, which requires LoadResources first.
    folder.AddText("GlobalFonts.dat", "font : medium { face = arial size = 16 bold = true }");
    folder.Write(ResourceForm::Archive);
    XResourceMgr::Instance()->LoadResources();

    XStyle first;
    XStyle::AddStyle(&first, "first");
    XFont* medium = XStyle::GetFont("medium", false);
    EXPECT_EQ(medium, XFont::GetFont("arial", 16, true, false, false));

    // Replacing the medium default after the first read: a second style then sees arial 9 rather
    // than the file's 16 bold, which shows the file is not read again.
    XFont::SetDefaultFont("medium", new XFontDescriptor("arial", 9));
    XStyle second;
    XStyle::SetGlobalStyle(&second);
    EXPECT_EQ(XStyle::GetFont("medium", false), XFont::GetFont("arial", 9, false, false, false));
    XStyle::SetGlobalStyle(nullptr);
}

// The alpha of 40 in popupText does not reach the text colour, and the background gets alpha 220;
// a later style keeps the first text colour although the dictionary entry has changed.
TEST_F(StyleTest, PopupColoursComeFromTheDictionaryOnce)
{
    XColorDictionary& colours = XColorDictionary::s_GlobalColorDictionary;
    colours.SetColor("popupText", XRGB(10, 20, 30, 40));
    colours.SetColor("popupTextHighlight", XRGB(250, 250, 250));
    colours.SetColor("popupBackground", XRGB(40, 44, 52));
    colours.SetColor("popupBackgroundHighlight", XRGB(70, 130, 220));
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    EXPECT_EQ(style.findColour(juce::PopupMenu::textColourId), juce::Colour(10, 20, 30));
    EXPECT_EQ(style.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(40, 44, 52).withAlpha(juce::uint8(220)));
    EXPECT_EQ(style.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(250, 250, 250));
    EXPECT_EQ(style.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(70, 130, 220));
    // The glyph colour is black here, with no dictionary entry set for it.
    EXPECT_EQ(style.GetGlyphColor(), gBlackRGB);

    colours.SetColor("popupText", XRGB(99, 99, 99));
    XStyle later;
    later.SetupColors();
    EXPECT_EQ(later.findColour(juce::PopupMenu::textColourId), juce::Colour(10, 20, 30));
    XStyle::SetGlobalStyle(nullptr);
}

// Without popup colours the menu used to be black on black.
TEST_F(StyleTest, MissingPopupColoursGiveAMenuThatCanBeRead)
{
    // Without popup entries the menu is black text on white at alpha 220, with a light yellow
    // highlight and black highlighted text.
    XStyle style;
    style.SetupColors();
    EXPECT_EQ(style.findColour(juce::PopupMenu::textColourId), juce::Colour(0, 0, 0));
    EXPECT_EQ(style.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(255, 255, 255).withAlpha(juce::uint8(220)));
    EXPECT_EQ(style.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(255, 255, 100));
    EXPECT_EQ(style.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0, 0, 0));

    // A skin's light highlight text on no highlight colour of its own is made readable.
    ResetViewCaches();
    XColorDictionary::s_GlobalColorDictionary.SetColor("popupTextHighlight", XRGB(255, 255, 255));
    XStyle skinned;
    skinned.SetupColors();
    EXPECT_EQ(skinned.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0, 0, 0));
}

// The toolkit's own pieces (the colour dialog, toolkit text fields and buttons, alert
// windows) take the skin's light look instead of the toolkit's dark grey.
TEST_F(StyleTest, ToolkitPiecesTakeTheSkinsLightLook)
{
    // Four dictionary colours set several juce colour ids: windowBackground the window, colour
    // selector and alert backgrounds, windowText labels, editTextBack text editors and buttonDim
    // text buttons.
    XColorDictionary& colours = XColorDictionary::s_GlobalColorDictionary;
    colours.SetColor("windowBackground", XRGB(236, 239, 243));
    colours.SetColor("windowText", XRGB(43, 48, 56));
    colours.SetColor("editTextBack", XRGB(255, 255, 255));
    colours.SetColor("buttonDim", XRGB(246, 247, 249));
    XStyle style;
    style.SetupColors();
    EXPECT_EQ(juce::Colour(236, 239, 243), style.findColour(juce::ResizableWindow::backgroundColourId));
    EXPECT_EQ(juce::Colour(236, 239, 243), style.findColour(juce::ColourSelector::backgroundColourId));
    EXPECT_EQ(juce::Colour(43, 48, 56), style.findColour(juce::Label::textColourId));
    EXPECT_EQ(juce::Colour(255, 255, 255), style.findColour(juce::TextEditor::backgroundColourId));
    EXPECT_EQ(juce::Colour(246, 247, 249), style.findColour(juce::TextButton::buttonColourId));
    EXPECT_EQ(juce::Colour(236, 239, 243), style.findColour(juce::AlertWindow::backgroundColourId));
}

TEST_F(StyleTest, WindowColoursAndMetrics)
{
    // Defaults without dictionary entries: a light grey titlebar, grey brightened by 0.4 for the
    // background, and fixed titlebar, frame and panel sizes.
    XStyle style;
    EXPECT_EQ(style.getWindowTitlebarColour(), juce::Colours::lightgrey);
    EXPECT_EQ(style.getWindowBackColour(), juce::Colours::grey.brighter(0.4f));
    EXPECT_EQ(style.getWindowTitlebarHeight(), 24);
    EXPECT_EQ(style.getWindowFrameWidth(), 1);
    EXPECT_EQ(style.GetPanelViewHeaderHeight(), 20);
    EXPECT_EQ(style.GetPanelViewFrameWidth(), 2);

    ResetViewCaches();
    XColorDictionary::s_GlobalColorDictionary.SetColor("windowTitlebar", XRGB(30, 32, 36));
    XColorDictionary::s_GlobalColorDictionary.SetColor("windowBackground", XRGB(44, 47, 53));
    EXPECT_EQ(style.getWindowTitlebarColour(), juce::Colour(30, 32, 36));
    EXPECT_EQ(style.getWindowBackColour(), juce::Colour(44, 47, 53));
    // The titlebar colour read after the reset is kept, so setting it again in the dictionary has
    // no effect on this style.
    XColorDictionary::s_GlobalColorDictionary.SetColor("windowTitlebar", XRGB(1, 1, 1));
    EXPECT_EQ(style.getWindowTitlebarColour(), juce::Colour(30, 32, 36));
}

TEST_F(StyleTest, PopupMenuFontIsTheMenuItemFontElseArialTen)
{
    XStyle style;
    // Without a menuItem default the popup menu font is arial 10; after a reset, the menuItem font
    // set here is used instead.
    EXPECT_EQ(style.getPopupMenuFont(), XFont::GetFont("arial", 10, false, false, false)->GetJuceFont());

    ResetViewCaches();
    XFont::SetDefaultFont("menuItem", new XFontDescriptor("arial", 14, true));
    EXPECT_EQ(style.getPopupMenuFont(), XFont::GetFont("arial", 14, true, false, false)->GetJuceFont());
}

TEST_F(StyleTest, TooltipsAreOffUntilEnabled)
{
    // Tooltips start disabled, with a timeout of 700 until another value is set.
    EXPECT_FALSE(XStyle::AllowsTooltips());
    EXPECT_EQ(XStyle::GetTooltipTimeout(), 700u);
    XStyle::EnableTooltips();
    XStyle::SetTooltipTimeout(250);
    EXPECT_TRUE(XStyle::AllowsTooltips());
    EXPECT_EQ(XStyle::GetTooltipTimeout(), 250u);
    XStyle::DisableTooltips();
    EXPECT_FALSE(XStyle::AllowsTooltips());
}

TEST_F(StyleTest, PopupBackgroundAndTooltipPaint)
{
    XColorDictionary::s_GlobalColorDictionary.SetColor("popupBackground", XRGB(40, 44, 52));
    XStyle style;
    style.SetupColors();

    // Painted into a transparent 120 by 60 image: the centre pixel carries the popup alpha of 220,
    // and the edge pixel differs from it because an outline is drawn.
    juce::Image popup(juce::Image::ARGB, 120, 60, true);
    {
        juce::Graphics g(popup);
        style.drawPopupMenuBackground(g, 120, 60);
    }
    juce::Colour const inside = popup.getPixelAt(60, 30);
    EXPECT_EQ(inside.getAlpha(), 220);
    EXPECT_NE(popup.getPixelAt(0, 30), inside); // the outline
    SaveTestImage(popup, "style_popup_background");

    juce::Image tip(juce::Image::ARGB, 160, 40, true);
    {
        juce::Graphics g(tip);
        style.drawTooltip(g, "Switches the card to its own clock", 160, 40);
    }
    // Counts pixels brighter than 0.6 to detect the light tooltip text, then checks that a pixel
    // near the left edge at mid-height is dark background.
    int light = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            light += tip.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT(light, 50); // the text, light on dark
    EXPECT_LT(tip.getPixelAt(2, 20).getBrightness(), 0.3f);
    SaveTestImage(tip, "style_tooltip");
}

} // namespace
