// Sliders, fader bars, meters and pots as a program with the framework's skin shows them:
// drawn by the style and cut from the skin's pictures, rendered off-screen and checked at
// known points.

#include "ControlTestSupport.h"

#include "gui/controls/XFaderBar.h"
#include "gui/controls/XMeterStick.h"
#include "gui/controls/XPot.h"
#include "gui/controls/XSlider.h"
#include "gui/controls/XText.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/XImage.h"
#include "tests/views/TestImages.h"

namespace {

// Every view goes into one window coloured by the skin; the fixture keeps the views and deletes
// them itself.
class SliderSheet : public SkinnedControlsTest
{
protected:
    void SetUp() override
    {
        SkinnedControlsTest::SetUp();
        // After the skin's colours are loaded.
        window = std::make_unique<TestWindow>(XRect(0, 0, 560, 360), SkinColor("windowBackground"));
    }
    void TearDown() override
    {
        // Each control drops its parameter before it is deleted, and the window is reset only
        // after all of its children are gone.
        for (XQView* v : views) {
            if (auto* control = dynamic_cast<XControl*>(v))
                control->SetParam(nullptr);
            delete v;
        }
        views.clear();
        window.reset();
        SkinnedControlsTest::TearDown();
    }
    template <class View>
    View* Add(View* view)
    {
        // The concrete type comes back unchanged, so callers keep XSlider, XPot and so on without
        // a cast.
        window->AddChild(view);
        views.push_back(view);
        return view;
    }
    void Caption(int x, int y, char const* text)
    {
        // A 240 by 14 caption in the skin's small font and text colour.
        Add(new XText(XRect(x, y, x + 240, y + 14), text, SkinColor("windowText"), XStyle::GetFont("small", false),
                      kXJustifyLeft));
    }
    XImage* Image(char const* name) { return XResourceMgr::Instance()->GetImage(XString(name), false); }

    // 0 to 100 in 101 steps: each step is one unit, so the values set below fall on steps.
    XParamInfo const info = StepsRecord(0.0, 100.0, 101);
    std::unique_ptr<TestWindow> window;
    std::vector<XQView*> views;
};

} // namespace

TEST_F(SliderSheet, EveryKindDrawnAndSkinned)
{
    std::vector<std::unique_ptr<FloatParam>> params;
    // Each control gets a parameter of its own, owned by this vector, which outlives every use in
    // the test body.
    auto param = [&](double value) {
        params.push_back(std::make_unique<FloatParam>(&info));
        params.back()->ReadValue(value, false);
        return params.back().get();
    };

    Caption(10, 8, "Sliders: skinned (one dragged), drawn");
    XSlider* skinned = Add(new XSlider(XRect(20, 30, 44, 170), param(70.0), XString("widgets\\sliderTrack.png"),
                                       XString("widgets\\sliderKnob.png"), true));
    XSlider* dragged = Add(new XSlider(XRect(60, 30, 84, 170), param(30.0), XString("widgets\\sliderTrack.png"),
                                       XString("widgets\\sliderKnob.png"), true));
    dragged->SetLitKnobImage(XString("widgets\\sliderKnobLit.png"));
    // The knob is 24 by 16, so pressing at (12, 8) inside its rect grabs its middle; the drag
    // stays open through the snapshot so the lit knob shows, and the mouse-up at the end closes
    // it.
    XRect const grip = dragged->GetKnobRect(dragged->GetValue());
    dragged->MouseDown(XPoint{grip.left + 12, grip.top + 8}, kXMouseLeft);
    XSlider* drawnV = Add(new XSlider(XRect(110, 30, 130, 170), param(50.0), SkinColor("buttonDim"),
                                      SkinColor("windowBackground"), false));
    XSlider* drawnH = Add(new XSlider(XRect(150, 60, 290, 80), param(25.0), SkinColor("buttonLit"),
                                      SkinColor("windowBackground"), false));

    Caption(310, 8, "Fader bars: +, +/-, centre, inverted, sunken");
    // The fifth bar draws like the first but with a sunken, 4-pixel white effect, so the two can
    // be told apart.
    FBDrawStyle const styles[] = {kFBNormal, kFBPosNeg, kFBGrowFromCenter, kFBInverted, kFBNormal};
    for (int i = 0; i < 5; ++i) {
        auto* bar = Add(new XFaderBar);
        // Bars 24 wide at a 44-pixel pitch: x 320, 364, 408, 452, 496.
        bar->SetFrame(XRect(320 + 44 * i, 30, 344 + 44 * i, 170));
        bar->SetTemplateForeColor(SkinColor("buttonLit"));
        bar->SetTemplateBackColor(SkinColor("listBack"));
        bar->SetHiliteColor(XRGB(232, 128, 38, 255));
        bar->SetDrawStyle(styles[i]);
        if (i == 4)
            bar->SetEffect(true, 4, XRGB(255, 255, 255, 255));
        bar->SetParam(param(70.0));
    }

    Caption(10, 190, "Meters");
    XParamInfo const switchInfo = StepsRecord(0.0, 1.0, 2);
    FloatParam peakHold(&switchInfo);
    // Registered under this path for the snapshot only, then unregistered just after it.
    ASSERT_TRUE(peakHold.Register("gui\\meters\\Peak Hold"));
    peakHold.ReadValue(1.0, false);
    auto* skinnedMeter = Add(new XMeterStick(XRect(20, 210, 34, 332), param(65.0), XString("widgets\\meterOff.png"),
                                             XString("widgets\\meterOn.png")));
    skinnedMeter->SetPeakParam(param(85.0));
    auto* drawnMeter = Add(new XMeterStick(XRect(50, 210, 64, 332), param(40.0), XRGB(52, 199, 89, 255),
                                           XRGB(40, 44, 52, 255), XRGB(180, 180, 40, 255)));
    drawnMeter->SetPeakParam(param(60.0));

    Caption(110, 190, "Pots: a skinned strip, then drawn");
    for (int i = 0; i < 3; ++i) {
        // Three 36 by 36 pots at x 110, 160 and 210, with values 0, 50 and 100.
        auto* pot = Add(new XPot(XRect(110 + 50 * i, 215, 146 + 50 * i, 251), param(i * 50.0), true));
        XMessage desc;
        // A base name with a count of 31; knob30.png, the highest number, is asserted to exist
        // below.
        desc.AddString("imageArrayBase", "widgets\\knob");
        desc.AddInt32("imageCount", 31);
        pot->ParseDesc(desc);
    }
    for (int i = 0; i < 3; ++i) {
        auto* pot = Add(new XPot(XRect(110 + 50 * i, 270, 146 + 50 * i, 306), param(i * 50.0), false));
        pot->SetTemplateForeColor(SkinColor("buttonDim"));
        pot->SetTemplateBackColor(SkinColor("windowBackground"));
        pot->SetTemplateTextColor(SkinColor("buttonLit"));
    }

    juce::Image const sheet = window->Snapshot();
    SaveTestImage(sheet, "controls_slider_sheet");
    peakHold.UnRegister();

    // The skinned slider took its track's size, and its knob is the skin's.
    EXPECT_EQ(140, skinned->Height());
    EXPECT_EQ(Image("widgets\\sliderKnob.png"), skinned->GetKnobImage());
    ASSERT_NE(nullptr, Image("widgets\\knob30.png"));
    // The views end with three skinned pots and then three drawn ones, so size minus 4 is the last
    // skinned pot.
    EXPECT_EQ(31, dynamic_cast<XPot*>(views[views.size() - 4])->GetImageCount());
    // The drawn horizontal slider's knob face at its value, in its fore colour.
    XRect const knob = drawnH->GetKnobRect(drawnH->GetValue());
    // The slider's frame starts at (150, 60), and the knob rect is in the slider's own
    // coordinates; 3 across and 4 down lands on the knob's face.
    EXPECT_EQ(toJUCEColour(SkinColor("buttonLit")), sheet.getPixelAt(150 + knob.left + 3, 60 + 4));
    (void)drawnV;
    // Closes the drag opened at the start, after the snapshot has caught the lit knob.
    dragged->MouseUp(XPoint{grip.left + 12, grip.top + 8}, kXMouseLeft);
}
