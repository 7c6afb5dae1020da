// Window frames and title bars: the skin colours they start with, the three pictures a
// title bar finds at attachment and the height it takes from them, where the pieces and
// the shadowed capital title go, and both drawn from the framework's own skin.

#include "gui/controls/XWindowFrame.h"

#include "ControlTestSupport.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/ResourceFolder.h"
#include "tests/views/TestImages.h"

#include "gui/views/XGuiModule.h"
#include "gui/views/XImage.h"
#include "gui/views/XQViewFactory.h"

namespace {

// Draws the view into a 300 by 100 recording canvas and returns the calls it recorded as text,
// which the tests compare exactly.
std::vector<std::string> drawn(XQView& view)
{
    RecordingCanvas canvas(300, 100);
    view.Draw(canvas);
    return canvas.calls;
}

class TitleBarPieces : public ControlsTest
{
protected:
    // A skin whose title bar has the caps but maybe not the middle piece.
    void UseSkin(bool withMiddle)
    {
        // The pictures are red 10x20 for the left cap, blue 12x20 for the right cap and,
        // optionally, green 64x20 for the middle. The skin has to be loaded before the bar is
        // attached, since the bar looks for its pictures then.
        std::string const folder = "Skins/Test/Images/Widgets/windowBg/";
        m_Folder.AddPicture(folder + "titleBarLeft.png", juce::Colours::red, 10, 20);
        m_Folder.AddPicture(folder + "titleBarRight.png", juce::Colours::blue, 12, 20);
        if (withMiddle)
            m_Folder.AddPicture(folder + "titleBarMid.png", juce::Colours::green, 64, 20);
        m_Folder.Write(ResourceForm::Loose);
        XResourceMgr::Instance()->LoadResources();
        XResourceMgr::Instance()->AddSkin("Test");
    }

    ResourceFolder m_Folder;
};

} // namespace

TEST_F(ControlsTest, FramesTakeTheSkinsWindowColoursWhereItHasThem)
{
    // These last-used colours are what a frame starts with when the dictionary lacks "windowBack"
    // or "windowTitleText".
    XQView::s_LastBackColor = XRGB(1, 2, 3, 255);
    XQView::s_LastTextColor = XRGB(4, 5, 6, 255);
    XWindowFrame plain;
    EXPECT_EQ(XRGB(1, 2, 3, 255), plain.GetTemplateBackColor());
    EXPECT_EQ(XRGB(4, 5, 6, 255), plain.GetTemplateTextColor());

    XColorDictionary::s_GlobalColorDictionary.SetColor("windowBack", XRGB(200, 201, 202, 255));
    XWindowFrame skinned;
    EXPECT_EQ(XRGB(200, 201, 202, 255), skinned.GetTemplateBackColor());
    EXPECT_EQ(XRGB(4, 5, 6, 255), skinned.GetTemplateTextColor()); // no "windowTitleText"

    VelGui_Init();
    std::unique_ptr<XQView> frame(XQViewFactory::CreateView("windowframe"));
    std::unique_ptr<XQView> bar(XQViewFactory::CreateView("TitleBar"));
    EXPECT_NE(nullptr, dynamic_cast<XWindowFrame*>(frame.get()));
    EXPECT_EQ(nullptr, dynamic_cast<XTitleBar*>(frame.get()));
    EXPECT_NE(nullptr, dynamic_cast<XTitleBar*>(bar.get()));
}

TEST_F(TitleBarPieces, CapsAndMiddleSurroundACapitalTitleWithItsShadow)
{
    UseSkin(true);
    TestWindow window(XRect(0, 0, 300, 100));
    auto* bar = new XTitleBar;
    XMessage desc(0);
    desc.AddRect("frame", XRect(0, 10, 200, 60));
    desc.AddString("label", "Mixer Strip");
    desc.AddInt32("textvoffset", 3);
    desc.AddColor("forecolor", XRGB(100, 200, 50, 255));
    desc.AddColor("backcolor", XRGB(236, 239, 243, 255));
    bar->ParseDesc(desc);
    window.AddChild(bar);

    // The requested height of 50 becomes 20, the left cap's height, so 10..60 becomes 10..30.
    EXPECT_EQ(XRect(0, 10, 200, 30), bar->GetFrame()); // the left cap's height
    EXPECT_EQ(XString("Mixer Strip"), bar->GetLabel());
    // The caps sit at 0..10 and 188..200 (200 minus the right cap's 12), and the middle stretches
    // between them. The title is drawn in capitals, first a shadow one pixel down and right in 40%
    // of (100,200,50), which is (40,80,20) or #285014, then the text itself.
    EXPECT_EQ((std::vector<std::string>{
                  "EraseRect 0,0,200,20 #ffeceff3",
                  "BlitImage 0,0,10,20 -> 0,0,10,20 m0",
                  "BlitImage 0,0,12,20 -> 188,0,200,20 m0",
                  "BlitImage 0,0,64,20 -> 10,0,188,20 m0",
                  "DrawString 11,3,189,23 'MIXER STRIP' f1 #ff285014", // 40 % of the fore colour
                  "DrawString 10,2,188,22 'MIXER STRIP' f1 #ff64c832",
              }),
              drawn(*bar));
    window.RemoveChild(bar);
    delete bar;
}

// Without the middle piece the caps are not drawn either, and no label is set, so only the erase
// of the 100 by 20 bar remains. The height still shrinks from 45 to the left cap's 20.
TEST_F(TitleBarPieces, MissingMiddlePieceLeavesOnlyTheBackground)
{
    UseSkin(false);
    TestWindow window(XRect(0, 0, 300, 100));
    auto* bar = new XTitleBar;
    bar->SetFrame(XRect(5, 5, 105, 50));
    bar->SetTemplateBackColor(XRGB(236, 239, 243, 255));
    window.AddChild(bar);
    EXPECT_EQ(XRect(5, 5, 105, 25), bar->GetFrame());
    EXPECT_EQ(nullptr, bar->GetImage(kWFTitleMid));
    EXPECT_EQ(std::vector<std::string>{"EraseRect 0,0,100,20 #ffeceff3"}, drawn(*bar));
    window.RemoveChild(bar);
    delete bar;
}

TEST_F(SkinnedControlsTest, WindowFrameAndTitleBarDrawnFromTheSkin)
{
    TestWindow window(XRect(0, 0, 260, 150));
    auto* frame = new XWindowFrame;
    frame->SetFrame(XRect(10, 40, 250, 140));
    frame->SetLabel("Inputs");
    auto* bar = new XTitleBar;
    bar->SetFrame(XRect(10, 8, 250, 30));
    bar->SetLabel("Channel one");
    bar->SetTemplateForeColor(XRGB(60, 66, 76, 255));
    window.AddChild(frame);
    window.AddChild(bar);
    ASSERT_NE(nullptr, bar->GetImage(kWFTitleMid)) << "the skin's title-bar pictures";

    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "window_frame_and_title_bar");
    // The frame's top is at 40. The title strip ends below a 3-pixel inset, the title's text
    // height and 5 more pixels; 2 pixels above that lies inside the strip.
    int const stripBottom = 40 + 3 + frame->GetFont()->GetTextHeight(true) + 5;
    EXPECT_EQ(0xff000000u, PixelAt(shot, 10, 100)); // the frame's black outline
    XRGB const back = SkinColor("windowBack");
    // The strip is 85% of the window colour in integer steps; for example, a channel of 200 gives
    // 200*85/100 = 170.
    XRGB const strip(back.r * 85 / 100, back.g * 85 / 100, back.b * 85 / 100, 255);
    EXPECT_EQ(toJUCEColour(strip).getARGB(), PixelAt(shot, 20, stripBottom - 2)); // the title strip
    EXPECT_EQ(toJUCEColour(back).getARGB(), PixelAt(shot, 100, 120));            // the panel
    // x = 5 lies left of the bar, which starts at x = 10, while (100,12) lies on the bar.
    EXPECT_NE(PixelAt(shot, 5, 20), PixelAt(shot, 100, 12)); // the bar covers the window there

    window.RemoveChild(frame);
    window.RemoveChild(bar);
    delete frame;
    delete bar;
}
