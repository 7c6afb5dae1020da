// The level meter: its peak line, the inverted reading, its deafness to the mouse, and its
// watch on the peak parameter, which must end with either of them.

#include "gui/controls/XMeterStick.h"

#include "ControlTestSupport.h"

#include "tests/views/TestImages.h"

namespace {

// A global style is installed for each test's lifetime. TearDown unregisters peakHold, which some
// tests register under a path, before it clears the style.
class Meters : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        XStyle::SetGlobalStyle(&style);
    }
    void TearDown() override
    {
        peakHold.UnRegister();
        XStyle::SetGlobalStyle(nullptr);
        ControlsTest::TearDown();
    }
    // A vertical meter 20 x 100 in the window at (10, 10): 100 pixels of travel.
    std::unique_ptr<XMeterStick> NewMeter(XParam* p)
    {
        // The bar is (40, 160, 90), the background (30, 30, 30) and the peak line (180, 180, 40).
        // The pixel checks below use these as 0xff28a05a, 0xff1e1e1e and 0xffb4b428.
        auto meter = std::make_unique<XMeterStick>(XRect(10, 10, 30, 110), p, XRGB(40, 160, 90, 255),
                                                   XRGB(30, 30, 30, 255), XRGB(180, 180, 40, 255));
        window.AddChild(meter.get());
        return meter;
    }

    XStyle style;
    // The range 0..100 in 101 steps gives one step per unit.
    XParamInfo const info = StepsRecord(0.0, 100.0, 101);
    FloatParam level{&info};
    FloatParam peak{&info};
    XParamInfo const switchInfo = StepsRecord(0.0, 1.0, 2);
    FloatParam peakHold{&switchInfo};
    // The window is declared last, so it is destroyed first, before the parameters and the style.
    TestWindow window{XRect(0, 0, 200, 150)};
};

} // namespace

TEST_F(Meters, PeakLineSitsAtThePeakValueFromTheBottom)
{
    auto meter = NewMeter(&level);
    // On 100 pixels of travel, value 99 sits 99 pixels up from the bottom edge, at y = 100 - 99 =
    // 1.
    EXPECT_EQ(XRect(0, 1, 20, 2), meter->GetPeakRect(99));
    EXPECT_EQ(XRect(0, 100, 20, 101), meter->GetPeakRect(0)) << "just below the meter";
    XMeterStick across(XRect(0, 0, 100, 20), nullptr, XRGB(), XRGB());
    // A meter wider than tall measures the peak along x, so value 30 is the column x = 30.
    EXPECT_EQ(XRect(30, 0, 31, 20), across.GetPeakRect(30));
}

TEST_F(Meters, PeakLineIsDrawnOnlyWhilePeakHoldIsOn)
{
    ASSERT_TRUE(peakHold.Register("gui\\meters\\Peak Hold"));
    auto meter = NewMeter(&level);
    meter->SetPeakParam(&peak);
    level.ReadValue(40.0, true);
    peak.ReadValue(100.0, true); // peak value 99: row 1 of the meter, row 11 of the window

    juce::Image const off = window.Snapshot();
    // At level 40 the bar fills only the lower part of the meter, so window row 11 shows the
    // background.
    EXPECT_EQ(0xff1e1e1eu, PixelAt(off, 20, 11)) << "Peak Hold is 0";

    peakHold.ReadValue(1.0, true);
    juce::Image const on = window.Snapshot();
    SaveTestImage(on, "controls_meter_peak");
    // Here 0xff87871e is (135, 135, 30), which is 75 % of the peak colour's red and green.
    EXPECT_EQ(0xff87871eu, PixelAt(on, 10, 11)) << "the dark end, 75 % of the peak colour";
    EXPECT_EQ(0xffb4b428u, PixelAt(on, 20, 11));
    EXPECT_EQ(0xff28a05au, PixelAt(on, 20, 100)) << "the bar under the line";
    EXPECT_EQ(99u, meter->GetPeakValue());
}

TEST_F(Meters, InvertedMeterShowsTheComplement)
{
    auto meter = NewMeter(&level);
    meter->SetInverted(true);
    level.ReadValue(25.0, true);
    // The inverted reading is 100 - 25 = 75.
    EXPECT_EQ(75u, meter->ParamToControlValue(&level));
    EXPECT_EQ(75u, meter->GetValue());
    level.ReadValue(100.0, true);
    // The inverted full reading is 100 - 100 = 0.
    EXPECT_EQ(0u, meter->GetValue());
    meter->SetParam(nullptr);
}

TEST_F(Meters, PressesAndTheWheelChangeNothing)
{
    XParamInfo const withDefault = StepsRecord(0.0, 100.0, 101, 50.0);
    FloatParam p(&withDefault);
    auto meter = NewMeter(&p);
    p.ReadValue(10.0, false);
    InputEventLog log;
    log.Attach(p);
    // This is a press with ctrl held, then one without, then a drag, a release and a wheel turn.
    // The value stays 10 rather than going to the default 50, and nothing is logged.
    Hold(juce::ModifierKeys::ctrlModifier);
    meter->MouseDown(XPoint{5, 5}, kXMouseLeft);
    Hold(juce::ModifierKeys::noModifiers);
    meter->MouseDown(XPoint{5, 5}, kXMouseLeft);
    meter->MouseMove(XPoint{5, 50}, kXMouseLeft);
    meter->MouseUp(XPoint{5, 50}, kXMouseLeft);
    meter->WheelDelta(XPoint{5, 5}, 3);
    EXPECT_DOUBLE_EQ(10.0, p.GetValue());
    EXPECT_TRUE(log.events.empty());
    meter->SetParam(nullptr);
}

TEST_F(Meters, DescriptionNamesThePeakParameterAndItsColour)
{
    ASSERT_TRUE(peak.Register("meters\\peak"));
    XMeterStick meter;
    XMessage desc;
    desc.AddString("peakparam", "meters\\peak");
    desc.AddBool("inverseValue", true);
    meter.ParseDesc(desc);
    EXPECT_EQ(&peak, meter.GetPeakParam());
    EXPECT_TRUE(meter.IsInverted());
    // The description gives no peak colour, so the meter keeps (180, 180, 40).
    EXPECT_EQ(XRGB(180, 180, 40, 255), meter.GetPeakColor());

    XMessage unknown;
    unknown.AddString("peakparam", "meters\\nothing");
    unknown.AddColor("peakColor", XRGB(1, 2, 3, 255));
    meter.ParseDesc(unknown);
    EXPECT_EQ(&peak, meter.GetPeakParam()) << "a path that names nothing leaves it";
    EXPECT_EQ(XRGB(1, 2, 3, 255), meter.GetPeakColor());
    peak.UnRegister();
}

TEST_F(Meters, WatchOnThePeakParameterEndsWithTheMeterOrTheParameter)
{
    int const before = peak.CountWatchers();
    auto meter = NewMeter(&level);
    meter->SetPeakParam(&peak);
    // Setting the peak parameter adds exactly one watcher.
    EXPECT_EQ(before + 1, peak.CountWatchers());
    meter.reset();
    EXPECT_EQ(before, peak.CountWatchers()) << "a destroyed meter stays no watcher";
    peak.ReadValue(30.0, true); // reaches no destroyed meter

    auto gone = std::make_unique<FloatParam>(&info);
    auto other = NewMeter(&level);
    other->SetPeakParam(gone.get());
    // The parameter is destroyed while the meter still watches it. After the turn, the meter's
    // peak parameter reads null.
    gone.reset();
    Turn();
    EXPECT_EQ(nullptr, other->GetPeakParam());
    ASSERT_TRUE(peakHold.Register("gui\\meters\\Peak Hold"));
    peakHold.ReadValue(1.0, true);
    // Peak Hold is on, so drawing would use the peak parameter; it now runs without one.
    window.Snapshot(); // draws without the parameter that went
    other->SetParam(nullptr);
}
