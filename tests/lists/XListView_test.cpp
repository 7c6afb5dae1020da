// The list view as a user drives it: presses, keys, the selection it reports, the rows it
// removes, scrolling, and what a description builds.

#include "ListTestSupport.h"

#include "foundation/ObjectArray.h"
#include "gui/views/XFont.h"
#include "gui/controls/XScaler.h"

namespace {

// Flags for the list constructor; the cases name 1 multiple selection and 0 single selection.
constexpr uint32_t kMulti = 1;
constexpr uint32_t kSingle = 0;

class ListViewTest : public ListInWindowTest
{
protected:
    // A list of two columns in the window, holding rows named by the texts.
    XListView& MakeList(uint32_t flags, std::vector<std::string> const& names, XRect frame = XRect(10, 10, 310, 230))
    {
        // Same 300 by 220 frame as in the sorting tests; the scroll-bar test depends on its size.
        m_List = std::make_unique<XListView>(frame, "list", flags);
        m_Window->AddChild(m_List.get());
        m_List->InsertColumn("Name", 100, kXJustifyLeft, -1, -1);
        m_List->InsertColumn("Size", 80, kXJustifyRight, -1, -1);
        for (std::string const& name : names)
            m_List->InsertRow(m_Rows.Make({name, std::to_string(name.size())}), true);
        // The list's messages go to m_Catcher, and Sent reads them from there.
        m_List->SetTarget(&m_Catcher, nullptr);
        return *m_List;
    }
    XListContainer& Area() { return *m_List->GetContainer(); }
    int32_t Pitch() { return Area().GetPitch(); }
    // A click in the first column of the row position (content coordinates).
    void Press(int32_t position)
    {
        // The press lands 2 px below the row's top. The y is offset by the scroll position so the
        // same row is hit after the area has scrolled.
        XPoint const at(5, position * Pitch() + 2 + Area().GetScrollPosition().y);
        Area().MouseDown(at, kXMouseLeft);
        Area().MouseUp(at, kXMouseLeft);
    }
    bool Key(unsigned char key, bool shift = false)
    {
        KeyModifier modifiers;
        modifiers.bits = shift ? 3u : 0u;
        return m_List->KeyDown(key, modifiers);
    }
    // The codes of the messages the list sent, delivered.
    std::vector<unsigned int> Sent()
    {
        // Turn delivers the queued messages first; the catcher is then emptied, so each call
        // returns only what was sent since the last one.
        Turn();
        std::vector<unsigned int> codes;
        for (XMessage const& m : m_Catcher.messages)
            codes.push_back(m.GetCode());
        m_Catcher.messages.clear();
        return codes;
    }

    RowStore m_Rows;
    MessageCatcher m_Catcher;
};

std::vector<std::string> const kFive{"a", "b", "c", "d", "e"};

} // namespace

TEST_F(ListViewTest, PressesSelectAsTheSelectionModeSays)
{
    struct Case
    {
        char const* what;
        uint32_t flags;
        bool keep, toggle;
        juce::ModifierKeys::Flags held;
        std::vector<int32_t> before;
        int32_t pressed;
        std::vector<int32_t> after;
    };
    auto const none = juce::ModifierKeys::noModifiers;
    auto const shift = juce::ModifierKeys::shiftModifier;
    auto const ctrl = juce::ModifierKeys::ctrlModifier;
    // A Shift press with nothing selected selects from the pressed row to the last, 2..4. Control
    // on a selected row drops it, even the one given. A press below the five rows clears the
    // selection unless keep is set.
    Case const cases[] = {
        {"single: another row", kSingle, false, false, none, {0}, 1, {1}},
        {"single: the selected row", kSingle, false, false, none, {1}, 1, {}},
        {"single, keep: the selected row", kSingle, true, false, none, {1}, 1, {1}},
        {"multi, shift, nothing selected", kMulti, false, false, shift, {}, 2, {2, 3, 4}},
        {"multi, shift from a selection", kMulti, false, false, shift, {1}, 3, {1, 2, 3}},
        {"multi, control on a selected row", kMulti, false, false, ctrl, {1, 3}, 3, {1}},
        {"multi, control on another row", kMulti, false, false, ctrl, {1}, 3, {1, 3}},
        {"multi: a selected row keeps the selection", kMulti, false, false, none, {1, 2}, 2, {1, 2}},
        {"multi: another row", kMulti, false, false, none, {1, 2}, 4, {4}},
        {"multi, toggle: another row", kMulti, false, true, none, {1}, 2, {1, 2}},
        {"multi, toggle: a selected row", kMulti, false, true, none, {1, 2}, 2, {1}},
        {"below the rows", kMulti, false, false, none, {1, 2}, 7, {}},
        {"single, keep: below the rows", kSingle, true, false, none, {1}, 7, {1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XListView& list = MakeList(c.flags, kFive);
        if (c.toggle) {
            XMessage desc;
            desc.AddString("style", "toggleselections");
            list.ParseDesc(desc);
        }
        list.SetKeepSelection(c.keep);
        // The starting selection goes straight through the area, and Sent drains its reports
        // before the press.
        for (int32_t p : c.before)
            Area().SelectRow(p, true, true);
        Sent();
        Hold(c.held);
        Press(c.pressed);
        // Modifiers are let go before the check, so the next case starts with none held.
        Hold(none);
        EXPECT_EQ(c.after, SelectedPositions(list));
        if (c.after.empty()) {
            EXPECT_EQ(-1, list.GetFirstSelected());
        }
    }
}

TEST_F(ListViewTest, APressBesideTheRowsReportsNothing)
{
    XListView& list = MakeList(kMulti, kFive);
    list.Select(1, true);
    Sent();
    // Position 7 is below the five rows: the selection is cleared, yet no message is expected.
    Press(7);
    EXPECT_TRUE(SelectedPositions(list).empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ListViewTest, KeysMoveTheSelection)
{
    struct Case
    {
        char const* what;
        std::vector<int32_t> before;
        std::vector<std::pair<unsigned char, bool>> keys; // key, shift
        std::vector<int32_t> after;
    };
    Case const cases[] = {
        {"up with nothing selected selects the first row", {}, {{kXKeyUp, false}}, {0}},
        {"down moves one row", {1}, {{kXKeyDown, false}, {kXKeyDown, false}}, {2}},
        {"down on the last row stays there", {4}, {{kXKeyDown, false}, {kXKeyDown, false}}, {4}},
        {"up on the first row stays there", {0}, {{kXKeyUp, false}, {kXKeyUp, false}}, {0}},
        {"shift extends from the anchor", {1}, {{kXKeyDown, false}, {kXKeyDown, true}, {kXKeyDown, true}}, {1, 2, 3}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XListView& list = MakeList(kMulti, kFive);
        for (int32_t p : c.before)
            list.Select(p, false);
        // With the anchor cleared, the first arrow key only anchors at the selected row, or
        // selects row 0 when none is selected. This is why most cases press twice. Example: from
        // {1}, Down anchors at 1, then Shift+Down twice gives {1, 2, 3}.
        Area().SetAnchorAndEnd(-1, -1);
        for (auto const& [key, shift] : c.keys)
            EXPECT_TRUE(Key(key, shift));
        EXPECT_EQ(c.after, SelectedPositions(list));
    }
}

TEST_F(ListViewTest, PageDownMovesByTheRowsThatFit)
{
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("row" + std::to_string(i));
    XListView& list = MakeList(kMulti, names);
    list.Select(0, true);
    Area().SetAnchorAndEnd(0, 0);
    Key(kXKeyPageDown);
    // A page is the number of whole rows that fit in the area's height, so from row 0 the
    // selection lands on row page.
    int32_t const page = Area().GetBounds().bottom / Pitch();
    ASSERT_GT(page, 1);
    EXPECT_EQ(std::vector<int32_t>{page}, SelectedPositions(list));
    // The moved-to row is scrolled into view.
    EXPECT_LE((page + 1) * Pitch(), -Area().GetScrollPosition().y + Area().Height() + 1);
}

TEST_F(ListViewTest, ReturnInvokesButLeavesTheKeyToOthers)
{
    XListView& list = MakeList(kMulti, kFive);
    // The list is given the message to send on Return, code 4242.
    list.SetInvokeMsg(new XMessage(4242));
    // Return is never taken, so it stays free for other handlers; the message goes out only when a
    // row is selected.
    EXPECT_FALSE(Key(kXKeyReturn));
    EXPECT_TRUE(Sent().empty()) << "nothing selected, nothing invoked";
    list.Select(2, true);
    Sent();
    EXPECT_FALSE(Key(kXKeyReturn));
    EXPECT_EQ(std::vector<unsigned int>{4242}, Sent());
}

TEST_F(ListViewTest, DeleteRemovesTheSelectedRowAfterRemovalsAndSorts)
{
    // The selection positions come from the rows' flags, so Delete takes the selected row
    // even after the rows moved under it.
    XListView& list = MakeList(kSingle, {"c", "a", "d", "b"});
    list.Select(0, true); // "c"
    list.RemoveRow(1, true); // "a" goes; "c" stays first
    list.Sort(0, false); // b c d: "c" is now at position 1
    EXPECT_EQ(1, list.GetFirstSelected());
    EXPECT_EQ(1, list.GetLastSelected());
    // Delete is taken, and the row carrying the selection flag, "c", is removed.
    EXPECT_TRUE(Key(kXKeyDelete));
    EXPECT_EQ((std::vector<std::string>{"b", "d"}), FirstFields(list));
    EXPECT_EQ(-1, list.GetFirstSelected());
}

TEST_F(ListViewTest, RemovingAnEarlierRowKeepsTheReportedSelectionOnTheSameRow)
{
    XListView& list = MakeList(kMulti, kFive);
    // The range call selects rows 2 and 3 at once.
    list.Select(2, 3, true); // c, d
    Sent();
    // Removing row 0 moves c and d up to 1 and 2, and the selection report sent afterwards carries
    // those new positions.
    list.RemoveRow(0, true);
    EXPECT_EQ(1, list.GetFirstSelected());
    EXPECT_EQ(2, list.GetLastSelected());
    Turn();
    ASSERT_FALSE(m_Catcher.messages.empty());
    XMessage const& report = m_Catcher.messages.back();
    EXPECT_EQ(kXMsgListSelectionChanged, report.GetCode());
    EXPECT_EQ(1, report.GetInt32("nFirstRow"));
    EXPECT_EQ(2, report.GetInt32("nLastRow"));
}

TEST_F(ListViewTest, DeleteWithNothingSelectedRemovesNothingButReports)
{
    XListView& list = MakeList(kMulti, kFive);
    Sent();
    // With nothing selected, Delete is still taken and sends one selection-changed report, though
    // no row goes.
    EXPECT_TRUE(Key(kXKeyDelete));
    EXPECT_EQ(kFive, FirstFields(list));
    EXPECT_EQ(std::vector<unsigned int>{kXMsgListSelectionChanged}, Sent());
    // With the Delete key turned off, the key is still taken but no row is removed, even with a
    // row selected.
    list.SetDeleteKey(false);
    list.Select(0, true);
    EXPECT_TRUE(Key(kXKeyDelete));
    EXPECT_EQ(kFive, FirstFields(list));
}

TEST_F(ListViewTest, RemoveSelectedRowsTakesEverySelectedRow)
{
    XListView& list = MakeList(kMulti, kFive);
    // Passing false keeps the earlier selection, so rows 1, 3 and 4 end up selected and b, d and e
    // are removed.
    list.Select(1, false);
    list.Select(3, 4, false);
    list.RemoveSelectedRows();
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), FirstFields(list));
    EXPECT_FALSE(list.GetRow(0)->IsSelected());
}

TEST_F(ListViewTest, SelectionCallsCoverRowsOnly)
{
    XListView& list = MakeList(kMulti, kFive);
    list.Select(1, 2, true);
    XListStringRow stranger;
    // Selecting a row that is not in the list clears the whole selection.
    list.Select(&stranger);
    EXPECT_TRUE(SelectedPositions(list).empty()) << "a row not in the list deselects all";
    list.Select(2, true);
    // Position -1 clears the selection and also resets the anchor and end to -1.
    list.Select(-1, true);
    EXPECT_TRUE(SelectedPositions(list).empty());
    EXPECT_EQ(-1, Area().GetAnchor());
    EXPECT_EQ(-1, Area().GetEnd());

    ObjectArray<XListRow> selected;
    list.Select(0, 1, true);
    EXPECT_EQ(kXNoErr, list.GetSelectedRows(&selected));
    EXPECT_EQ(2, selected.GetCount());
    // A null array is refused with an error status instead of kXNoErr.
    EXPECT_EQ(static_cast<XStatus>(0x80000002), list.GetSelectedRows(nullptr));
}

TEST_F(ListViewTest, SpacerRowsAreNeverSelected)
{
    XListView& list = MakeList(kMulti, {"a"});
    XPropertyRow spacer(nullptr, "ignored", true, 1);
    // The spacer goes in at position 1, between "a" and "c".
    list.InsertRow(&spacer, true);
    list.InsertRow(m_Rows.Make({"c"}), true);
    EXPECT_EQ("spacer", std::string(spacer.GetName().CStr()));
    // The range 0..2 skips the spacer, and neither select-all nor a press on it selects it either.
    list.Select(0, 2, true);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), SelectedPositions(list));
    Area().SelectAllRows(true);
    Press(1);
    EXPECT_FALSE(spacer.IsSelected());
}

TEST_F(ListViewTest, HighlightMarksRowsApartFromTheSelection)
{
    XListView& list = MakeList(kMulti, kFive);
    list.Highlight(1, 3, false, true);
    // The second call's true drops row 1 from the first call's range 1..3, and its end 9 is cut to
    // the last row, 4; highlighting leaves the selection empty.
    list.Highlight(2, 9, true, true);
    std::vector<int32_t> lit;
    for (int32_t p = 0; p < 5; ++p)
        if (list.GetRow(p)->IsHighlighted())
            lit.push_back(p);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), lit);
    EXPECT_TRUE(SelectedPositions(list).empty());
}

TEST_F(ListViewTest, DoubleClickSelectsAndReportsTheRowAndColumn)
{
    XListView& list = MakeList(kMulti, kFive);
    std::vector<std::pair<XListRow*, int32_t>> signalled;
    // Collects each row and column the double-click signal carries.
    struct Slot : sigslot::has_slots<>
    {
        std::vector<std::pair<XListRow*, int32_t>>* out;
        void on(XListRow* row, int32_t column) { out->emplace_back(row, column); }
    } slot;
    slot.out = &signalled;
    list.RowDoubleClickSignal.connect(&slot, &Slot::on);
    XListColumn* size = Area().GetColumn(1);
    Sent();

    // The global flag makes these presses count as double clicks. They go straight to the Size
    // column, in its own coordinates; the second lands below the rows and must send nothing.
    gIsDoubleClick = true;
    size->MouseDown(XPoint(5, 3 * Pitch() + 2), kXMouseLeft);
    size->MouseDown(XPoint(5, 9 * Pitch() + 2), kXMouseLeft); // below the rows
    gIsDoubleClick = false;

    EXPECT_EQ(std::vector<int32_t>{3}, SelectedPositions(list));
    Turn();
    std::vector<XMessage> clicks;
    for (XMessage const& m : m_Catcher.messages)
        if (m.GetCode() == kXMsgListDoubleClick)
            clicks.push_back(m);
    ASSERT_EQ(1u, clicks.size());
    // Exactly one double-click message, with the row at position 3 and the column index 1; the
    // signal fires once, with the same row.
    EXPECT_EQ(3, clicks[0].GetInt32("rowIndex"));
    EXPECT_EQ(1, clicks[0].GetInt32("column"));
    ASSERT_EQ(1u, signalled.size());
    EXPECT_EQ(list.GetRow(3), signalled[0].first);
}

TEST_F(ListViewTest, ADragStartsOnlyAfterThreePixels)
{
    XListView& list = MakeList(kMulti, kFive);
    list.SetAllowDrag(true); // no drag container here, so no drag can really begin
    XPoint const at(5, Pitch() + 2);
    Area().MouseDown(at, kXMouseLeft);
    // A move of 2 px on each axis stays under the three-pixel threshold.
    Area().MouseMove(XPoint(at.x + 2, at.y + 2), kXMouseLeft);
    EXPECT_FALSE(Area().IsDragging());
    // Three pixels on one axis are enough to start dragging.
    Area().MouseMove(XPoint(at.x, at.y + 3), kXMouseLeft);
    EXPECT_TRUE(Area().IsDragging());
    Area().MouseUp(at, kXMouseLeft);
    EXPECT_FALSE(Area().IsDragging());
    // Releasing ends the drag. DragSelection then returns false, and the drag is described as
    // "XListView".
    EXPECT_FALSE(list.DragSelection(XPoint(5, list.GetHeaderHeight() + 2)));
    EXPECT_STREQ("XListView", list.GetDragDescription());
}

TEST_F(ListViewTest, ScrollingStaysWithinTheRows)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("row" + std::to_string(i));
    XListView& list = MakeList(kMulti, names);
    // The total height of all 200 rows, the upper bound for every scroll offset below.
    int32_t const total = Area().GetTotalHeight();

    // Showing the last row scrolls to the end, so the offset equals the total less the visible
    // span, Height() + 1.
    list.MakeVisible(199, true);
    EXPECT_EQ(total - (Area().Height() + 1), -Area().GetScrollPosition().y);

    // A huge value is cut to the total less the visible height, and a further step down moves
    // nothing.
    Area().SetScrollValue(1e9);
    EXPECT_EQ(total - Area().GetVisibleHeight(), Area().GetScrollLeftTop());
    Area().StepScroll(false);
    EXPECT_EQ(total - Area().GetVisibleHeight(), Area().GetScrollLeftTop()) << "no step past the end";

    Area().SetScrollValue(5);
    // From 5, a step up would pass the top, so it stops at 0; a step down from 0 moves by one
    // pitch.
    Area().StepScroll(true);
    EXPECT_EQ(0, Area().GetScrollLeftTop()) << "a step towards the top stops at the top";
    Area().StepScroll(false);
    EXPECT_EQ(Pitch(), Area().GetScrollLeftTop());
    // A wheel delta of 1 steps back up, from one pitch to 0.
    list.WheelDelta(XPoint(0, 0), 1);
    EXPECT_EQ(0, Area().GetScrollLeftTop());

    // The column strips move with the offset.
    Area().SetScrollValue(3 * Pitch());
    // Scrolled by three pitches, each column strip's top sits at minus that offset.
    EXPECT_EQ(-3 * Pitch(), Area().GetColumn(0)->GetFrame().top);
}

TEST_F(ListViewTest, MakeVisibleScrollsOnlyAsFarAsNeeded)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("row" + std::to_string(i));
    XListView& list = MakeList(kMulti, names);
    // The visible span, Height() + 1, is the one used by MakeVisible.
    int32_t const visible = Area().Height() + 1;
    list.MakeVisible(50, false);
    // Row 50's bottom is 51 pitches down, so the offset is that less the visible span.
    EXPECT_EQ(51 * Pitch() - visible, Area().GetScrollLeftTop()) << "its bottom at the bottom";
    list.MakeVisible(10, false);
    // Row 10 lies above the view, so it is scrolled to the top, offset 10 pitches; row 12 is
    // already in view and nothing moves.
    EXPECT_EQ(10 * Pitch(), Area().GetScrollLeftTop()) << "its top at the top";
    list.MakeVisible(12, false);
    EXPECT_EQ(10 * Pitch(), Area().GetScrollLeftTop()) << "already in view";
}

TEST_F(ListViewTest, ATallerRowRaisesTheHeightOfEveryRow)
{
    XListView& list = MakeList(kMulti, kFive);
    int32_t const before = list.GetRowHeight();
    struct TallRow : XListStringRow
    {
        // A row that asks for 40 px, more than the list's default height.
        int32_t GetHeight(XQView*) override { return 40; }
    } tall;
    list.InsertRow(&tall, true);
    // One tall row lifts the row height of the whole list to 40, and a smaller SetRowHeight is
    // ignored.
    EXPECT_EQ(40, list.GetRowHeight());
    EXPECT_GT(40, before);
    list.SetRowHeight(10);
    EXPECT_EQ(40, list.GetRowHeight()) << "the height only grows";
    // The tall row is the sixth, so its top is five pitches of 43 down, three more than the 40 px
    // height; its width, 180, is the two columns, 100 + 80.
    EXPECT_EQ(XRect(0, 5 * 43, 180, 5 * 43 + 40), list.GetRowFrame(&tall));
}

TEST_F(ListViewTest, KeepSelectionSelectsTheFirstRowInserted)
{
    XListView& list = MakeList(kSingle, {});
    list.SetKeepSelection(true);
    // With keep set and no rows, the first row inserted is selected; the second does not move the
    // selection.
    list.InsertRow(m_Rows.Make({"a"}), true);
    list.InsertRow(m_Rows.Make({"b"}), true);
    EXPECT_EQ(std::vector<int32_t>{0}, SelectedPositions(list));
}

TEST_F(ListViewTest, ClearForgetsRowsAndSelectionButKeepsTheRowsAlive)
{
    XListView& list = MakeList(kMulti, kFive);
    XListRow* first = list.GetRow(0);
    list.Select(0, 2, true);
    Sent();
    // Clear empties the list and sends one selection report, but leaves each row's own selected
    // flag alone.
    list.Clear();
    EXPECT_EQ(0, list.GetRowCount());
    EXPECT_EQ(-1, list.GetFirstSelected());
    EXPECT_EQ(std::vector<unsigned int>{kXMsgListSelectionChanged}, Sent());
    EXPECT_TRUE(first->IsSelected()) << "the row itself is untouched";

    // Destroying the list deletes no row: the rows belong to m_Rows, so the first one can still be
    // read.
    m_List.reset();
    XString text;
    first->GetFieldText(0, text);
    EXPECT_STREQ("a", text.CStr()) << "destroying the list deletes no inserted row";
}

TEST_F(ListViewTest, DescriptionBuildsColumnsRowsAndLayout)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<char const*, char const*>> entries;
        int32_t headerHeight;
        int32_t areaTop;
    };
    // The header is 20 tall unless "noheader" is given, in any case; with "drawframe" the row area
    // starts 2 px lower than the header.
    Case const cases[] = {
        {"titles", {}, 20, 20},
        {"no header, in capitals", {{"style", "NOHEADER"}}, 0, 0},
        {"inset frame", {{"style", "drawframe"}}, 20, 22},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_List = std::make_unique<XListView>();
        XMessage desc;
        desc.AddRect("frame", XRect(10, 10, 210, 150));
        // Each column entry is title, width, justification and one more piece; an empty
        // justification gives left. Field ids follow the entry order, 0 and 1.
        desc.AddString("insertcolumn", "Name,120,,name");
        desc.AddString("insertcolumn", "Size,60,RIGHT");
        desc.AddString("addrow", "alpha,12");
        // The empty piece ends the row, so "dropped" is lost and beta has only one field.
        desc.AddString("addrow", "beta,,dropped");
        for (auto const& [key, value] : c.entries)
            desc.AddString(key, value);
        m_List->ParseDesc(desc);
        m_Window->AddChild(m_List.get());

        ASSERT_EQ(2, m_List->GetColumnCount());
        XListColumn* name = Area().GetColumn(0);
        XListColumn* size = Area().GetColumn(1);
        EXPECT_EQ(0, name->GetFieldId());
        EXPECT_EQ(1, size->GetFieldId());
        EXPECT_EQ(kXJustifyLeft, name->GetTextJustification());
        EXPECT_EQ(kXJustifyRight, size->GetTextJustification());
        EXPECT_EQ(60, m_List->GetColumnWidth(1));

        ASSERT_EQ(2, m_List->GetRowCount());
        auto const* beta = dynamic_cast<XListStringRow*>(m_List->GetRow(1));
        ASSERT_NE(nullptr, beta);
        EXPECT_EQ(1, beta->CountFields()) << "pieces after an empty one are dropped";
        XString twelve;
        m_List->GetRow(0)->GetFieldText(1, twelve);
        EXPECT_STREQ("12", twelve.CStr());

        EXPECT_EQ(c.headerHeight, m_List->GetHeaderHeight());
        XPoint origin(0, 0);
        Area().ConvertToGlobal(origin);
        XPoint listOrigin(0, 0);
        m_List->ConvertToGlobal(listOrigin);
        EXPECT_EQ(c.areaTop, origin.y - listOrigin.y);
        // The list is destroyed before the next case builds a new one in m_List.
        m_List.reset();
    }
}

TEST_F(ListViewTest, AHeaderFontOfASizeOutOfRangeTakesTheDefaultSize)
{
    // A size of 14 is kept; 999999999 falls back to 10. The list's font must be the one GetFont
    // returns for arial at that size, bold.
    for (auto const& [text, size] : {std::pair{"arial,14,1", 14}, std::pair{"arial,999999999,1", 10}}) {
        XListView list;
        XMessage desc;
        desc.AddString("headerfont", text);
        list.ParseDesc(desc);
        EXPECT_EQ(XFont::GetFont("arial", size, true, false, false), list.GetHeaderFont()) << text;
    }
}

TEST_F(ListViewTest, FactoryMakesAMultipleSelectionList)
{
    XQViewCreateProc proc = nullptr;
    // The factory table is searched by name for the "list" entry.
    for (size_t i = 0; i < CountViewRows(); ++i)
        if (std::string(GetViewRows()[i].name) == "list")
            proc = GetViewRows()[i].proc;
    ASSERT_NE(nullptr, proc);
    XQView* made = proc();
    auto* list = dynamic_cast<XListView*>(made);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->GetContainer()->IsMultiSelect());
    EXPECT_STREQ("XListView", list->GetListClass());
    // The view made by the factory belongs to the test and is deleted here.
    delete made;
}

TEST_F(ListViewTest, ARangeIsReportedOnceWithTheSelectionItLeaves)
{
    XListView& list = MakeList(kMulti, kFive);
    Sent();
    // A three-row range sends one report, with 1 and 3 as its first and last rows.
    list.Select(1, 3, true);
    Turn();
    ASSERT_EQ(1u, m_Catcher.messages.size());
    EXPECT_EQ(1, m_Catcher.messages[0].GetInt32("nFirstRow"));
    EXPECT_EQ(3, m_Catcher.messages[0].GetInt32("nLastRow"));
    m_Catcher.messages.clear();
    // Selecting the same range again changes nothing, so no report is sent.
    list.Select(1, 3, true);
    EXPECT_TRUE(Sent().empty()) << "nothing changed, nothing reported";
}

TEST_F(ListViewTest, AScrollBarComesWhenTheRowsOverflowAndScrollsThem)
{
    XListView& list = MakeList(kMulti, kFive);
    // Five rows fit in the 220 px list, so no scroll bar exists yet.
    EXPECT_EQ(nullptr, list.GetVerticalScrollBar()) << "all rows fit: no bar is made";
    int32_t const fullWidth = list.GetHeader()->Width();

    // Forty more rows overflow the height, which makes the bar.
    for (int i = 0; i < 40; ++i)
        list.InsertRow(m_Rows.Make({"more" + std::to_string(i), "5"}), true);
    XScaler* bar = list.GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_TRUE(bar->HasButtons());
    EXPECT_EQ(&list, bar->GetParent());
    // The bar runs 280..300 of the 300 px width, at the list's full 220 height, and the header
    // shrinks by the same 20 px.
    EXPECT_EQ(XRect(280, 0, 300, 220), bar->GetFrame()) << "20 pixels wide, the list's full height, at the right";
    EXPECT_EQ(fullWidth - 20, list.GetHeader()->Width()) << "the rows make room for the bar";

    // The bar shows the rows' range and moves them.
    EXPECT_EQ(Area().GetTotalHeight(), bar->GetMax());
    XRect const inc = bar->GetIncFrame();
    XPoint const onInc((inc.left + inc.right) / 2, (inc.top + inc.bottom) / 2);
    // A click on the bar's increment arrow scrolls by one row pitch, and the bar's position
    // follows.
    bar->MouseDown(onInc, kXMouseLeft);
    bar->MouseUp(onInc, kXMouseLeft);
    EXPECT_EQ(Pitch(), Area().GetScrollLeftTop());
    EXPECT_EQ(Pitch(), bar->GetLeft());
    // Setting the offset on the row area with false moves the bar to match.
    Area().SetScrollValue(10 * Pitch(), false);
    EXPECT_EQ(10 * Pitch(), bar->GetLeft());
    Area().SetScrollValue(10 * Pitch(), true);
    EXPECT_EQ(10 * Pitch(), Area().GetScrollLeftTop()) << "the row area has no horizontal axis of its own";

    // Once the rows fit again the bar is hidden, scrolled home, and made again never.
    list.Clear();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(0, Area().GetScrollLeftTop());
    EXPECT_EQ(fullWidth, list.GetHeader()->Width());
    for (int i = 0; i < 40; ++i)
        list.InsertRow(m_Rows.Make({"again" + std::to_string(i), "5"}), true);
    // Overflowing again shows the same bar again, and the list has exactly one XScaler child.
    EXPECT_EQ(bar, list.GetVerticalScrollBar());
    EXPECT_TRUE(bar->IsVisible());
    int bars = 0;
    for (juce::Component* child : list.getChildren())
        bars += dynamic_cast<XScaler*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(1, bars);
}

TEST_F(ListViewTest, AForcedScrollBarStaysWhenTheRowsFit)
{
    m_List = std::make_unique<XListView>(XRect(10, 10, 310, 230), "list", kMulti);
    // Forced before the list is shown, the bar is made and visible although a single row fits.
    m_List->SetForceVertical(true);
    m_Window->AddChild(m_List.get());
    m_List->InsertColumn("Name", 100, kXJustifyLeft, -1, -1);
    m_List->InsertRow(m_Rows.Make({"one"}), true);
    ASSERT_NE(nullptr, m_List->GetVerticalScrollBar());
    EXPECT_TRUE(m_List->GetVerticalScrollBar()->IsVisible());
}
