// The framework's own resource set as the build packs it into System.rsc beside every
// framework program: every colour and font the views ask for by name, every picture the
// panel's window and the widgets load, and sheets of them to look at.

#include "FrameworkSkin.h"
#include "GuiTestEnvironment.h"
#include "TestImages.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/runtime/FileTestFolder.h"

#include "foundation/XLog.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The named colours the views, controls, lists and dialogs look up.
char const* const kColourNames[] = {
    "label", "genButtonTextColor", "genButtonTextLitColor", "buttonDim", "buttonLit", "buttonText",
    "buttonTextLit", "closeButtonDim", "closeButtonLit", "windowBack", "windowTitleText", "windowText",
    "windowTitlebar", "windowBackground", "scrollbarFore", "scrollbarBack", "popupText", "popupTextHighlight",
    "popupBackground", "popupBackgroundHighlight", "editTextFore", "editTextBack", "editTextHighlight",
    "editTextHighlightBack", "listBack", "listFore", "listHeaderBack", "listHeaderText", "listRowBack",
    "listRowAltBack", "listRowSelected", "listRowText", "listRowTextSelected", "listBackColor", "listForeColor",
    "listHeaderFore",
};

// The named fonts the style, buttons, check boxes, menus, lists, labels and text fields use.
char const* const kFontNames[] = {"small",    "medium",   "large", "button",  "checkbox",
                                  "menuItem", "listText", "label", "edittext"};

struct Picture
{
    char const* name;
    int width;
    int height;
};

// What the panel's window and the framework's check boxes load, at the sizes the window's
// layout expects.
Picture const kPictures[] = {
    {"bg.png", 557, 445},
    {"btn_x_lit.png", 18, 18},
    {"btn_x_hit.png", 18, 18},
    {"btn_min_norm.png", 18, 18},
    {"btn_min_hit.png", 18, 18},
    {"btn_rad_dim.png", 18, 18},
    {"btn_rad_lit.png", 18, 18},
    {"btn_audi_norm.png", 223, 34},
    {"btn_audio_hit.png", 223, 34},
    {"widgets\\radioDim.png", 16, 16},
    {"widgets\\radioLit.png", 16, 16},
    {"widgets\\radioPressed.png", 16, 16},
    {"widgets\\checkBoxDim.png", 16, 16},
    {"widgets\\checkBoxLit.png", 16, 16},
    {"widgets\\checkBoxPressed.png", 16, 16},
};

// Starts the view system's resources the way a framework program does: its system folder
// beside the program, the archive unless the settings say otherwise, the skin "Skin1".
class SkinResourceSet : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        m_Skin.Start();
        m_System = m_Skin.System();
        m_Style = m_Skin.Style();
    }
    void TearDown() override
    {
        m_Skin.StopStyle();
        ViewCachesTest::TearDown();
        m_Skin.RestoreSystemFolder();
    }

    XImage* Image(char const* name) { return XResourceMgr::Instance()->GetImage(name); }

    TempFolder m_Config;
    ScopedEnv m_ConfigHome{"XDG_CONFIG_HOME", m_Config.Path().c_str()};
    FrameworkSkin m_Skin;
    std::string m_System;
    XStyle* m_Style = nullptr;
};

TEST_F(SkinResourceSet, EveryNamedColourIsThere)
{
    for (char const* name : kColourNames) {
        XRGB colour;
        EXPECT_EQ(XColorDictionary::s_GlobalColorDictionary.GetColor(name, colour), kXNoErr) << name;
    }
}

TEST_F(SkinResourceSet, EveryNamedFontIsThere)
{
    for (char const* name : kFontNames)
        EXPECT_NE(XStyle::GetFont(name, false), nullptr) << name;
}

TEST_F(SkinResourceSet, EveryPictureIsThereAtItsSize)
{
    for (Picture const& p : kPictures) {
        XImage* image = Image(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_EQ(image->GetBounds(), XRect(0, 0, p.width, p.height)) << p.name;
        EXPECT_TRUE(image->hasAlphaChannel()) << p.name;
    }
    // The window's corners are round: the desktop shows through them.
    EXPECT_EQ(Image("bg.png")->GetJuceImage().getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(Image("bg.png")->GetJuceImage().getPixelAt(278, 222).getAlpha(), 255);
}

// The panel's window as its views will compose it, to look at: background, title-bar
// buttons, the clock-source pair with its labels, the audio button and the version text.
TEST_F(SkinResourceSet, PanelWindowSheet)
{
    JUCECanvas canvas(557, 445, true);
    auto place = [&](char const* name, int x, int y) {
        XImage* image = Image(name);
        ASSERT_NE(image, nullptr) << name;
        canvas.DrawImage(image, XRect(x, y, x + image->GetWidth(), y + image->GetHeight()), kBlitCopy);
    };
    place("bg.png", 0, 0);
    place("btn_x_lit.png", 25, 10);
    place("btn_min_norm.png", 49, 10);
    place("btn_rad_lit.png", 228, 177);
    place("btn_rad_dim.png", 228, 207);
    place("btn_audi_norm.png", 170, 293);

    canvas.SetFont(XStyle::GetFont("checkbox", false));
    canvas.SetForeColor(XColorDictionary::s_GlobalColorDictionary.GetColor("label"));
    canvas.DrawString(XRect(228 + 18 + 8, 177, 318, 177 + 17), "Internal", 161, -1);
    canvas.DrawString(XRect(228 + 18 + 8, 207, 318, 207 + 17), "External", 161, -1);

    canvas.SetFont(XFont::GetFont("arial", 11, false, false, false));
    canvas.SetForeColor(XRGB(99, 99, 99));
    canvas.DrawString(XRect(485, 430, 537, 440), "1.00.a0", kTextHCentred, -1);

    // The labels fit their check boxes.
    XFont* checkbox = XStyle::GetFont("checkbox", false);
    EXPECT_LE(228 + 18 + 8 + checkbox->GetTextWidth("External", true), 318);
    SaveTestImage(canvas.GetImage(), "skin_panel_window");
}

// Every picture of the skin beside its other states, and a line in every named font.
TEST_F(SkinResourceSet, ImagesAndFontsSheet)
{
    JUCECanvas canvas(640, 500, true);
    canvas.FillRect(XRect(0, 0, 640, 500), XColorDictionary::s_GlobalColorDictionary.GetColor("windowBackground"));
    canvas.SetFont(XStyle::GetFont("small", false));
    canvas.SetForeColor(XColorDictionary::s_GlobalColorDictionary.GetColor("windowText"));
    int x = 12;
    int y = 12;
    int rowHeight = 0;
    for (Picture const& p : kPictures) {
        if (p.width > 300)
            continue;
        XImage* image = Image(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        int const cellWidth = std::max(p.width, 170) + 20;
        if (x + cellWidth > 640) {
            x = 12;
            y += rowHeight + 26;
            rowHeight = 0;
        }
        canvas.DrawImage(image, XRect(x, y, x + p.width, y + p.height), kBlitCopy);
        canvas.DrawString(XRect(x, y + p.height + 4, x + cellWidth, y + p.height + 20), p.name, kTextLeft | kTextTop, -1);
        rowHeight = std::max(rowHeight, p.height);
        x += cellWidth;
    }
    y += rowHeight + 40;
    for (char const* name : kFontNames) {
        XFont* font = XStyle::GetFont(name, false);
        ASSERT_NE(font, nullptr) << name;
        canvas.SetFont(font);
        std::string const line = std::string(name) + ": Internal External 1.00.a0 Clock Source";
        canvas.DrawString(XRect(12, y, 628, y + font->GetTextHeight(true) + 4), line.c_str(), kTextLeft, -1);
        y += font->GetTextHeight(true) + 8;
    }
    SaveTestImage(canvas.GetImage(), "skin_images_and_fonts");
}

} // namespace
