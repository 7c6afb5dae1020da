// The splitter bar dragged headless: its orientation and thickness from the frame, the
// neighbours it binds by name, moves cut short at the threshold and ignored until the
// pointer comes back over the bar's edge.

#include "gui/controls/XSizer.h"

#include "ControlTestSupport.h"

namespace {

class Sizer : public ControlsTest
{
protected:
    void TearDown() override
    {
        for (XQView* view : views) {
            window.RemoveChild(view);
            delete view;
        }
        ControlsTest::TearDown();
    }

    XQView* AddView(char const* name, XRect const& frame)
    {
        auto* view = new XQView(frame);
        view->SetName(name);
        window.AddChild(view);
        views.push_back(view);
        return view;
    }
    // A bar described with that frame and neighbours, then attached to the window.
    XSizer* AddSizer(XRect const& frame, std::vector<char const*> const& before = {},
                     std::vector<char const*> const& after = {}, bool draw = true)
    {
        auto* sizer = new XSizer;
        XMessage desc;
        desc.AddRect("frame", frame);
        for (char const* name : before)
            desc.AddString("addtopleft", name);
        for (char const* name : after)
            desc.AddString("addbottomright", name);
        if (!draw)
            desc.AddBool("draw", false);
        sizer->ParseDesc(desc);
        window.AddChild(sizer);
        views.push_back(sizer);
        return sizer;
    }
    // The pointer at that window y (the window stands at the origin), given to the bar in
    // its own coordinates as the toolkit does.
    static void MoveTo(XSizer& sizer, int32_t y) { sizer.MouseMove(XPoint(10, y - sizer.GetFrame().top), kXMouseLeft); }
    static void PressAt(XSizer& sizer, int32_t y) { sizer.MouseDown(XPoint(10, y - sizer.GetFrame().top), kXMouseLeft); }

    TestWindow window{XRect(0, 0, 400, 300)};
    std::vector<XQView*> views;
};

} // namespace

TEST_F(Sizer, FrameDecidesOrientationThicknessAndCursor)
{
    struct Case
    {
        XRect frame;
        bool draw;
        bool horizontal;
        XRect expected;
        int32_t cursor;
    } const cases[] = {
        {XRect(0, 50, 200, 58), true, true, XRect(0, 50, 200, 55), 8},
        {XRect(50, 0, 58, 200), true, false, XRect(50, 0, 55, 200), 7},
        {XRect(50, 50, 70, 70), true, false, XRect(50, 50, 55, 70), 7}, // square: vertical
        {XRect(0, 50, 200, 58), false, true, XRect(0, 50, 200, 50), 8},
    };
    for (Case const& c : cases) {
        XSizer* sizer = AddSizer(c.frame, {}, {}, c.draw);
        EXPECT_EQ(c.horizontal, sizer->IsHorizontal());
        EXPECT_EQ(c.expected, sizer->GetFrame());
        EXPECT_EQ(c.cursor, sizer->GetPartCursor(XPoint(0, 0)));
        EXPECT_TRUE(sizer->IsEnabled());
    }
}

TEST_F(Sizer, NamedNeighboursMeetTheBar)
{
    XQView* top = AddView("top", XRect(0, 0, 250, 40));
    XQView* bottom = AddView("bottom", XRect(0, 32, 200, 100)); // overlaps the bar
    top->SetResizeMask(kXResizeAll);
    bottom->SetResizeMask(kXResizeAll);
    XSizer* sizer = AddSizer(XRect(0, 30, 200, 38), {"top", "missing"}, {"bottom"});
    EXPECT_EQ(XRect(0, 0, 200, 30), top->GetFrame()) << "cut to the bar's width, ending at its top";
    EXPECT_EQ(XRect(0, 35, 200, 103), bottom->GetFrame()) << "moved clear of the bar, same size";
    EXPECT_EQ(kXResizeAll & ~kXResizeBottom, top->GetResizeMask());
    EXPECT_EQ(kXResizeAll & ~kXResizeTop, bottom->GetResizeMask());
    EXPECT_EQ(1u, sizer->GetTopLeftViews().size()) << "a name that matches nothing is skipped";
}

TEST_F(Sizer, UpwardMoveStopsAtTheThresholdUntilThePointerIsBackBelowTheTop)
{
    XQView* top = AddView("top", XRect(0, 0, 200, 30));
    XQView* bottom = AddView("bottom", XRect(0, 35, 200, 100));
    XSizer* sizer = AddSizer(XRect(0, 30, 200, 35), {"top"}, {"bottom"});
    PressAt(*sizer, 32);
    MoveTo(*sizer, 7); // up by 25
    EXPECT_EQ(10, sizer->GetFrame().top) << "up by 20 only";
    EXPECT_EQ(XRect(0, 0, 200, 10), top->GetFrame()) << "the view keeps the threshold";
    EXPECT_EQ(15, bottom->GetFrame().top);
    EXPECT_TRUE(sizer->IsLimited());
    MoveTo(*sizer, 2);
    MoveTo(*sizer, 10); // at the top edge, not below it
    EXPECT_EQ(10, sizer->GetFrame().top) << "ignored while limited";
    MoveTo(*sizer, 14); // below the top edge: released, and this move counts
    EXPECT_FALSE(sizer->IsLimited());
    EXPECT_EQ(14, sizer->GetFrame().top);
    EXPECT_EQ(14, top->GetFrame().bottom);
    sizer->MouseUp(XPoint(10, 0), kXMouseLeft);
    EXPECT_FALSE(sizer->IsDragging());
    MoveTo(*sizer, 60);
    EXPECT_EQ(14, sizer->GetFrame().top) << "no drag after the release";
}

TEST_F(Sizer, DownwardMoveKeepsTheTightestViewBelowAtTheThreshold)
{
    AddView("top", XRect(0, 0, 200, 30));
    XQView* tall = AddView("tall", XRect(0, 35, 100, 75));
    XQView* short_ = AddView("short", XRect(100, 35, 200, 50));
    XSizer* sizer = AddSizer(XRect(0, 30, 200, 35), {"top"}, {"tall", "short"}, false);
    EXPECT_EQ(XRect(0, 30, 200, 30), sizer->GetFrame()) << "not drawn: no thickness";
    // Not drawn, the bar moves the neighbours all the same.
    tall->SetFrame(XRect(0, 30, 100, 70));
    short_->SetFrame(XRect(100, 30, 200, 45));
    PressAt(*sizer, 30);
    MoveTo(*sizer, 42); // down by 12
    EXPECT_EQ(35, sizer->GetFrame().top) << "down by 5 only";
    EXPECT_EQ(XRect(100, 35, 200, 45), short_->GetFrame());
    EXPECT_EQ(XRect(0, 35, 100, 70), tall->GetFrame());
    MoveTo(*sizer, 50);
    MoveTo(*sizer, 35); // on the top edge: not above it
    EXPECT_EQ(35, sizer->GetFrame().top);
    MoveTo(*sizer, 33); // above the top edge: released, and this move counts
    EXPECT_EQ(33, sizer->GetFrame().top);
    sizer->MouseUp(XPoint(10, 0), kXMouseLeft);
}
