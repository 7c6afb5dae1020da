// Sorting a list: by clicking a title (again to reverse), by a program, with Shift held, and
// through a sorter object; and the title band's column resizing and moving by mouse.

#include "ListTestSupport.h"

#include "gui/lists/XListSorter.h"
#include "tests/views/RecordingCanvas.h"

#include <algorithm>
#include <string>

namespace {

class ListHeaderTest : public ListInWindowTest
{
protected:
    // Columns "Name" (0..100) and "Size" (100..180); rows name and size text.
    XListView& MakeList(std::vector<std::pair<std::string, std::string>> const& rows, char const* style = nullptr)
    {
        // The list is 300 by 220 inside the window; its title band is therefore 300 wide, which
        // the resizing cases use as their right limit.
        m_List = std::make_unique<XListView>(XRect(10, 10, 310, 230), "list", 1);
        // When a style is given, the same frame is also passed in the description, because
        // ParseDesc reads the frame along with the style.
        if (style != nullptr) {
            XMessage desc;
            desc.AddRect("frame", XRect(10, 10, 310, 230));
            desc.AddString("style", style);
            m_List->ParseDesc(desc);
        }
        m_Window->AddChild(m_List.get());
        m_List->InsertColumn("Name", 100, kXJustifyLeft, -1, -1);
        m_List->InsertColumn("Size", 80, kXJustifyRight, -1, -1);
        for (auto const& [name, size] : rows)
            m_List->InsertRow(m_Rows.Make({name, size}), true);
        return *m_List;
    }
    XListHeader& Header() { return *m_List->GetHeader(); }
    // A press and release at the same point 5 px down inside the title band, which the header
    // reads as a click on the title under x.
    void Click(int32_t x)
    {
        Header().MouseDown(XPoint(x, 5), kXMouseLeft);
        Header().MouseUp(XPoint(x, 5), kXMouseLeft);
    }
    // The pointer moves through the midpoint before the end point, so the header sees more than
    // one move during the drag.
    void Drag(XPoint from, XPoint to)
    {
        Header().MouseDown(from, kXMouseLeft);
        Header().MouseMove(XPoint((from.x + to.x) / 2, to.y), kXMouseLeft);
        Header().MouseMove(to, kXMouseLeft);
        Header().MouseUp(to, kXMouseLeft);
    }

    RowStore m_Rows;
};

// The rows are out of order and "Banana" is capitalised, so a case-sensitive sort would show
// itself; each size follows its name's alphabetical place, so sorting by Size gives the same order
// as sorting by name.
std::vector<std::pair<std::string, std::string>> const kFruit{
    {"cherry", "3"}, {"apple", "1"}, {"Banana", "2"}, {"date", "4"}};

} // namespace

TEST_F(ListHeaderTest, TitleClicksSortAndReverse)
{
    // x = 50 lies in the Name title (0..100) and x = 150 in the Size title (100..180).
    struct Case
    {
        char const* what;
        std::vector<int32_t> clicksAt;
        bool shift;
        std::vector<std::string> order;
    };
    // The list starts sorted by its first column, ascending, so that column's first click
    // reverses it.
    Case const cases[] = {
        {"the sort column's title reverses", {50}, false, {"date", "cherry", "Banana", "apple"}},
        {"its second click goes back, ignoring case", {50, 50}, false, {"apple", "Banana", "cherry", "date"}},
        {"another title sorts ascending by it", {150}, false, {"apple", "Banana", "cherry", "date"}},
        {"after a reverse, too", {50, 150}, false, {"apple", "Banana", "cherry", "date"}},
        {"Shift held reverses the order", {150}, true, {"date", "cherry", "Banana", "apple"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh list, so the sort column and direction from the previous case
        // do not carry over.
        XListView& list = MakeList(kFruit);
        if (c.shift)
            Hold(juce::ModifierKeys::shiftModifier);
        for (int32_t x : c.clicksAt)
            Click(x);
        // Shift is let go before checking the order, so the next case starts with no key held.
        Hold(juce::ModifierKeys::noModifiers);
        EXPECT_EQ(c.order, FirstFields(list));
    }
}

TEST_F(ListHeaderTest, ListsThatMayNotSortKeepTheirOrder)
{
    std::vector<std::string> const original{"cherry", "apple", "Banana", "date"};
    // With "nosort" neither the title click nor showing the list changes the insertion order.
    XListView& noSort = MakeList(kFruit, "nosort");
    Click(50);
    noSort.Show();
    EXPECT_EQ(original, FirstFields(noSort));

    XListView& list = MakeList(kFruit);
    list.GetContainer()->SetSortColumn(1);
    EXPECT_EQ(original, FirstFields(list)) << "choosing the sort column sorts nothing";
    list.Show();
    EXPECT_EQ((std::vector<std::string>{"apple", "Banana", "cherry", "date"}), FirstFields(list))
        << "showing the list sorts it by that column";

    // Sorting a list with no rows is expected to leave it empty and change nothing else.
    XListView& empty = MakeList({});
    empty.Sort(0, false);
    EXPECT_EQ(0, empty.GetRowCount());
}

TEST_F(ListHeaderTest, TextRowsSortExactlyAsTheyCompare)
{
    // The list sorts string rows by their texts gathered in one array, most comparisons
    // ending on the first sixteen bytes folded to lower case. Its order must be the rows'
    // own comparison's, stable: texts that differ only past those bytes or only in case,
    // that end exactly at them, bytes above 127, missing fields, and a row that compares
    // some other way (the whole list then sorts by the rows' own comparison).
    struct Case
    {
        char const* what;
        std::vector<std::string> texts;
        bool withOtherRow;
    };
    // The string is exactly sixteen bytes, so appending to it makes texts that differ only past
    // those bytes.
    std::string const sixteen = "Take 12345 room ";
    Case const cases[] = {
        {"past sixteen bytes", {sixteen + "b", sixteen + "a", sixteen, sixteen + "A", sixteen + "ab"}, false},
        {"ends at eight or sixteen",
         {"abcdefgh", "abcdefg", "abcdefghi", "ABCDEFGH", sixteen, sixteen.substr(0, 15), sixteen + " "},
         false},
        {"case only, kept in order", {"Mix", "mix", "MIX", "miX", "a", "A"}, false},
        {"high bytes and empty texts", {"\xc3\xa9t\xc3\xa9", "zeta", "", "\xff", "ete", "", "Zeta"}, false},
        {"a row that compares otherwise", {"b", "a", "c"}, true},
    };

    // Compares by its number instead of a text.
    class NumberRow : public XListRow
    {
    public:
        // Every comparison returns 0 and the text is always "b", so this row does not order by its
        // text.
        int16_t QSortCompare(XListRow const*, int32_t) const override { return 0; }
        void GetFieldText(uint32_t, XString& text) const override { text = "b"; }
    };

    for (Case const& c : cases) {
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (descending ? ", descending" : ""));
            std::vector<std::pair<std::string, std::string>> rows;
            for (size_t i = 0; i < c.texts.size(); ++i)
                rows.emplace_back(c.texts[i], std::to_string(i));
            XListView& list = MakeList(rows);
            NumberRow other;
            if (c.withOtherRow)
                list.InsertRow(&other, true);
            // The expected order comes from std::stable_sort over the rows as inserted, using
            // their own QSortCompare, with the test flipped for descending, so ties keep their
            // insertion order.
            std::vector<XListRow*> expected;
            for (int32_t p = 0; p < list.GetRowCount(); ++p)
                expected.push_back(list.GetRow(p));
            std::stable_sort(expected.begin(), expected.end(), [descending](XListRow* a, XListRow* b) {
                int const r = a->QSortCompare(b, 0);
                return descending ? r > 0 : r < 0;
            });

            // The descending order is reached by sorting ascending first and then again with true,
            // the same two steps a second title click takes.
            list.Sort(0, false);
            if (descending)
                list.Sort(0, true);
            std::vector<XListRow*> sorted;
            for (int32_t p = 0; p < list.GetRowCount(); ++p)
                sorted.push_back(list.GetRow(p));
            EXPECT_EQ(expected, sorted);
            // Clear lets go of the rows before the local NumberRow goes out of scope at the end of
            // the iteration.
            list.Clear();
        }
    }
}

TEST_F(ListHeaderTest, SelectionTravelsWithTheRows)
{
    XListView& list = MakeList(kFruit);
    // Passing false on the second call keeps the first selection, so rows 0 and 3 (cherry and
    // date) are both selected.
    list.Select(0, true); // cherry
    list.Select(3, false); // date
    // Sorting by Size gives apple, Banana, cherry, date, so cherry moves from 0 to 2 and date
    // stays at 3; the selection follows the rows to positions 2 and 3.
    Click(150);
    EXPECT_EQ((std::vector<int32_t>{2, 3}), SelectedPositions(list));
    EXPECT_EQ(2, list.GetFirstSelected());
    EXPECT_EQ(3, list.GetLastSelected());
}

TEST_F(ListHeaderTest, ASorterObjectDecidesTheOrder)
{
    // Orders by the length of the name, longest first, whatever the direction.
    class ByLength : public XListSorter
    {
    public:
        // The sorter is given positions counted from 1, so the code subtracts one before asking
        // the container for the row.
        int16_t Compare(long a, long b) override
        {
            XString x, y;
            GetContainer()->GetListRow(static_cast<int32_t>(a - 1))->GetFieldText(0, x);
            GetContainer()->GetListRow(static_cast<int32_t>(b - 1))->GetFieldText(0, y);
            // Returning y's length minus x's puts the longer name first.
            return static_cast<int16_t>(y.Length() - x.Length());
        }
    } sorter;
    XListView& list = MakeList(kFruit);
    list.SetListSorter(&sorter);
    Click(150);
    EXPECT_EQ(1, sorter.GetColumn());
    std::vector<size_t> lengths;
    for (std::string const& name : FirstFields(list))
        lengths.push_back(name.size());
    // cherry and Banana are 6 long, apple 5, and date 4; the two names of length 6 may come in
    // either order, so only the lengths are checked.
    EXPECT_EQ((std::vector<size_t>{6, 6, 5, 4}), lengths);
    // The global that points at the container being sorted is expected to be null again once the
    // sort is over.
    EXPECT_EQ(nullptr, gSortedContainer);
}

TEST_F(ListHeaderTest, OwnerManagedRowsAskTheirList)
{
    // A list whose rows are records it keeps itself, compared by their numbers.
    class RecordList : public XListView
    {
    public:
        using XListView::XListView;
        // Indexed by row id, so ids 0, 1 and 2 carry 30, 10 and 20.
        std::vector<int> numbers{30, 10, 20};
        void GetFieldText(int32_t rowId, int32_t, XString& text) const override
        {
            // The number is written to the field as decimal text, such as "10".
            text = static_cast<int>(numbers[static_cast<size_t>(rowId)]);
        }
        int16_t CompareRows(int32_t a, int32_t b, int32_t) const override
        {
            return static_cast<int16_t>(numbers[static_cast<size_t>(a)] - numbers[static_cast<size_t>(b)]);
        }
    };
    auto list = std::make_unique<RecordList>(XRect(0, 0, 200, 100), "records", 1);
    m_Window->AddChild(list.get());
    list->InsertColumn("Number", 80, kXJustifyLeft, -1, -1);
    std::vector<std::unique_ptr<XOwnerManagedRow>> rows;
    for (int32_t id = 0; id < 3; ++id) {
        rows.push_back(std::make_unique<XOwnerManagedRow>(list.get(), id));
        list->InsertRow(rows.back().get(), false);
    }
    // CompareRows orders the ids by their numbers, 1, 2, 0, which reads as 10, 20, 30.
    list->Sort(0, false);
    EXPECT_EQ((std::vector<std::string>{"10", "20", "30"}), FirstFields(*list));
}

TEST_F(ListHeaderTest, DraggingNearAnEdgeResizesTheColumn)
{
    struct Case
    {
        char const* what;
        int32_t pressX;
        int32_t toX;
        int32_t column;
        int32_t width;
    };
    // The band is as wide as the list, 300 px.
    int32_t const bandRight = 300;
    // Name's right edge is at 100 and Size's at 180. Pressing at 103 and moving +20 gives 120;
    // pressing at 97 and moving -20 gives 80; dragging Size's edge to 40 would make it negative,
    // so it stops at 3; dragging to 400 stops at 297, so Size is 297 - 100 = 197.
    Case const cases[] = {
        {"3 px right of an edge resizes the column left of it", 103, 123, 0, 120},
        {"3 px left of an edge too", 97, 77, 0, 80},
        {"far to the left leaves 3 px", 180, 40, 1, 3},
        {"past the band stops 3 px inside it", 180, 400, 1, bandRight - 3 - 100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XListView& list = MakeList(kFruit);
        Drag(XPoint(c.pressX, 5), XPoint(c.toX, 5));
        EXPECT_EQ(c.width, list.GetColumnWidth(c.column));
        // After resizing, column 1 must start where column 0 ends, which shows the columns were
        // placed again.
        EXPECT_EQ(list.GetColumnWidth(0), list.GetContainer()->GetColumn(1)->GetFrame().left)
            << "the columns are laid out again";
    }
}

TEST_F(ListHeaderTest, AColumnHeldAtItsNarrowestWaitsForThePointerToComeBack)
{
    XListView& list = MakeList(kFruit);
    Header().MouseDown(XPoint(180, 5), kXMouseLeft); // the edge of "Size"
    // The pointer is far left of Size's left edge at 100, so the width stops at its narrowest, 3.
    Header().MouseMove(XPoint(-50, 5), kXMouseLeft);
    EXPECT_EQ(3, list.GetColumnWidth(1));
    // The pointer is still left of where the edge is held, so the width stays at 3.
    Header().MouseMove(XPoint(-20, 5), kXMouseLeft); // outside the band, left of the edge
    EXPECT_EQ(3, list.GetColumnWidth(1));
    Header().MouseMove(XPoint(10, 5), kXMouseLeft); // back inside: it follows from there
    // 63 matches 3 plus the 60 px between -50 and 10.
    EXPECT_EQ(3 + 60, list.GetColumnWidth(1));
    Header().MouseUp(XPoint(10, 5), kXMouseLeft);
}

TEST_F(ListHeaderTest, DraggingATitleMovesTheColumn)
{
    XListView& list = MakeList(kFruit);
    XListContainer& area = *list.GetContainer();
    // Pressing inside Name at 20 and releasing over Size swaps the two in the display mapping. The
    // column frames then start at 0 and 80, Size's width, so Size now comes first. Moving a column
    // does not sort the rows.
    Drag(XPoint(20, 5), XPoint(150, 5)); // Name over Size
    EXPECT_EQ(1, area.GetColumnMappedIndex(0));
    EXPECT_EQ(0, area.GetColumnMappedIndex(1));
    EXPECT_EQ(0, area.GetColumn(0)->GetFrame().left);
    EXPECT_EQ(80, area.GetColumn(1)->GetFrame().left);
    EXPECT_EQ((std::vector<std::string>{"cherry", "apple", "Banana", "date"}), FirstFields(list)) << "no sort";

    // A press at 20 now grabs the first column shown, Size; dropping it past the last column
    // restores the first mapping.
    Drag(XPoint(20, 5), XPoint(290, 5)); // Size right of all columns
    EXPECT_EQ(0, area.GetColumnMappedIndex(0));
    EXPECT_EQ(1, area.GetColumnMappedIndex(1));
}

TEST_F(ListHeaderTest, ADraggedTitleStaysInsideTheBand)
{
    MakeList(kFruit);
    Header().MouseDown(XPoint(20, 5), kXMouseLeft);
    Header().MouseMove(XPoint(30, 5), kXMouseLeft); // grabbed 30 px into the title
    // The drag rectangle is the grabbed title's width, 100, across the band's height of 20.
    EXPECT_EQ(XRect(0, 0, 100, 20), Header().GetDragRect());
    Header().MouseMove(XPoint(-50, 5), kXMouseLeft);
    EXPECT_EQ(XRect(0, 0, 100, 20), Header().GetDragRect()) << "kept at the band's left edge";
    Header().MouseMove(XPoint(300, 5), kXMouseLeft);
    // The left, 270, is the pointer at 300 less the 30 px grab offset; the right is cut to the
    // band's edge at 300.
    EXPECT_EQ(XRect(270, 0, 300, 20), Header().GetDragRect()) << "cut at the band's right edge";
    Header().MouseUp(XPoint(290, 5), kXMouseLeft);
}

TEST_F(ListHeaderTest, WithoutTitlesPressesInTheBandAreIgnored)
{
    XListView& list = MakeList(kFruit, "noheader");
    // With "noheader" the band is 0 tall, so the click neither sorts nor leaves a pressed column,
    // which reads as -1.
    EXPECT_EQ(0, list.GetHeaderHeight());
    Click(50);
    EXPECT_EQ((std::vector<std::string>{"cherry", "apple", "Banana", "date"}), FirstFields(list));
    EXPECT_EQ(-1, Header().GetPressedColumn());
}

TEST_F(ListHeaderTest, DrawHeaderFrameHasTheStyleDrawTheCellAndNeedsACanvas)
{
    // A style that notes each title cell it is asked to draw.
    class CellNotingStyle : public XStyle
    {
    public:
        // Each call is written as its text, its rectangle, "sorted" when the arrow shows, the
        // numeric state, and "descending" when set.
        void DrawListHeaderCell(XCanvas&, XUString const& text, XRect const& rect, bool showArrow, uint32_t state,
                                bool descending) override
        {
            cells.push_back(std::string(text.CStr()) + " " + XString(rect).CStr() + (showArrow ? " sorted" : "") +
                            " state " + std::to_string(state) + (descending ? " descending" : ""));
        }
        std::vector<std::string> cells;
    };
    MakeList(kFruit);
    // The list is sorted descending so that the cells drawn below are drawn in descending mode.
    m_List->Sort(0, true);
    CellNotingStyle style;
    // The noting style is made global only for these calls, and the fixture's style is put back
    // before the check.
    XStyle::SetGlobalStyle(&style);
    RecordingCanvas canvas(300, 20);
    // With a null canvas DrawHeaderFrame is expected to draw nothing and not reach the style.
    Header().DrawHeaderFrame(nullptr, XUString("Name"), XRect(0, 0, 100, 20), true, kHeaderPressed);
    EXPECT_TRUE(style.cells.empty()) << "no canvas, nothing drawn";
    Header().DrawHeaderFrame(&canvas, XUString("Name"), XRect(0, 0, 100, 20), true, kHeaderPressed);
    // The empty stretch right of the last column, 180..300, is drawn as a cell with no text and no
    // arrow.
    Header().DrawHeaderFrame(&canvas, XUString(""), XRect(180, 0, 300, 20), false, kHeaderEmpty);
    XStyle::SetGlobalStyle(m_Style.get());
    // Both cells say "descending": the direction comes from the list's sort, even for the empty
    // cell with no arrow.
    EXPECT_EQ((std::vector<std::string>{"Name 0,0,100,20 sorted state 2 descending", " 180,0,300,20 state 3 descending"}),
              style.cells);
}
