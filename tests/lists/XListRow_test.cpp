// The row kinds: their fields, their comparison, and what they answer without data.

#include "ListTestSupport.h"

#include "model/StringParam.h"
#include "tests/views/RecordingCanvas.h"

namespace {

// Reads one field through GetFieldText into a buffer that starts as "unchanged", so a test can
// tell a row that leaves the buffer alone from one that writes an empty text.
std::string text(XListRow const& row, uint32_t field)
{
    XString t("unchanged");
    row.GetFieldText(field, t);
    return t.CStr();
}

using ListRowTest = WithLists<ControlsTest>;

} // namespace

TEST_F(ListRowTest, StringRowFieldsGrowOnlyAtTheEnd)
{
    XListStringRow row;
    row.AppendString("a", XListRow::kText);
    row.AppendString("b", XListRow::kText);
    // Position 5 is past the two existing fields, and the test expects the text to land as field
    // 2, right after them, with its own type.
    row.SetString("x", 5, XListRow::kImage);
    EXPECT_EQ(3, row.CountFields());
    EXPECT_EQ("x", text(row, 2));
    EXPECT_EQ(XListRow::kImage, row.GetFieldType(2));
    // Position 1 already exists, so the next set replaces both its text and its type in place, as
    // the checks on field 1 expect.
    row.SetString("y", -1, XListRow::kText);
    row.SetString("B", 1, XListRow::kGlyph);
    EXPECT_EQ("B", text(row, 1));
    EXPECT_EQ(XListRow::kGlyph, row.GetFieldType(1));
    // A field past the end reads as an empty text of type kText rather than leaving the buffer
    // unchanged.
    EXPECT_EQ("", text(row, 7));
    EXPECT_EQ(XListRow::kText, row.GetFieldType(7));

    // Clear drops every field, so the next append starts again at field 0 and takes only its own
    // type.
    row.Clear();
    row.AppendString("a", XListRow::kImage);
    EXPECT_EQ(1, row.CountFields());
    EXPECT_EQ(XListRow::kImage, row.GetFieldType(0));
}

TEST_F(ListRowTest, StringRowsCompareWithoutRegardToCase)
{
    struct Case
    {
        char const* mine;
        char const* theirs;
        int sign;
    };
    // The signs cover equal texts that differ only in case, both orders across the alphabet with
    // mixed case, and an empty text before a non-empty one.
    Case const cases[] = {{"apple", "Apple", 0}, {"apple", "banana", -1}, {"Cherry", "banana", 1}, {"", "a", -1}};
    for (Case const& c : cases) {
        XListStringRow a, b;
        a.AppendString(c.mine, XListRow::kText);
        b.AppendString(c.theirs, XListRow::kText);
        int const r = a.QSortCompare(&b, 0);
        // (r > 0) - (r < 0) folds any magnitude QSortCompare returns into -1, 0 or 1, so only the
        // order is checked.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.mine << " / " << c.theirs;
    }
    XListStringRow empty, one;
    one.AppendString("", XListRow::kText);
    EXPECT_EQ(0, empty.QSortCompare(&one, 3)) << "a missing field counts as empty";
}

TEST_F(ListRowTest, PropertyRowsKeepTheirNameFirst)
{
    // The third argument false makes an ordinary row; the last argument, 7, comes back as its row
    // id.
    XPropertyRow row(nullptr, "Gain", false, 7);
    EXPECT_EQ(7, row.GetRowId());
    // After Clear the name still reads as field 0, and SetString at 0 is expected to land in field
    // 1, after the name.
    row.Clear();
    row.SetString("-3 dB", 0);
    EXPECT_EQ("Gain", text(row, 0));
    EXPECT_EQ("-3 dB", text(row, 1));

    // With the third argument true the row is a spacer, and its name reads "spacer" whatever name
    // was passed.
    XPropertyRow spacer(nullptr, "Gain", true, 8);
    EXPECT_TRUE(spacer.IsSpacer());
    EXPECT_EQ("spacer", std::string(spacer.GetName().CStr()));
    XQView view;
    // A spacer is 5 tall even with a view; an ordinary row is 5 tall only without a view,
    // otherwise as tall as the view font's text.
    EXPECT_EQ(5, spacer.GetHeight(&view));
    EXPECT_EQ(5, row.GetHeight(nullptr));
    EXPECT_EQ(static_cast<uint16_t>(view.GetFont()->GetTextHeight(true)), row.GetHeight(&view));
}

TEST_F(ListRowTest, ParamRowsShowTheParameterAndRepaintOnChange)
{
    XParamInfo const info = ParamRecord(1, "Title", kUnitsString, 0.0, 0.0, 0);
    StringParam param(&info);
    param.SetValue("first", false);
    XParamRow row(&param, nullptr);
    EXPECT_EQ("Title", text(row, 0));
    EXPECT_EQ("first", text(row, 1));
    // A parameter row shows only the name in field 0 and the value in field 1; field 2 leaves the
    // buffer untouched and has type 0.
    EXPECT_EQ("unchanged", text(row, 2));
    EXPECT_EQ(0, row.GetFieldType(2));

    // Without a parameter, the row writes nothing and compares equal to a row that has one.
    XParamRow none(nullptr, nullptr);
    EXPECT_EQ("unchanged", text(none, 0));
    EXPECT_EQ(0, row.QSortCompare(&none, 0));
}

TEST_F(ListRowTest, OwnerManagedRowsWithoutAnIdAnswerNothing)
{
    XListView list(XRect(0, 0, 100, 100), "list", 1);
    // An id of -1 stands for a row the list has no record for, so the row writes an empty text,
    // has type 0 and compares equal.
    XOwnerManagedRow row(&list, -1);
    XOwnerManagedRow other(&list, 3);
    EXPECT_EQ("", text(row, 0));
    EXPECT_EQ(0, row.GetFieldType(0));
    EXPECT_EQ(0, row.QSortCompare(&other, 0));
    EXPECT_EQ(0, other.QSortCompare(nullptr, 0));
}

TEST_F(ListRowTest, HistoryRowsLookSelectedExactlyWhenDone)
{
    // The style records only the selected argument of each DrawListRow call, so the test can see
    // what each row passed on.
    struct Recorder : XStyle
    {
        std::vector<bool> selected;
        void DrawListRow(XListRow*, XRect const&, XCanvas&, int32_t, bool s, bool, bool, bool, bool, bool) override
        {
            selected.push_back(s);
        }
    } style;
    RecordingCanvas canvas;
    XHistoryRow done(true, 1);
    XHistoryRow undone(false, 2);
    EXPECT_EQ(XListRow::kImage, done.GetFieldType(0));
    EXPECT_EQ("widgets\\history_checkbox.png", text(done, 0));
    EXPECT_EQ("widgets\\history_checkboxL.png", text(undone, 0));
    // The done row is painted with selected false and the undone row with true, yet {true, false}
    // is recorded: the drawn state follows done, not the argument.
    done.Paint(XRect(0, 0, 10, 10), canvas, style, 0, false, false, false, false, false, true);
    undone.Paint(XRect(0, 0, 10, 10), canvas, style, 0, true, false, false, false, false, true);
    EXPECT_EQ((std::vector<bool>{true, false}), style.selected);
}
