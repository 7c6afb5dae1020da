// The surround panner: the layout its mode parameter picks, where each speaker icon sits,
// which speakers are lit by their bus-assign parameters (rendered to
// <build>/test-images/lists_surroundpanner.png and checked at the speakers' places), and
// how it reads its description.

#include "gui/lists/SurroundPanner.h"

#include "PannerTestSupport.h"

#include "tests/views/TestImages.h"

namespace {

// Each skin icon is written in SetUp as a solid 24x24 image in one of these colours. A pixel
// sampled at a speaker's centre then tells which icon was drawn there: dim or lit, ordinary or
// subwoofer. The four colours differ from each other and from the back colour (40, 44, 52) that
// Icons sets.
juce::Colour const kDim(90, 90, 100);
juce::Colour const kLit(80, 220, 120);
juce::Colour const kDimSub(120, 60, 60);
juce::Colour const kLitSub(250, 120, 60);

class SurroundPanners : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        WriteSkinImage(m_Skin.Path(), "spkdim.png", 24, 24, kDim);
        WriteSkinImage(m_Skin.Path(), "spklit.png", 24, 24, kLit);
        WriteSkinImage(m_Skin.Path(), "subdim.png", 24, 24, kDimSub);
        WriteSkinImage(m_Skin.Path(), "sublit.png", 24, 24, kLitSub);
        UseSkinImages();
    }
    // withSubwoofer false leaves out both subwoofer icons, and SpeakerPlacesAlongTheEdges expects
    // an empty rectangle for a subwoofer place because of this. The back colour lets At tell a
    // place where nothing is drawn.
    static XMessage Icons(bool withSubwoofer = true)
    {
        XMessage desc;
        desc.AddString("dimspeakericon", "spkdim.png");
        desc.AddString("litspeakericon", "spklit.png");
        if (withSubwoofer) {
            desc.AddString("dimsubwoofericon", "subdim.png");
            desc.AddString("litsubwoofericon", "sublit.png");
        }
        desc.AddColor("backcolor", XRGB(40, 44, 52));
        return desc;
    }
    // The colour at the middle of the place's speaker rectangle.
    static juce::Colour At(juce::Image const& shot, SurroundPanner& panner, SpeakerLayout place, bool sub)
    {
        // GetSpeakerRect gives the rectangle inside the panner, and adding GetLeftTop turns it
        // into snapshot coordinates. For a panner at (10, 10), the rectangle (5, 5, 29, 29) is
        // sampled at (10 + 17, 10 + 17) = (27, 27).
        XRect r;
        panner.GetSpeakerRect(r, place, sub);
        XPoint const origin = panner.GetLeftTop();
        return shot.getPixelAt(origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST_F(SurroundPanners, TheModeValuePicksTheLayout)
{
    // The range -2..10 lets the cases set values below zero and past the last layout.
    FloatParam* mode = Param(-2, 10, 0);
    SurroundPanner* panner = Add<SurroundPanner>(XMessage(), XRect(0, 0, 200, 150));
    EXPECT_EQ(0, panner->GetSurroundMode()) << "no mode parameter";
    panner->SetModeParam(mode);
    struct Case
    {
        double value;
        SurroundMode layout;
    } const cases[] = {{0, 1}, {3, 4}, {4.9, 6}, {5, 7}, {6, 0}, {-1, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        mode->SetValue(c.value, false);
        EXPECT_EQ(c.layout, panner->GetSurroundMode());
    }
    delete panner;
}

TEST_F(SurroundPanners, SpeakerPlacesAlongTheEdges)
{
    SurroundPanner* panner = Add<SurroundPanner>(Icons(false), XRect(0, 0, 200, 150));
    struct Case
    {
        SpeakerLayout place;
        bool sub;
        XRect expected;
    } const cases[] = {
        {1, false, XRect(5, 5, 29, 29)},      {3, false, XRect(88, 5, 112, 29)},
        {10, false, XRect(171, 121, 195, 145)}, {12, false, XRect(171, 61, 195, 85)},
        {0, false, XRect(0, 0, 0, 0)},        {13, false, XRect(0, 0, 0, 0)},
        {8, true, XRect(0, 0, 0, 0)}, // no subwoofer icon
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.place);
        // r starts non-empty, so an empty expected rectangle shows that the call cleared it rather
        // than leaving it unchanged.
        XRect r(1, 1, 1, 1);
        panner->GetSpeakerRect(r, c.place, c.sub);
        EXPECT_EQ(c.expected, r);
    }
    delete panner;
}

TEST_F(SurroundPanners, BusAssignParametersLightTheirSpeakers)
{
    FloatParam* mode = Param(0, 5, 3); // layout 4: the bottom centre holds the subwoofer
    std::vector<FloatParam*> buses;
    XMessage desc = Icons();
    desc.AddPointer("modeparam", mode);
    // Every parameter goes under the same key, and the order in which they are added gives each
    // its bus index, 0 to 7.
    for (int bus = 0; bus < 8; ++bus) {
        buses.push_back(Param(0, 1, 0));
        desc.AddPointer("busassignparam", buses.back());
    }
    // The frame is offset by (10, 10), so At must add the panner's origin to hit the right pixels.
    SurroundPanner* panner = Add<SurroundPanner>(desc, XRect(10, 10, 210, 160));
    // 0.01 counts as assigned while 0.0 does not. Bus 8 has no parameter of the eight, so it is
    // expected unlit.
    buses[1]->SetValue(0.01, true);
    buses[3]->SetValue(1.0, true);
    EXPECT_FALSE(panner->IsSpeakerLit(0, 4)) << "0.0 is not assigned";
    EXPECT_TRUE(panner->IsSpeakerLit(1, 4));
    EXPECT_FALSE(panner->IsSpeakerLit(8, 4));

    juce::Image shot = window.Snapshot();
    SaveTestImage(shot, "lists_surroundpanner");
    EXPECT_EQ(kDim, At(shot, *panner, 1, false)) << "bus 0, front left";
    EXPECT_EQ(kLit, At(shot, *panner, 5, false)) << "bus 1, front right";
    EXPECT_EQ(kDim, At(shot, *panner, 3, false)) << "bus 2, centre";
    EXPECT_EQ(kLitSub, At(shot, *panner, 8, true)) << "bus 3, the subwoofer";
    // Layout 4 has no speaker at place 2, so the back colour shows through there.
    EXPECT_EQ(juce::Colour(40, 44, 52), At(shot, *panner, 2, false)) << "no speaker at place 2 in layout 4";

    // Layout 3 puts an ordinary speaker at the bottom centre.
    mode->SetValue(2, true);
    // Bus 3 is still at 1.0, so after the switch to layout 3 (value 2) the bottom-centre place
    // shows the ordinary lit icon.
    shot = window.Snapshot();
    EXPECT_EQ(kLit, At(shot, *panner, 8, false));
    delete panner;
}

TEST_F(SurroundPanners, WithoutBothSpeakerIconsNoLayoutIsDrawn)
{
    FloatParam* mode = Param(0, 5, 0);
    XMessage desc;
    desc.AddString("dimspeakericon", "spkdim.png");
    // The lit icon names a file that does not exist. The test expects no speaker drawn at all,
    // only the back colour.
    desc.AddString("litspeakericon", "missing-icon");
    desc.AddPointer("modeparam", mode);
    desc.AddColor("backcolor", XRGB(40, 44, 52));
    SurroundPanner* panner = Add<SurroundPanner>(desc, XRect(0, 0, 200, 150));
    juce::Image const shot = window.Snapshot();
    EXPECT_EQ(juce::Colour(40, 44, 52), At(shot, *panner, 1, false));
    delete panner;
}

TEST_F(SurroundPanners, ABusGivenAtOneIndexLeavesTheOthers)
{
    FloatParam* first = Param(0, 1, 0);
    FloatParam* third = Param(0, 1, 0);
    FloatParam* later = Param(0, 1, 0);
    SurroundPanner* panner = Add<SurroundPanner>(XMessage(), XRect(0, 0, 200, 150));
    panner->SetBusAssignParam(first, 0);
    // Index 8 is past the eight bus slots, so the panner is expected to ignore this call.
    panner->SetBusAssignParam(later, 8); // outside 0..7: nothing
    // The name must be registered before ParseDesc, so that the fourth busassignparam entry finds
    // this parameter.
    ASSERT_TRUE(later->Register("surroundtest\\bus3"));
    XMessage desc;
    desc.AddString("busassignparam", "");
    desc.AddString("busassignparam", "no\\such\\param");
    desc.AddString("busassignparam", "");
    desc.AddString("busassignparam", "surroundtest\\bus3");
    // Entries are taken by position. The empty string at position 0 leaves first in place. The
    // unknown name at position 1 leaves no parameter. The registered name at position 3 gives
    // later.
    panner->ParseDesc(desc);
    EXPECT_EQ(first, panner->GetBusAssignParam(0));
    EXPECT_EQ(nullptr, panner->GetBusAssignParam(1));
    EXPECT_EQ(later, panner->GetBusAssignParam(3));
    (void)third;
    delete panner;
}
