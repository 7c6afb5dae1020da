/*
 * Unit tests for the XQView base class, run under a fixture that resets the shared last-used
 * colours and the GUI hooks around each test. ProbeView overrides the base's hooks to count or
 * record each call (attach, activation, property change, show, timer pulse, key, mouse press, part
 * cursor), so tests can check when the base calls them. KeyTaker adds keyboard focus and an enable
 * flag for Tab traversal. Tests build small view trees on the stack, drive them through public
 * calls or one iteration of the test application's loop, and most remove children before their
 * parents go out of scope. Hooks installed through GetGuiHooks write into static vectors that each
 * test clears first.
 */
#include "gui/views/XQView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingCanvas.h"
#include "RepaintRecorder.h"
#include "ViewTestApp.h"
#include "foundation/XClock.h"
#include "gui/views/XCursor.h"
#include "gui/views/XCustomRegion.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XStyle.h"
#include "gui/views/ToolkitAdapters.h"
#include "model/FloatParam.h"
#include "model/XCommand.h"
#include "runtime/XMessage.h"
#include "tests/model/ParamRecord.h"

namespace {

// Counts what the base calls on its subclasses and answers keys and mouse presses as told.
class ProbeView : public XQView
{
public:
    // The cursor test passes a null name here.
    explicit ProbeView(char const* name = "probe")
    {
        SetName(name);
    }

    // Counts first, then calls the base so attaching still does its normal work; the tree test
    // expects 1 after the first add and 2 after adding to a second parent.
    void AttachedToWindow() override
    {
        ++attached;
        XQView::AttachedToWindow();
    }
    // Records each flag in order without calling the base; the focus test expects true then false
    // when focus moves from this view to a sibling.
    void Activated(bool active) override { activations.push_back(active); }
    // Counts hook calls only; the colour test expects no call when the new colour equals the
    // current one.
    void PropertyChanged() override { ++propertyHooks; }
    // Counts before calling the base so the view still becomes visible; the show-parameter test
    // uses this count to prove that a value change which keeps the view shown does not call Show
    // again.
    void Show() override
    {
        ++shows;
        XQView::Show();
    }
    // Records timer ids in firing order; the timer test expects only the timer added after the
    // view reached the looper.
    void TimerPulse(int id) override { pulses.push_back(id); }
    // Records every key offered and answers with handlesKeys. This lets a test decide whether the
    // focus child consumes a key or lets HandleKeyDown go on to the parent and then to the hot
    // keys.
    bool KeyDown(XKey key, KeyModifier const&) override
    {
        keys.push_back(key);
        return handlesKeys;
    }
    // Records the press in this view's own coordinates, then defers to the base, which passes it
    // up to the parent in the parent's coordinates.
    bool MouseDown(XPoint const& point, unsigned int button) override
    {
        presses.push_back({point, button});
        return XQView::MouseDown(point, button);
    }
    // Returns whatever part number the test set; the cursor test maps these numbers to standard
    // cursor shapes.
    int32_t GetPartCursor(XPoint const&) override { return partCursor; }

    struct Press
    {
        XPoint point;
        unsigned int button;
    };
    int attached = 0;
    int propertyHooks = 0;
    int shows = 0;
    std::vector<bool> activations;
    std::vector<int> pulses;
    std::vector<unsigned char> keys;
    std::vector<Press> presses;
    // False by default, so keys pass through to the next handler unless a test opts in.
    bool handlesKeys = false;
    // Part 0 maps to the normal cursor.
    int32_t partCursor = 0;
};

// The fixture resets the static last colours to black because new views copy them, and it clears
// the GUI hooks both before and after each test so a lambda installed by one test never runs in
// another.
class ViewBase : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        XQView::s_LastForeColor = XQView::s_LastBackColor = XQView::s_LastTextColor = gBlackRGB;
        ResetGuiHooks();
    }
    void TearDown() override
    {
        ResetGuiHooks();
        ViewCachesTest::TearDown();
    }
};

// The range spans both signs so the show tests can check that negative values truncate toward
// zero.
XParamInfo showRange()
{
    return ParamRecord(1, "show", 0, -10.0, 10.0, 21);
}

} // namespace

// ---- Colours ----------------------------------------------------------------------------------

TEST_F(ViewBase, NewViewsStartBlackThenTakeTheLastDescribedColours)
{
    // Made right after SetUp, so it takes black from the reset statics; a new view is opaque by
    // default.
    XQView first;
    EXPECT_EQ(gBlackRGB, first.GetTemplateForeColor());
    EXPECT_EQ(gBlackRGB, first.GetTemplateBackColor());
    EXPECT_EQ(gBlackRGB, first.GetTemplateTextColor());
    EXPECT_TRUE(first.isOpaque());

    // Statics set before construction are copied into the next view; the alpha of 128 in the text
    // colour shows that alpha is copied too.
    XQView::s_LastForeColor = XRGB{1, 2, 3, 255};
    XQView::s_LastBackColor = XRGB{4, 5, 6, 255};
    XQView::s_LastTextColor = XRGB{7, 8, 9, 128};
    XQView second;
    EXPECT_EQ((XRGB{1, 2, 3, 255}), second.GetTemplateForeColor());
    EXPECT_EQ((XRGB{4, 5, 6, 255}), second.GetTemplateBackColor());
    EXPECT_EQ((XRGB{7, 8, 9, 128}), second.GetTemplateTextColor());
    // The colours are named properties as well.
    EXPECT_EQ((XRGB{4, 5, 6, 255}), second.getPropertyValue(XString("BackColor")).rgbValue());
}

TEST_F(ViewBase, ColourChangeRunsTheHookOnlyWhenItDiffersButAlwaysSignals)
{
    // Counts every changedSignal emission, whether or not the value changed.
    struct Listener : XTrackable
    {
        void Changed() { ++signals; }
        int signals = 0;
    } listener;
    ProbeView view;
    view.BackColorProperty().changedSignal().connect(&listener, &Listener::Changed);

    // The view is already black from SetUp, so the signal fires but the PropertyChanged hook does
    // not.
    view.SetTemplateBackColor(gBlackRGB);
    EXPECT_EQ(0, view.propertyHooks);
    EXPECT_EQ(1, listener.signals);
    view.SetTemplateBackColor(gWhiteRGB);
    EXPECT_EQ(1, view.propertyHooks);
    EXPECT_EQ(2, listener.signals);
    // Setting the property by name takes the same path as SetTemplateBackColor, so the hook count
    // rises to 2.
    view.setPropertyValue(XString("BackColor"), XVariant(gRedRGB));
    EXPECT_EQ(gRedRGB, view.GetTemplateBackColor());
    EXPECT_EQ(2, view.propertyHooks);
}

// ---- The view tree ----------------------------------------------------------------------------

TEST_F(ViewBase, AddingInitialisesOnceAttachesEveryTimeAndChainsHandlersUpTheTree)
{
    XQView first;
    XQView second;
    ProbeView child;
    // Not yet in any tree, so no looper is known.
    EXPECT_EQ(nullptr, child.GetLooper());

    // Adding gives the child the test application as looper, calls AttachedToWindow, and makes the
    // parent its next handler.
    first.AddChild(&child);
    EXPECT_EQ(&TestApp(), child.GetLooper());
    EXPECT_EQ(1, child.attached);
    EXPECT_EQ(&first, child.GetParent());
    EXPECT_EQ(&first, child.GetNextHandler());
    EXPECT_TRUE(child.isVisible());

    // Removal points the next handler back at the application but keeps the looper.
    first.RemoveChild(&child);
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(&TestApp(), child.GetNextHandler());
    EXPECT_EQ(&TestApp(), child.GetLooper()); // stays known to the looper

    // Adding again calls AttachedToWindow again, and the toolkit parent follows the view parent.
    second.AddChild(&child);
    EXPECT_EQ(2, child.attached);
    EXPECT_EQ(&second, child.GetNextHandler());
    EXPECT_EQ(&second, child.getParentComponent());
    second.RemoveChild(&child);
}

TEST_F(ViewBase, FindChildMatchesComponentNameIgnoringCaseAndOnlyGoesDownWhenAsked)
{
    XQView top;
    ProbeView ok("OK");
    ProbeView box("box");
    ProbeView inner("Inner");
    top.AddChild(&ok);
    top.AddChild(&box);
    box.AddChild(&inner); // the component takes the view's name when it joins

    struct Case
    {
        char const* name;
        bool recursive;
        XQView* expected;
    } const cases[] = {
        {"ok", false, &ok},        {"OK", false, &ok},         {"inner", false, nullptr},
        {"inner", true, &inner},   {"Inner", true, &inner},    {"missing", true, nullptr},
    };
    // The non-recursive search for "inner" fails because it is a grandchild of top.
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, top.FindChild(c.name, c.recursive)) << c.name << (c.recursive ? " recursive" : "");
    // Children are removed innermost first, before the stack objects are destroyed in reverse
    // order.
    box.RemoveChild(&inner);
    top.RemoveChild(&box);
    top.RemoveChild(&ok);
}

// Names come from templates and folder listings as bytes: ones that are not UTF-8 are found
// as they are written, their ASCII letters in either case. The toolkit's unchecked reading of an overlong form
// wrote past its buffer, so the cases run in a child process of their own.
TEST_F(ViewBase, FindChildTakesNamesThatAreNotUtf8)
{
    std::string const overlong = "\xF0\x80\x80\x81"; // U+0001 in four bytes
    std::string folderName;
    for (int i = 0; i < 63; ++i)
        folderName += overlong; // 252 bytes, as a long folder name
    struct Case
    {
        char const* what;
        std::string name;
        std::string asked;
    } const cases[] = {
        {"four overlong forms", overlong + overlong + overlong + overlong, overlong + overlong + overlong + overlong},
        {"a 252-byte name of overlong forms", folderName, folderName},
        {"a surrogate half", "a\xED\xA0\x80z", "A\xED\xA0\x80Z"},
        {"Latin-1, its ASCII letters asked in the other case", "CAF\xC9", "caf\xC9"},
        {"UTF-8, its ASCII letters asked in the other case", "CAF\xC3\x89", "caf\xC3\x89"},
    };
    // The style is saved so it can be restored after the loop; under gtest's "threadsafe" style
    // each EXPECT_EXIT re-runs the test binary, so every child process starts from a fresh state.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (Case const& c : cases) {
        // A case passes only if the child exits with code 0, which needs both the recursive lookup
        // from top and the direct lookup from box to return the named view; std::_Exit skips
        // destructors, so teardown in the child cannot change the result.
        EXPECT_EXIT(
            {
                XQView top;
                ProbeView box("box");
                ProbeView named(c.name.c_str());
                top.AddChild(&box);
                box.AddChild(&named);
                bool const found = top.FindChild(c.asked.c_str(), true) == &named &&
                                   box.FindChild(c.asked.c_str(), false) == &named;
                std::_Exit(found ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
    // Restores the saved style so later death tests run as configured.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(ViewBase, GeometryUsesAbsoluteSizesAndKeepsTheTopLeft)
{
    // Width is |10 - 30| = 20 and height |20 - 40| = 20, laid out from the given left and top,
    // which gives the frame 30,40,50,60.
    XQView view(XRect{30, 40, 10, 20}); // inverted: starts at left, top
    EXPECT_EQ((XRect{30, 40, 50, 60}), view.GetFrame());
    EXPECT_EQ((XRect{0, 0, 20, 20}), view.GetBounds());

    // Sizes are taken as absolute values: 15 by 25 from the kept top-left gives right 45 and
    // bottom 65.
    view.ResizeTo(XPoint{-15, 25});
    EXPECT_EQ((XRect{30, 40, 45, 65}), view.GetFrame());
    // 15 + 5 = 20 wide and 25 - 5 = 20 high, which returns the frame to 30,40,50,60.
    view.ResizeBy(5, -5);
    EXPECT_EQ((XRect{30, 40, 50, 60}), view.GetFrame());
    view.MoveViewBy(XPoint{-10, 10});
    EXPECT_EQ((XRect{20, 50, 40, 70}), view.GetFrame());

    // The frame origin is now (20, 50), so (1, 2) becomes (21, 52) in the parent, and
    // ConvertFromParent subtracts it again.
    XPoint point{1, 2};
    view.ConvertToParent(&point);
    EXPECT_EQ((XPoint{21, 52}), point);
    view.ConvertFromParent(&point);
    EXPECT_EQ((XPoint{1, 2}), point);
}

// Frames come from descriptions and window files: coordinates far out of range are held
// to a limit instead of overflowing when the toolkit adds a position and a size.
TEST_F(ViewBase, GeometryOutOfRangeIsHeldWithinTheCoordinateLimit)
{
    // 2^24 = 16777216, the bound that both positions and sizes are held to in the cases below.
    constexpr int32_t kLimit = 1 << 24;
    constexpr int32_t kBig = 1111111111;
    struct Case
    {
        char const* what;
        std::function<void(XQView&)> act;
        XRect expected;
    };
    // Positions and sizes are each held within ±kLimit. For example, kBig as left and top becomes
    // kLimit, and the huge width and height also become kLimit, so right and bottom end at 2 *
    // kLimit. A move keeps the 10 by 10 size.
    Case const cases[] = {
        {"a frame given as position and size", [](XQView& v) { v.SetFrame(XRect{kBig, kBig, -2072745074, 0}); },
         XRect{kLimit, kLimit, 2 * kLimit, 2 * kLimit}},
        {"the widest frame there is", [](XQView& v) { v.SetFrame(XRect{INT32_MIN, 0, INT32_MAX, 10}); },
         XRect{-kLimit, 0, 0, 10}},
        {"a move far off", [](XQView& v) { v.MoveViewTo(XPoint{INT32_MIN, kBig}); },
         XRect{-kLimit, kLimit, -kLimit + 10, kLimit + 10}},
        {"a move by a huge step", [](XQView& v) { v.MoveViewBy(XPoint{INT32_MAX, INT32_MAX}); },
         XRect{kLimit, kLimit, kLimit + 10, kLimit + 10}},
        {"a size of the most negative number", [](XQView& v) { v.ResizeTo(XPoint{INT32_MIN, 5}); },
         XRect{0, 0, kLimit, 5}},
        {"a resize by a huge step", [](XQView& v) { v.ResizeBy(INT32_MAX, INT32_MIN); },
         XRect{0, 0, kLimit, kLimit}},
    };
    // Each case starts from a fresh 10 by 10 view at the origin, and SCOPED_TRACE names the case
    // in any failure.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XQView view(XRect{0, 0, 10, 10});
        c.act(view);
        EXPECT_EQ(c.expected, view.GetFrame());
    }
}

TEST_F(ViewBase, VisibleBoundsAreClippedByEveryAncestor)
{
    XQView outer(XRect{0, 0, 100, 100});
    XQView middle(XRect{50, 50, 200, 200});
    XQView inner(XRect{-10, 20, 90, 60});
    // Middle shows only 0..50 of itself inside outer. In inner's coordinates that is x 10..60 and
    // y -20..30, and clipping to inner's own 100 by 40 bounds gives 10,0,60,30.
    outer.AddChild(&middle);
    middle.AddChild(&inner);
    // middle shows 50 x 50 of itself; inner sits at (-10, 20) inside it.
    EXPECT_EQ((XRect{10, 0, 60, 30}), inner.GetVisBounds());
    middle.RemoveChild(&inner);
    outer.RemoveChild(&middle);
}

// ---- Visibility and the show parameter --------------------------------------------------------

TEST_F(ViewBase, ShowParameterShowsTheViewExactlyForItsValuesTruncated)
{
    XParamInfo info = showRange();
    FloatParam param(&info);
    ProbeView view;
    // The view is shown exactly when the parameter value, truncated, equals 2.
    view.SetShowParam(&param, 2);
    EXPECT_FALSE(view.isVisible()); // value 0 is not among the show values

    struct Step
    {
        double value;
        bool visible;
    } const steps[] = {{2.9, true}, {3.0, false}, {2.0, true}, {-2.5, false}};
    // Each of 2.9, 3.0, 2.0 and -2.5 is truncated and compared with 2, so -2.5 becomes -2 and
    // hides the view.
    for (Step const& step : steps) {
        param.SetValue(step.value, true);
        EXPECT_EQ(step.visible, view.isVisible()) << step.value;
    }
    view.SetShowParam(&param, 0);
    param.SetValue(-0.5, true); // toward zero, not down to -1
    EXPECT_TRUE(view.isVisible());

    param.SetValue(2.0, true);
    // Snapshot of the Show count, used to prove the next change calls Show no more.
    int const shows = view.shows;
    param.SetValue(2.5, true); // still a member and already shown: nothing to do
    EXPECT_EQ(shows, view.shows);
}

TEST_F(ViewBase, ShowParameterThatGoesAwayIsForgotten)
{
    ProbeView view;
    {
        XParamInfo info = showRange();
        FloatParam param(&info);
        // The parameter is destroyed at the end of this block, and the view then reports no show
        // parameter.
        view.SetShowParam(&param, 0);
        EXPECT_EQ(&param, view.GetShowParam());
    }
    EXPECT_EQ(nullptr, view.GetShowParam());
}

TEST_F(ViewBase, InitialiseWatchesADescribedShowParameterOnce)
{
    XParamInfo info = showRange();
    FloatParam param(&info);
    param.SetValue(4.0, false);
    ProbeView view;
    view.SetShowParam(&param, 4);
    // A second Initialize must not register the view again; since the value 4 equals the show
    // value, the view ends up visible.
    view.Initialize();
    view.Initialize();
    EXPECT_EQ(1, param.CountWatchers());
    EXPECT_TRUE(view.isVisible());
}

TEST_F(ViewBase, HideCountReportsOnlyCrossingsOfZero)
{
    XQView view;
    struct Step
    {
        bool show;
        bool crossed;
    } const steps[] = {{true, true}, {true, false}, {false, true}, {false, false}, {true, false}, {true, true}};
    // Shows do not pile up below the crossing point: the second show reports nothing and one hide
    // crosses back. Two hides need two shows before the next crossing is reported.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i)
        EXPECT_EQ(steps[i].crossed, view.AdjustHideCount(steps[i].show)) << "step " << i;
}

// ---- A view that goes away --------------------------------------------------------------------

TEST_F(ViewBase, DestroyedViewNoLongerWatchesItsShowParameter)
{
    XParamInfo info = showRange();
    FloatParam param(&info);
    auto view = std::make_unique<ProbeView>();
    view->SetShowParam(&param, 1);
    // Raw pointer kept only as a key for HasWatcher after destruction; it is never dereferenced.
    XQView* gone = view.get();
    EXPECT_TRUE(param.HasWatcher(gone, 0));
    view.reset();
    EXPECT_FALSE(param.HasWatcher(gone, 0));
    EXPECT_EQ(0, param.CountWatchers());
    param.SetValue(1.0, true); // would reach the destroyed view
}

TEST_F(ViewBase, DestroyedViewIsNoLongerAnyViewsFocusOrSwipeChild)
{
    XQView window;
    window.Initialize();
    auto child = std::make_unique<ProbeView>();
    window.AddChild(child.get());
    // Made swipeable first, because SetSwipeChild refuses views that are not swipeable.
    child->SetSwipeable(true);
    child->MakeFocus(true);
    window.SetSwipeChild(child.get());
    ASSERT_EQ(child.get(), window.GetFocusChild());
    ASSERT_EQ(child.get(), window.GetSwipeChild());

    child.reset();
    EXPECT_EQ(nullptr, window.GetFocusChild());
    EXPECT_EQ(nullptr, window.GetSwipeChild());
    // With no focus child and no hot key for 'a', the key is not handled.
    EXPECT_FALSE(window.HandleKeyDown('a', KeyModifier{}));
}

TEST_F(ViewBase, DestroyedParentLeavesItsChildrenWithoutAParent)
{
    ProbeView child;
    {
        XQView parent;
        parent.AddChild(&child);
    }
    // The parent's destruction detached the child: no parent, no toolkit parent, and the
    // application as next handler.
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(nullptr, child.getParentComponent());
    EXPECT_EQ(&TestApp(), child.GetNextHandler());
    // The base passes presses up to the parent, so with no parent the press goes unhandled, and
    // with no ancestor menu the context menu does not open.
    EXPECT_FALSE(child.XQView::MouseDown(XPoint{1, 1}, kXMouseLeft));
    EXPECT_FALSE(child.TrackContextMenu(XPoint{1, 1}));
}

// ---- Repainting and drawing -------------------------------------------------------------------

TEST_F(ViewBase, InvalidateRepaintsOnlyAVisibleViewAnAreaOnTheApplicationThread)
{
    XQView view(XRect{0, 0, 100, 50});
    RepaintRecorder* repaints = recordRepaints(view);

    struct Case
    {
        char const* what;
        XRect rect;
        bool visible;
        size_t repaints;
    } const cases[] = {
        {"area", XRect{10, 5, 30, 25}, true, 1},
        {"empty", XRect{10, 5, 10, 25}, true, 0},
        {"inverted", XRect{30, 25, 10, 5}, true, 0},
        {"hidden view", XRect{10, 5, 30, 25}, false, 0},
    };
    // Each case shows or hides the view before invalidating. A zero-width rect and an inverted
    // rect both give no repaint, which shows the rect is not normalised first.
    for (Case const& c : cases) {
        c.visible ? view.Show() : view.Hide();
        repaints->areas.clear();
        view.Invalidate(c.rect);
        EXPECT_EQ(c.repaints, repaints->areas.size()) << c.what;
    }
    view.Show();
    repaints->areas.clear();
    view.Invalidate(XRect{10, 5, 30, 25});
    ASSERT_EQ(1u, repaints->areas.size());
    // Corner coordinates become the toolkit's x, y, width, height: 10,5,30,25 becomes (10, 5, 20,
    // 20).
    EXPECT_EQ(juce::Rectangle<int>(10, 5, 20, 20), repaints->areas[0]);

    repaints->areas.clear();
    view.Invalidate(XCustomRegion(XRect{0, 0, 5, 5}));
    EXPECT_EQ(1u, repaints->areas.size());

    repaints->areas.clear();
    // A call from another thread does not repaint directly; the next test covers the message
    // route.
    std::thread([&] { view.Invalidate(XRect{0, 0, 10, 10}); }).join();
    EXPECT_TRUE(repaints->areas.empty());
}

TEST_F(ViewBase, InvalidateMessageFromAnotherThreadRepaintsOnTheMainThread)
{
    XQView view(XRect{0, 0, 40, 30});
    view.Initialize();
    view.Show();
    RepaintRecorder* repaints = recordRepaints(view);
    // The message posted from another thread is only queued; the loop iteration on the main thread
    // delivers it and repaints the whole 40 by 30 bounds.
    std::thread([&] { view.PostMessage(kXMsgInvalidate); }).join();
    EXPECT_TRUE(repaints->areas.empty());
    TestApp().LoopIteration(false);
    ASSERT_EQ(1u, repaints->areas.size());
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 40, 30), repaints->areas[0]);
}

TEST_F(ViewBase, DrawErasesTheVisibleAreaWithTheViewsSettingsUnlessTransparent)
{
    XQView parent(XRect{0, 0, 50, 50});
    XQView view(XRect{20, 30, 80, 90});
    // The view starts at 20,30 in a 50 by 50 parent, so only 30 by 20 of it is visible, from its
    // own origin.
    parent.AddChild(&view);
    view.SetTemplateForeColor(XRGB{1, 2, 3, 255});
    view.SetTemplateBackColor(XRGB{10, 20, 30, 255});
    view.SetTextJustification(kXJustifyCenter);

    RecordingCanvas canvas;
    view.Draw(canvas);
    // Draw erases just the visible part with the back colour 10,20,30, logged as alpha then red,
    // green, blue in hex. It also leaves the fore colour, font and justification set on the
    // canvas.
    EXPECT_EQ(std::vector<std::string>{"EraseRect 0,0,30,20 #ff0a141e"}, canvas.calls);
    EXPECT_EQ((XRGB{1, 2, 3, 255}), canvas.GetForeColor());
    EXPECT_EQ(view.GetFont(), canvas.GetFont());
    EXPECT_EQ(kXJustifyCenter, canvas.GetJustification());

    RecordingCanvas untouched;
    // A transparent view is not opaque and draws nothing in the base.
    view.SetTransparent(true);
    EXPECT_FALSE(view.isOpaque());
    view.Draw(untouched);
    EXPECT_TRUE(untouched.calls.empty());
    parent.RemoveChild(&view);
}

TEST_F(ViewBase, FontIsNeverMissing)
{
    XQView view;
    XFont* fallback = view.GetFont();
    ASSERT_NE(nullptr, fallback);
    // A temporary view returns the same pointer, so the default font is shared rather than made
    // per view.
    EXPECT_EQ(fallback, XQView().GetFont()); // one default for every view
}

// ---- Input defaults ---------------------------------------------------------------------------

TEST_F(ViewBase, MousePressesPassUpInTheParentsCoordinates)
{
    ProbeView parent;
    XQView child(XRect{10, 20, 60, 70});
    parent.AddChild(&child);
    // The child sits at (10, 20), so its press at (5, 6) reaches the parent as (15, 26); the
    // parent's base also declines it, so the result is false.
    EXPECT_FALSE(child.MouseDown(XPoint{5, 6}, kXMouseLeft));
    ASSERT_EQ(1u, parent.presses.size());
    EXPECT_EQ((XPoint{15, 26}), parent.presses[0].point);
    EXPECT_EQ(kXMouseLeft, parent.presses[0].button);
    // The base does not handle the wheel.
    EXPECT_FALSE(child.WheelDelta(XPoint{1, 1}, 0));
    parent.RemoveChild(&child);
}

TEST_F(ViewBase, RightClickOpensTheNearestAncestorsMenuAtTheScreenPoint)
{
    struct Opened
    {
        XQMenu* menu;
        XPoint at;
        IViewContainer* owner;
    };
    // Static so the captureless lambda stored in the hook can reach it.
    static std::vector<Opened> opened;
    opened.clear();
    GetGuiHooks().openMenu = [](XQMenu* menu, XPoint const& at, IViewContainer* owner, XMessage*, XFont*) {
        opened.push_back({menu, at, owner});
    };
    auto* menu = reinterpret_cast<XQMenu*>(0x1234); // only passed through
    XQView window(XRect{100, 200, 300, 400});
    XQView parent(XRect{10, 10, 150, 150});
    XQView child(XRect{20, 30, 60, 70});
    window.AddChild(&parent);
    parent.AddChild(&child);

    // With no menu on any ancestor, a right press is not handled.
    EXPECT_FALSE(child.MouseDown(XPoint{1, 2}, kXMouseRight));
    parent.SetContextMenu(menu);
    // The child has no menu, so the nearest ancestor's menu opens at the screen point, which adds
    // up the origins of window, parent and child. The parent is passed as owner.
    EXPECT_TRUE(child.MouseDown(XPoint{1, 2}, kXMouseRight));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(menu, opened[0].menu);
    EXPECT_EQ((XPoint{100 + 10 + 20 + 1, 200 + 10 + 30 + 2}), opened[0].at);
    EXPECT_EQ(static_cast<IViewContainer*>(&parent), opened[0].owner);
    parent.RemoveChild(&child);
    window.RemoveChild(&parent);
}

namespace {

class CountingCommand : public XCommand
{
public:
    void Execute(XMessage*) override { ++runs; }
    XString GetTitle() override { return XString("Counting"); }
    // Always allowed, so the hot key's command can run once posted.
    bool CanDo(XMessage*) override { return true; }
    int runs = 0;
};

} // namespace

TEST_F(ViewBase, KeysGoToTheFocusChildThenTheViewThenTheHotKeys)
{
    ProbeView window("window");
    ProbeView field("field");
    window.AddChild(&field);
    window.SetFocusChild(&field);
    CountingCommand command;
    command.Register(XString("viewkeystest"), XString("Test"), XString("Ctrl+t"));
    KeyModifier const control{KeyModifier::kControlMask};

    // Ctrl+W is consumed in either case before the focus child or the window sees it, which is why
    // both key logs stay empty.
    EXPECT_TRUE(window.HandleKeyDown('w', control)); // swallowed
    EXPECT_TRUE(window.HandleKeyDown('W', control));
    EXPECT_TRUE(field.keys.empty());
    EXPECT_TRUE(window.keys.empty());

    field.handlesKeys = true;
    // The focus child consumes the key, so the window's own KeyDown is never called.
    EXPECT_TRUE(window.HandleKeyDown('a', KeyModifier{}));
    EXPECT_EQ(std::vector<unsigned char>{'a'}, field.keys);
    EXPECT_TRUE(window.keys.empty());

    field.handlesKeys = false;
    // Declined by the field and then the window, Ctrl+t reaches the hot keys, which post the
    // command rather than run it. The command runs only in the next loop iteration.
    EXPECT_TRUE(window.HandleKeyDown('t', control)); // the hot key's command is posted
    EXPECT_EQ(2u, field.keys.size());
    EXPECT_EQ(1u, window.keys.size());
    EXPECT_EQ(0, command.runs);
    TestApp().LoopIteration(false);
    EXPECT_EQ(1, command.runs);
    // No hot key is registered for Ctrl+u, so nothing handles it.
    EXPECT_FALSE(window.HandleKeyDown('u', control));
    window.RemoveChild(&field);
}

TEST_F(ViewBase, FocusMovesTheTopLevelFocusChildAndSignals)
{
    struct Listener : XTrackable
    {
        void Focus(XQView* view, bool focus) { events.push_back({view, focus}); }
        std::vector<std::pair<XQView*, bool>> events;
    } listener;
    ProbeView window;
    ProbeView a;
    ProbeView b;
    window.AddChild(&a);
    window.AddChild(&b);
    // Only a's signal is watched, so the events list follows a alone.
    a.FocusSignal().connect(&listener, &Listener::Focus);

    a.MakeFocus(true);
    // Focus passing to b deactivates a, so a's activations read true then false, and a's signal
    // reports the loss.
    b.MakeFocus(true);
    EXPECT_EQ(&b, window.GetFocusChild());
    EXPECT_EQ((std::vector<bool>{true, false}), a.activations);
    a.MakeFocus(false); // not the focus child: nothing moves
    EXPECT_EQ(&b, window.GetFocusChild());
    // Releasing the current focus child clears the window's focus child.
    b.MakeFocus(false);
    EXPECT_EQ(nullptr, window.GetFocusChild());
    EXPECT_EQ((std::vector<std::pair<XQView*, bool>>{{&a, true}, {&a, false}}), listener.events);
    window.RemoveChild(&a);
    window.RemoveChild(&b);
}

namespace {

// A view that takes keys, as a control does: Tab stops at it while it is enabled.
class KeyTaker : public ProbeView
{
public:
    KeyTaker(char const* name, XRect const& frame) : ProbeView(name)
    {
        SetFrame(frame);
        // The toolkit flag that makes the view a Tab stop.
        setWantsKeyboardFocus(true);
    }
    bool IsEnabled() const override { return enabled; }
    bool enabled = true;
};

} // namespace

TEST_F(ViewBase, TabAndShiftTabGoRoundTheViewsThatTakeKeysInTheOrderTheyWereAdded)
{
    ProbeView window("window");
    window.SetFrame(XRect(0, 0, 300, 200));
    KeyTaker first("first", XRect(10, 10, 60, 30));
    ProbeView group("group"); // a plain view takes no keys, but what it holds may
    group.SetFrame(XRect(0, 40, 300, 100));
    KeyTaker inner("inner", XRect(10, 10, 60, 30));
    KeyTaker off("off", XRect(70, 10, 120, 30));
    KeyTaker hidden("hidden", XRect(130, 10, 180, 30));
    KeyTaker last("last", XRect(10, 150, 60, 170));
    window.AddChild(&first);
    window.AddChild(&group);
    group.AddChild(&inner);
    group.AddChild(&off);
    group.AddChild(&hidden);
    window.AddChild(&last);
    off.enabled = false;
    hidden.Hide();
    KeyModifier const none;
    KeyModifier const shift{KeyModifier::kShiftMask};

    std::vector<XQView*> visited;
    // Tab walks the key-taking views depth first in the order they were added, going into group.
    // It skips the disabled and the hidden one and wraps from last back to first.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(window.HandleKeyDown(kXKeyTab, none));
        visited.push_back(window.GetFocusChild());
    }
    EXPECT_EQ((std::vector<XQView*>{&first, &inner, &last, &first}), visited) << "disabled and hidden views are passed by";
    visited.clear();
    for (int i = 0; i < 3; ++i) {
        // From first, Shift-Tab wraps back to last and then walks the order in reverse.
        window.HandleKeyDown(kXKeyTab, shift);
        visited.push_back(window.GetFocusChild());
    }
    EXPECT_EQ((std::vector<XQView*>{&last, &inner, &first}), visited);
    // A focus child that takes Tab itself keeps it; one that does not passes it on.
    first.handlesKeys = true;
    window.HandleKeyDown(kXKeyTab, none);
    EXPECT_EQ(&first, window.GetFocusChild());
    // Tab from inside a view (a text field's edit asks so) goes on from there.
    first.handlesKeys = false;
    inner.MakeFocus(true);
    // With false, Tab moves forward from inner to the next stop.
    inner.TabFocus(false);
    EXPECT_EQ(&last, window.GetFocusChild());

    window.RemoveChild(&first);
    window.RemoveChild(&group);
    window.RemoveChild(&last);
    group.RemoveChild(&inner);
    group.RemoveChild(&off);
    group.RemoveChild(&hidden);
}

TEST_F(ViewBase, TheViewWithTheFocusShowsTheStylesFocusMark)
{
    XStyle style;
    // The global style is a local here, so it is set back to null at the end.
    XStyle::SetGlobalStyle(&style);
    ProbeView window("window");
    window.SetFrame(XRect(0, 0, 120, 60));
    window.SetTemplateBackColor(XRGB(255, 255, 255));
    KeyTaker a("a", XRect(10, 10, 50, 40));
    KeyTaker b("b", XRect(60, 10, 100, 40));
    for (KeyTaker* v : {&a, &b}) {
        v->SetTemplateBackColor(XRGB(255, 255, 255));
        window.AddChild(v);
    }
    juce::Colour const mark = toJUCEColour(style.GetFocusColor());

    auto shot = [&] { return window.createComponentSnapshot(window.getLocalBounds()); };
    EXPECT_NE(mark, shot().getPixelAt(13, 13)) << "no focus, no mark";
    a.MakeFocus(true);
    juce::Image image = shot();
    // Point 13,13 is a's origin 10,10 plus three.
    EXPECT_EQ(mark, image.getPixelAt(13, 13)) << "a dotted frame three pixels inside the view";
    EXPECT_NE(mark, image.getPixelAt(14, 13)) << "every other pixel";
    EXPECT_EQ(mark, image.getPixelAt(46, 35));
    EXPECT_NE(mark, image.getPixelAt(63, 13));
    b.MakeFocus(true);
    image = shot();
    EXPECT_NE(mark, image.getPixelAt(13, 13)) << "the mark moves with the focus";
    // b starts at 60, so its mark begins at 63,13.
    EXPECT_EQ(mark, image.getPixelAt(63, 13));
    b.enabled = false;
    EXPECT_NE(mark, shot().getPixelAt(63, 13)) << "a disabled view shows none";

    window.RemoveChild(&a);
    window.RemoveChild(&b);
    XStyle::SetGlobalStyle(nullptr);
}

// ---- Messages, timers, label, tooltips, cursors -----------------------------------------------

TEST_F(ViewBase, CloseRequestHidesTheView)
{
    XQView view;
    XMessage close(kXMsgCloseRequested);
    // A close request hides the view rather than destroying it.
    view.ReceiveMessage(&close);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(ViewBase, TimersRunOnlyOnceTheViewIsOnTheLooper)
{
    XManualClock clock(5000000000);
    XScopedClock useClock(&clock);
    ProbeView view;
    // Added before the view has a looper, so the timer never fires.
    view.AddTimer(7, 34, false); // no looper yet: nothing
    view.Initialize();
    view.AddTimer(8, 34, true);
    clock.AdvanceMilliseconds(100);
    // With the clock moved 100 ms on, one loop iteration yields a single recorded pulse from timer
    // 8.
    TestApp().LoopIteration(false);
    EXPECT_EQ(std::vector<int>{8}, view.pulses);
}

TEST_F(ViewBase, LabelIsTranslatedAndTakesTheNumber)
{
    ProbeView view;
    view.SetLabel("Track %1 of %2", 3);
    // Only %1 is filled in; %2 stays as written.
    EXPECT_STREQ("Track 3 of %2", view.GetLabel().CStr());
}

TEST_F(ViewBase, TooltipShowsOnlyWhileTooltipsAreAllowed)
{
    XQView view;
    view.SetTooltip(XString("Clock source"));
    // The tooltip text is stored but reported empty until tooltips are enabled.
    EXPECT_TRUE(view.getTooltip().isEmpty());
    XQView::EnableTooltips();
    EXPECT_EQ(juce::String("Clock source"), view.getTooltip());
    // Turned back off so the shared setting does not carry into other tests.
    XQView::DisableTooltips();
}

TEST_F(ViewBase, CursorFollowsHiddenBusyAndPartState)
{
    // Gives the cursor lookup a fixed mouse position.
    SetMousePositionQuery([] { return XPoint{5, 5}; });
    ProbeView view(nullptr);
    struct Case
    {
        int32_t part;
        juce::MouseCursor::StandardCursorType expected;
    } const cases[] = {
        {0, juce::MouseCursor::NormalCursor},          {1, juce::MouseCursor::IBeamCursor},
        {7, juce::MouseCursor::LeftRightResizeCursor}, {28, juce::MouseCursor::PointingHandCursor},
        {99, juce::MouseCursor::NormalCursor},
    };
    for (Case const& c : cases) {
        view.partCursor = c.part;
        // Each listed part number maps to its cursor; 99 is not mapped and falls back to the
        // normal cursor.
        EXPECT_TRUE(view.getMouseCursor() == juce::MouseCursor(c.expected)) << "part " << c.part;
    }
    XCursor::s_IsBusyCursorVisible = true;
    // While the busy cursor is showing it replaces the part cursor.
    EXPECT_TRUE(view.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::WaitCursor));
    XHideCursor();
    // A hidden cursor replaces even the busy one.
    EXPECT_TRUE(view.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor));
    SetMousePositionQuery({});
}

TEST_F(ViewBase, PropertiesEditorGetsTheFourFrameAttributes)
{
    static std::vector<std::string> rows;
    rows.clear();
    GetGuiHooks().propertiesPublishAttribute = [](XViewPropertiesDialog*, int type, char const* group,
                                                  char const* key, char const* label) {
        rows.push_back(std::to_string(type) + " " + group + " " + key + " " + label);
    };
    XQView view;
    // With no dialog, no rows are published.
    view.PopulateUIProperties(nullptr);
    EXPECT_TRUE(rows.empty());
    // The view's address stands in as the dialog pointer, which is only passed through to the
    // hook; the base publishes four frame rows of type 0 in group "frame".
    view.PopulateUIProperties(reinterpret_cast<XViewPropertiesDialog*>(&view));
    EXPECT_EQ((std::vector<std::string>{"0 frame x X-Pos", "0 frame y Y-Pos", "0 frame w Width", "0 frame h Height"}),
              rows);
}
