// The primitive drawing views: the frames their descriptions give them (squared circles,
// lines placed by their ends), what each asks the canvas to draw, the style's frames with
// and without a label, and a rendered sheet of all of them checked by pixels.

#include "gui/views/XPrimitiveViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "TestImages.h"
#include "ViewTestApp.h"
#include "gui/views/XFont.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

namespace {

// Gradients are one call each here, so that their halves can be read off.
class GradientCanvas : public RecordingCanvas
{
public:
    void FillGradient(XRect const& r, XRGB const& from, XRGB const& to, bool vertical) override
    {
        // Rect and Colour are the base recorder's formatters. The trailing "v" or "h" shows the
        // direction flag, which the gradient test uses to tell vertical halves from horizontal
        // ones.
        calls.push_back("FillGradient " + Rect(r) + " " + Colour(from) + ">" + Colour(to) + (vertical ? " v" : " h"));
    }
};

std::vector<std::string> drawn(XQView& view)
{
    // Every test here records with GradientCanvas, so each gradient always shows as one whole
    // call.
    GradientCanvas canvas;
    view.Draw(canvas);
    return canvas.calls;
}

class PrimitiveViews : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // These colour statics are shared by all views. Setting them to black makes every test
        // start from the same colours, whatever ran before.
        XQView::s_LastForeColor = XQView::s_LastBackColor = XQView::s_LastTextColor = gBlackRGB;
        // The style is the fixture's own, set for each test and cleared in TearDown. gtest runs
        // TearDown before m_Style is destroyed.
        XStyle::SetGlobalStyle(&m_Style);
    }
    void TearDown() override
    {
        XStyle::SetGlobalStyle(nullptr);
        ViewCachesTest::TearDown();
    }

    XStyle m_Style;
};

// In recorded calls kInk shows as #ff1428c8 (20 = 0x14, 40 = 0x28, 200 = 0xc8), and kPaper shows
// as #fffafaf0.
XRGB const kInk(20, 40, 200, 255);
XRGB const kPaper(250, 250, 240, 255);

} // namespace

TEST_F(PrimitiveViews, FactoryMakesEachTypeByName)
{
    // VelGui_Init registers the view types. The names are then asked for in mixed letter case, and
    // each still gives its class.
    VelGui_Init();
    struct Case
    {
        char const* name;
        bool (*is)(XQView*);
    } const cases[] = {
        {"fill", [](XQView* v) { return dynamic_cast<XFill*>(v) != nullptr; }},
        {"Circle", [](XQView* v) { return dynamic_cast<XCircle*>(v) != nullptr; }},
        {"frame", [](XQView* v) { return dynamic_cast<XFrame*>(v) != nullptr; }},
        {"LINE", [](XQView* v) { return dynamic_cast<XLine*>(v) != nullptr; }},
    };
    for (Case const& c : cases) {
        std::unique_ptr<XQView> view(XQViewFactory::CreateView(c.name));
        EXPECT_TRUE(c.is(view.get())) << c.name;
    }
}

TEST_F(PrimitiveViews, CircleIsSquaredAtItsTopLeftAndDrawsConcentricOutlines)
{
    XCircle circle;
    XMessage desc(0);
    desc.AddRect("frame", XRect(5, 6, 45, 36)); // 40 wide, 30 high
    desc.AddInt32("linewidth", 3);
    desc.AddColor("forecolor", kInk);
    circle.ParseDesc(desc);
    // The 40x30 frame is squared to its smaller side, 30, keeping the top-left corner: the right
    // edge moves from 45 to 5 + 30 = 35.
    EXPECT_EQ(XRect(5, 6, 35, 36), circle.GetFrame());
    EXPECT_TRUE(circle.IsTransparent());
    // Line width 3 draws three outlines, each one pixel inside the last: radius 15 around the
    // local centre (15,15), then 14, then 13.
    EXPECT_EQ((std::vector<std::string>{"DrawCircle 15,15 r15 #ff1428c8", "DrawCircle 15,15 r14 #ff1428c8",
                                        "DrawCircle 15,15 r13 #ff1428c8"}),
              drawn(circle));

    // Taller than wide: the bottom moves up instead.
    XCircle tall;
    XMessage high(0);
    high.AddRect("frame", XRect(0, 0, 10, 30));
    high.AddInt32("linewidth", 0); // ignored: the width stays 1
    tall.ParseDesc(high);
    // Here 10 is the smaller side, so the frame becomes 10x10 and the bottom moves from 30 to 10.
    EXPECT_EQ(XRect(0, 0, 10, 10), tall.GetFrame());
    EXPECT_EQ(1, tall.GetLineWidth());
}

TEST_F(PrimitiveViews, FilledCircleHasARimAtHalfItsBrightness)
{
    XCircle disc;
    XMessage desc(0);
    desc.AddRect("frame", XRect(0, 0, 20, 20));
    desc.AddString("effect", "filled");
    desc.AddColor("forecolor", XRGB(201, 100, 51, 128));
    disc.ParseDesc(desc);
    // The "filled" effect sets the line width to 0.
    EXPECT_EQ(0, disc.GetLineWidth());
    // The outer disc is the rim: each colour channel is halved and truncated while alpha stays, so
    // 201, 100, 51 become 100, 50, 25 (#80643219). The disc one pixel smaller, drawn on top, has
    // the full colour.
    EXPECT_EQ((std::vector<std::string>{"FillCircle 10,10 r10 #80643219", "FillCircle 10,10 r9 #80c96433"}),
              drawn(disc));

    // A negative width draws nothing.
    disc.SetLineWidth(-1);
    EXPECT_TRUE(drawn(disc).empty());
}

TEST_F(PrimitiveViews, LinesArePlacedByTheirEnds)
{
    struct Case
    {
        char const* what;
        std::vector<XPoint> ends; // "location" entries, in the parent's coordinates
        XRect described;          // the "frame" key
        XRect frame;
        bool transparent;
        std::string line;
    } const cases[] = {
        {"horizontal", {XPoint(10, 20), XPoint(50, 20)}, XRect(0, 0, 5, 5), XRect(10, 20, 50, 21), false,
         "DrawLine 0,0-40,0"},
        {"vertical", {XPoint(7, 3), XPoint(7, 33)}, XRect(0, 0, 5, 5), XRect(7, 3, 8, 33), false,
         "DrawLine 0,0-0,30"},
        {"slanted", {XPoint(10, 40), XPoint(30, 10)}, XRect(0, 0, 5, 5), XRect(10, 10, 30, 40), true,
         "DrawLine 0,30-20,0"},
        // The right end named first still draws between the two points given.
        {"right end first", {XPoint(50, 20), XPoint(10, 40)}, XRect(0, 0, 5, 5), XRect(10, 20, 50, 40), true,
         "DrawLine 40,0-0,20"},
        // Only the start: the end keeps (0, 0) and counts as a parent point.
        {"start only", {XPoint(8, 6)}, XRect(0, 0, 5, 5), XRect(0, 0, 8, 6), true, "DrawLine 8,6-0,0"},
        {"no ends", {}, XRect(4, 4, 24, 14), XRect(4, 4, 24, 14), true, "DrawLine 0,0-20,10"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XLine line;
        XMessage desc(0);
        desc.AddRect("frame", c.described);
        desc.AddColor("forecolor", kInk);
        desc.AddColor("backcolor", kPaper);
        // Each point is another "location" entry; the first is the start and the second the end.
        for (XPoint const& p : c.ends)
            desc.AddPoint("location", p);
        line.ParseDesc(desc);
        // With no ends the described frame is kept, and the line runs from corner to corner, 0,0
        // to 20,10.
        EXPECT_EQ(c.frame, line.GetFrame());
        // Only level and upright lines are opaque. Slanted lines, including the one across a
        // described frame, leave the rest of their frame transparent.
        EXPECT_EQ(c.transparent, line.IsTransparent());
        // The colour key is the back colour in every case.
        EXPECT_EQ(kPaper, line.GetColorKey());
        std::vector<std::string> const calls = drawn(line);
        ASSERT_EQ(1u, calls.size());
        // Every line is drawn one pixel wide in the fore colour.
        EXPECT_EQ(c.line + " #ff1428c8 w1", calls[0]);
    }
}

TEST_F(PrimitiveViews, FillIsSunkenOnlyByTheExactWord)
{
    struct Case
    {
        char const* effect; // null: none
        int32_t size;       // 0: no "effectsize"
        int32_t expectEffect;
        int16_t expectSize;
    } const cases[] = {
        {nullptr, 0, XFill::kPlain, 4},
        {"sunken", 0, XFill::kSunken, 4},
        {"Sunken", 6, XFill::kPlain, 6},
        {"sunken", 70000, XFill::kSunken, static_cast<int16_t>(70000)}, // kept in 16 bits
    };
    for (Case const& c : cases) {
        XFill fill;
        XMessage desc(0);
        desc.AddRect("frame", XRect(0, 0, 30, 20));
        desc.AddColor("forecolor", kInk);
        if (c.effect != nullptr)
            desc.AddString("effect", c.effect);
        if (c.size != 0)
            desc.AddInt32("effectsize", c.size);
        fill.ParseDesc(desc);
        // Only the exact lower-case "sunken" chooses the sunken effect. "Sunken" leaves the fill
        // plain, though its size 6 is still taken. Without "effectsize" the size is 4.
        EXPECT_EQ(c.expectEffect, fill.GetEffect()) << (c.effect ? c.effect : "none");
        // The size is held in 16 bits, so 70000 comes back as 70000 - 65536 = 4464.
        EXPECT_EQ(c.expectSize, fill.GetEffectSize());
    }

    XFill plain(XRect(0, 0, 30, 20), kInk, kXResizeAll);
    EXPECT_EQ(kXResizeAll, plain.GetResizeMask());
    // Built directly, the fill draws one rectangle over its whole frame in its colour.
    EXPECT_EQ(std::vector<std::string>{"FillRect 0,0,30,20 #ff1428c8"}, drawn(plain));
}

TEST_F(PrimitiveViews, GradientOpacityAndSplitHalves)
{
    struct Opacity
    {
        float given;
        uint8_t kept;
    } const opacities[] = {{1.5f, 255}, {-1.0f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
    XGradient gradient;
    for (Opacity const& o : opacities) {
        // The opacity is kept as a byte. The given value is held to 0..1 and scaled by 255,
        // dropping any fraction: 0.5 gives 127 (127.5 truncated) and 1.5 gives 255.
        gradient.SetOpacity(o.given);
        EXPECT_EQ(o.kept, gradient.GetOpacity()) << o.given;
    }

    XRGB const start(255, 0, 0, 255);
    XRGB const end(0, 0, 255, 255);
    XGradient split(XRect(0, 0, 101, 10), start, end, true, true, 1.0f);
    // Opaque, the split gradient first fills its frame with the start colour, then draws two
    // mirrored halves. A width of 101 gives halves 0..50 and 50..100, so the last column keeps
    // only the fill.
    EXPECT_EQ((std::vector<std::string>{"FillRect 0,0,101,10 #ffff0000", "FillGradient 0,0,50,10 #ffff0000>#ff0000ff h",
                                        "FillGradient 50,0,100,10 #ff0000ff>#ffff0000 h"}),
              drawn(split));

    XGradient whole(XRect(0, 0, 10, 31), start, end, false, false, 1.0f);
    // Made transparent, the gradient skips the background fill and draws only the gradient itself.
    whole.SetTransparent(true);
    EXPECT_EQ(std::vector<std::string>{"FillGradient 0,0,10,31 #ffff0000>#ff0000ff v"}, drawn(whole));
    whole.SetSplit(true);
    // Split vertically, a height of 31 gives halves of 15 rows, 0..15 and 15..30. The second half
    // runs from the end colour back to the start.
    EXPECT_EQ((std::vector<std::string>{"FillGradient 0,0,10,15 #ffff0000>#ff0000ff v",
                                        "FillGradient 0,15,10,30 #ff0000ff>#ffff0000 v"}),
              drawn(whole));
}

TEST_F(PrimitiveViews, FrameWithoutLabelNestsItsWidthInRectangles)
{
    struct Case
    {
        int32_t width;
        std::vector<std::string> calls;
    } const cases[] = {
        {2, {"EraseRect 0,0,40,30 #fffafaf0", "FrameRect 0,0,40,30 #ff1428c8", "FrameRect 1,1,39,29 #ff1428c8"}},
        {0, {"EraseRect 0,0,40,30 #fffafaf0"}}, // the description's 0 is ignored: width 1 stays
    };
    XFrame zero;
    zero.SetFrameWidth(0);
    zero.SetFrame(XRect(0, 0, 40, 30));
    zero.SetTemplateForeColor(kInk);
    zero.SetTemplateBackColor(kPaper);
    zero.setVisible(true);
    // Width 0, set directly, draws only the erase in the back colour, with no outline.
    EXPECT_EQ(cases[1].calls, drawn(zero));

    XFrame frame;
    XMessage desc(0);
    desc.AddRect("frame", XRect(0, 0, 40, 30));
    desc.AddInt32("framewidth", cases[0].width);
    desc.AddColor("forecolor", kInk);
    desc.AddColor("backcolor", kPaper);
    frame.ParseDesc(desc);
    // Views start hidden, as the last check shows with a new frame drawing nothing, so each frame
    // is shown before it is drawn.
    frame.setVisible(true);
    // Width 2 draws two outlines in the fore colour after the erase; the second is inset one pixel
    // on each side.
    EXPECT_EQ(cases[0].calls, drawn(frame));
    EXPECT_TRUE(drawn(*std::make_unique<XFrame>()).empty()); // hidden: nothing
}

TEST_F(PrimitiveViews, LabelledFrameLeavesTenPixelsOpenEitherSideOfItsText)
{
    XFont* font = XFont::GetFont("arial", 12, false, false, false);
    ASSERT_NE(nullptr, font);
    XFrame frame;
    frame.SetFrame(XRect(0, 0, 120, 50));
    frame.SetFont(font);
    frame.SetLabel("Levels");
    frame.SetTemplateForeColor(kInk);
    frame.SetTemplateTextColor(XRGB(200, 0, 0, 255));
    frame.setVisible(true);

    // The expected places are computed from the font's own measures, so the test holds whatever
    // size this font's text has.
    int32_t const w = font->GetTextWidth(XUString("Levels"), true);
    int32_t const h = font->GetTextHeight(true);
    int32_t const edge = h / 2;
    GradientCanvas canvas;
    frame.Draw(canvas);
    std::vector<std::string> const text = canvas.CallsStartingWith("DrawString");
    ASSERT_EQ(1u, text.size());
    // The label starts at x = 20 and takes the text's own width and height from the top.
    EXPECT_EQ("DrawString " + RecordingCanvas::Rect(XRect(20, 0, 20 + w, h)) + " 'Levels' f164 #ffc80000", text[0]);
    std::vector<std::string> const lines = canvas.CallsStartingWith("DrawLine");
    ASSERT_EQ(5u, lines.size());
    auto at = [](int x1, int y1, int x2, int y2) {
        return "DrawLine " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
               std::to_string(y2) + " #ff1428c8 w1";
    };
    // The top edge sits at half the text height and is broken for the label. It runs 0..10, then
    // resumes at 30 + w, leaving 10 pixels open on each side of the text at 20..20 + w.
    EXPECT_EQ(at(0, edge, 10, edge), lines[0]);
    EXPECT_EQ(at(30 + w, edge, 120, edge), lines[1]);
    // The right, bottom and left edges follow, one pixel inside the 120x50 frame at x = 119, y =
    // 49 and x = 0, going clockwise back to the top edge.
    EXPECT_EQ(at(119, edge, 119, 50), lines[2]);
    EXPECT_EQ(at(119, 49, 0, 49), lines[3]);
    EXPECT_EQ(at(0, 49, 0, edge), lines[4]);
}

TEST_F(PrimitiveViews, WindowFrameDrawsATitleStripWithItsLabel)
{
    XQView view(XRect(0, 0, 100, 60));
    view.SetLabel("Mixer");
    view.SetTemplateTextColor(XRGB(100, 200, 50, 255));
    GradientCanvas canvas;
    canvas.SetBackColor(XRGB(200, 100, 40, 255));
    m_Style.DrawWindowFrame(&view, view.GetBounds(true), canvas);
    // The strip is the canvas back colour at 85%: 200, 100, 40 becomes 170, 85, 34 (#ffaa5522).
    // Its underline is the text colour at 80%: 100, 200, 50 becomes 80, 160, 40 (#ff50a028), inset
    // 5 pixels on each side. A black outline closes the frame.
    EXPECT_EQ((std::vector<std::string>{"EraseRect 0,0,100,60 #ffc86428", "FillRect 0,3,100,18 #ffaa5522",
                                        "DrawLine 5,18-95,18 #ff50a028 w1",
                                        "DrawString 0,3,100,18 'Mixer' f164 #ff64c832",
                                        "FrameRect 0,0,100,60 #ff000000"}),
              canvas.calls);
}

TEST_F(PrimitiveViews, SheetOfPrimitivesRendersWhereDescribed)
{
    XQView window(XRect(0, 0, 200, 110));
    window.SetTemplateBackColor(XRGB(236, 239, 243, 255));
    window.Initialize();
    window.Show();

    // Takes each view's extra keys as a callable, so every call can add its own. The view is added
    // to the window after its description is parsed.
    auto describe = [&window](XQView* view, XRect frame, XRGB fore, XRGB back, auto extra) {
        XMessage desc(0);
        desc.AddRect("frame", frame);
        desc.AddColor("forecolor", fore);
        desc.AddColor("backcolor", back);
        extra(desc);
        view->ParseDesc(desc);
        window.AddChild(view);
        return view;
    };
    auto none = [](XMessage&) {};
    XRGB const red(210, 40, 40, 255);
    XRGB const blue(40, 90, 200, 255);
    XRGB const white(255, 255, 255, 255);
    // views is declared after window, so it is destroyed first. The loop at the end takes each
    // child out of the window before that happens.
    std::vector<std::unique_ptr<XQView>> views;
    views.emplace_back(describe(new XFill, XRect(10, 10, 50, 40), red, white, none));
    views.emplace_back(describe(new XFill, XRect(60, 10, 100, 40), blue, white,
                                [](XMessage& d) { d.AddString("effect", "sunken"); }));
    views.emplace_back(describe(new XCircle, XRect(110, 10, 150, 40), blue, white,
                                [](XMessage& d) { d.AddInt32("linewidth", 3); }));
    views.emplace_back(describe(new XCircle, XRect(160, 10, 190, 40), red, white,
                                [](XMessage& d) { d.AddString("effect", "filled"); }));
    views.emplace_back(describe(new XLine, XRect(0, 0, 0, 0), blue, white, [](XMessage& d) {
        d.AddPoint("location", XPoint(10, 55));
        d.AddPoint("location", XPoint(90, 55));
    }));
    views.emplace_back(describe(new XLine, XRect(0, 0, 0, 0), red, white, [](XMessage& d) {
        d.AddPoint("location", XPoint(10, 65));
        d.AddPoint("location", XPoint(90, 100));
    }));
    views.emplace_back(describe(new XFrame, XRect(100, 50, 190, 100), XRGB(60, 60, 60, 255), XRGB(236, 239, 243, 255),
                                [](XMessage& d) {
                                    d.AddString("label", "Group");
                                    d.AddInt32("framewidth", 2);
                                }));

    juce::Image const shot = window.createComponentSnapshot(window.getLocalBounds());
    SaveTestImage(shot, "primitives_sheet");
    // Each shape is checked near its middle. The plain fill's 210, 40, 40 reads as #ffd22828, and
    // the blue 40, 90, 200 as #ff285ac8.
    EXPECT_EQ(0xffd22828u, PixelAt(shot, 30, 25));  // plain fill
    EXPECT_EQ(0xff285ac8u, PixelAt(shot, 80, 25));  // the sunken fill's face
    // The outlined circle is squared to 110..140 by 10..40, and its centre (125,25) is not
    // painted, so the window's colour shows through.
    EXPECT_EQ(0xffeceff3u, PixelAt(shot, 125, 25)); // inside the outlines: the window
    EXPECT_EQ(0xffd22828u, PixelAt(shot, 175, 25)); // the disc's middle
    EXPECT_EQ(0xff285ac8u, PixelAt(shot, 50, 55));  // horizontal line
    // The line is one pixel thick, so two rows below it the window shows again.
    EXPECT_EQ(0xffeceff3u, PixelAt(shot, 50, 57));
    // The frame starts at x = 100. With width 2, its second ring is at x = 101, in the fore colour
    // 60, 60, 60.
    EXPECT_EQ(0xff3c3c3cu, PixelAt(shot, 101, 90)); // the frame's left edge, second ring
    EXPECT_EQ(0xffeceff3u, PixelAt(shot, 150, 90));

    for (auto& view : views)
        window.RemoveChild(view.get());
}
