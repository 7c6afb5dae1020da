// Sliders and fader bars built from descriptions, and the factory's type names for them.

#include "ControlTestSupport.h"

#include "gui/controls/XFaderBar.h"
#include "gui/controls/XMeterStick.h"
#include "gui/controls/XPot.h"
#include "gui/controls/XSlider.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XImage.h"
#include "gui/views/XQViewFactory.h"

namespace {

// Built on the skinned fixture, so picture names resolve through the resource manager and
// SkinColor reads the colours of the loaded skin.
class SliderDescriptions : public SkinnedControlsTest
{
protected:
    // The checks compare pointers, so a picture named here must come back as the very XImage the
    // control keeps.
    XImage* Image(char const* name) { return XResourceMgr::Instance()->GetImage(XString(name), false); }
};

} // namespace

TEST_F(SliderDescriptions, FactoryMakesSlidersFaderBarsMetersAndPots)
{
    // Called before CreateView, as the gallery does before it builds from a template.
    VelGui_Init();
    struct Case
    {
        char const* type;
        // Each predicate also rules out the more derived kinds, so a "slider" that comes back as a
        // fader bar, or a "FaderBar" that comes back as a meter stick, fails; a null view fails
        // too.
        bool (*is)(XQView*);
    } const cases[] = {
        {"slider", [](XQView* v) { return dynamic_cast<XSlider*>(v) != nullptr && !dynamic_cast<XFaderBar*>(v); }},
        {"FaderBar", [](XQView* v) { return dynamic_cast<XFaderBar*>(v) != nullptr && !dynamic_cast<XMeterStick*>(v); }},
        {"meterstick", [](XQView* v) { return dynamic_cast<XMeterStick*>(v) != nullptr; }},
        {"pot", [](XQView* v) { return dynamic_cast<XPot*>(v) != nullptr; }},
    };
    for (Case const& c : cases) {
        // "FaderBar" here and "faderbar" in the gallery's rows must both reach the fader bar.
        std::unique_ptr<XQView> view(XQViewFactory::CreateView(c.type));
        EXPECT_TRUE(c.is(view.get())) << c.type;
    }
}

TEST_F(SliderDescriptions, SliderReadsItsImagesKnobAndStyleWords)
{
    XSlider slider;
    // Before any description is read, the face colour comes from the skin.
    EXPECT_EQ(SkinColor("buttonDim"), slider.GetTemplateForeColor()) << "the skin's face colour";
    XMessage desc;
    desc.AddString("imagename", "widgets\\sliderTrack.png");
    desc.AddString("imagename", "widgets\\sliderKnob.png");
    // A third picture the skin lacks leaves the lit knob empty (checked below) rather than failing
    // the parse.
    desc.AddString("imagename", "widgets\\noSuchKnob.png");
    desc.AddInt32("thumbheight", 30);
    // Style words are separated by commas; "drawText" is the word that makes the parser read
    // "textrect", as the second description shows.
    desc.AddString("style", "SimpleRender,drawText");
    desc.AddRect("textrect", XRect(1, 2, 3, 4));
    slider.ParseDesc(desc);
    EXPECT_EQ(Image("widgets\\sliderTrack.png"), slider.GetTrackImage());
    EXPECT_EQ(Image("widgets\\sliderKnob.png"), slider.GetKnobImage());
    EXPECT_EQ(nullptr, slider.GetLitKnobImage());
    EXPECT_TRUE(slider.IsSimpleRender());
    EXPECT_TRUE(slider.DrawsText());
    EXPECT_EQ(XRect(1, 2, 3, 4), slider.GetTextRect());

    // A thumb height without a knob image; a knob image placed by its offset.
    XSlider plain;
    plain.SetFrame(XRect(0, 0, 30, 200));
    XMessage thumb;
    thumb.AddInt32("thumbheight", 30);
    thumb.AddRect("textrect", XRect(1, 2, 3, 4));
    plain.ParseDesc(thumb);
    // A 200-high frame less a 30-high thumb leaves 170 pixels of travel, and value 0 puts the knob
    // at the bottom, from 170 to 200.
    EXPECT_EQ(XRect(0, 170, 30, 200), plain.GetKnobRect(0));
    EXPECT_EQ(170u, plain.GetControlPixelSize());
    EXPECT_EQ(XRect(0, 0, 0, 0), plain.GetTextRect()) << "read only with \"drawtext\"";
    XMessage offset;
    // The first image name is the track and the second the knob, so an empty first name keeps the
    // knob in second place.
    offset.AddString("imagename", "");
    offset.AddString("imagename", "widgets\\sliderKnob.png"); // 24 x 16
    offset.AddInt32("knoboffset", 4);
    plain.ParseDesc(offset);
    // The 16-high knob picture replaces the 30-high thumb: at value 0 it spans 184 to 200, and 4
    // plus its 24-pixel width gives 4 to 28.
    EXPECT_EQ(XRect(4, 184, 28, 200), plain.GetKnobRect(0));
}

TEST_F(SliderDescriptions, FaderBarReadsItsBorderStyleAndColours)
{
    struct Case
    {
        char const* effect;
        char const* style;
        bool sunken;
        FBDrawStyle drawStyle;
        bool simpleRender;
    } const cases[] = {
        {"sunken", "posNegDraw", true, kFBPosNeg, false},
        {"Sunken", "growFromCenter", false, kFBGrowFromCenter, false},
        {"", "inverted,panning", false, kFBPanning, true},
        {"", "panning,INVERTED", false, kFBInverted, true},
    };
    for (Case const& c : cases) {
        XFaderBar bar;
        bar.SetTemplateForeColor(XRGB(1, 2, 3, 255));
        XMessage desc;
        desc.AddString("effect", c.effect);
        desc.AddInt32("effectsize", 0x10006); // the low 16 bits count
        // 0x10006 keeps 6 in its low 16 bits, and that is the size expected.
        desc.AddString("style", c.style);
        desc.AddString("nubImage", "widgets\\sliderKnob.png"); // ignored: not in image mode
        bar.ParseDesc(desc);
        // "Sunken" with a capital letter and an empty effect both leave the bar flat, while the
        // style words are read whatever their case, and of "inverted" and "panning" the later one
        // sets the draw style.
        EXPECT_EQ(c.sunken, bar.IsSunken()) << c.effect;
        EXPECT_EQ(6, bar.GetEffectSize());
        EXPECT_EQ(c.drawStyle, bar.GetDrawStyle()) << c.style;
        EXPECT_EQ(c.simpleRender, bar.IsSimpleRender()) << c.style;
        EXPECT_EQ(nullptr, bar.GetNubImage());
        if (c.drawStyle == kFBPosNeg) {
            EXPECT_EQ(bar.GetTemplateForeColor(), bar.GetHiliteColor()) << "no \"hiliteforecolor\": the fore colour";
        }
    }

    XFaderBar imaged;
    XMessage desc;
    desc.AddString("imagename", "widgets\\meterOff.png");
    desc.AddString("imagename", "widgets\\meterOn.png");
    desc.AddString("nubImage", "widgets\\sliderKnob.png");
    desc.AddString("style", "dashed");
    desc.AddColor("color1", XRGB(9, 8, 7, 255));
    imaged.ParseDesc(desc);
    EXPECT_EQ(Image("widgets\\sliderKnob.png"), imaged.GetNubImage());
    // The nub (24 x 16) is centred on the lit edge, which a vertical bar measures from its
    // bottom.
    imaged.SetFrame(XRect(0, 0, 14, 122));
    // An argument of 30 puts the lit edge 30 up from the bottom of the 122-high frame, at 92, so
    // the 16-high nub runs from 84 to 100 and spans the bar's 14-pixel width.
    EXPECT_EQ(XRect(0, 84, 14, 100), imaged.GetNubRect(30));
    EXPECT_TRUE(imaged.IsDashed());
    // "color1" sets the colour of the dashes.
    EXPECT_EQ(XRGB(9, 8, 7, 255), imaged.GetDashColor());
}
