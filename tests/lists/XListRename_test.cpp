// Renaming a row's field in place, driven with keys as a user types them: the list opens
// its rename field over the field, the typed text replaces the old one on Return, and
// Escape leaves the row as it was.

#include "ListTestSupport.h"

#include "gui/controls/XScaler.h"
#include "gui/lists/XTextEdit.h"
#include "gui/lists/XTextEditView.h"

namespace {

// A list that renames the text fields of its string rows, as an owner of rows does: it
// makes the field when a rename starts and applies the text when the field's edit was
// committed.
class RenamingList : public XListView
{
public:
    explicit RenamingList(XRect const& frame) : XListView(frame, "renaming", 0) {}
    // A rename still open when the list goes, as at the end of the first test, would otherwise
    // leave the field as an undeleted child.
    ~RenamingList() override { dropField(); }

    // The field is made only once. A second rename while one is open keeps the same field and its
    // text, as the first test checks. The list then places, fills and focuses the field.
    bool SetupRenamePtr(int32_t, XListRow* row) override
    {
        m_RenameRow = row;
        if (m_RenameField == nullptr)
            m_RenameField = new XTextEditView;
        return false;
    }
    // Each call is counted, even with no field. The text is applied only when the edit was
    // committed by Return; Escape leaves the row's string as it was.
    void EditComplete() override
    {
        ++completions;
        if (m_RenameField == nullptr)
            return;
        if (m_RenameField->WasCommitted()) {
            XString text;
            m_RenameField->GetText(text);
            // Only string rows take the new text; other row kinds are left untouched.
            if (auto* row = dynamic_cast<XListStringRow*>(m_RenameRow))
                row->SetString(text.CStr(), m_RenameColumn, XListRow::kText);
        }
        // The field is gone before the base class's completion runs, so Field() reads null once
        // editing ends.
        dropField();
        XListView::EditComplete();
    }
    XTextEditView* Field() const { return m_RenameField; }

    int completions = 0;

private:
    // The field is removed from the children before it is deleted. Clearing the row and setting
    // the column to -1 lets a later rename start fresh, and the null check makes repeat calls
    // harmless.
    void dropField()
    {
        if (m_RenameField == nullptr)
            return;
        RemoveChild(m_RenameField);
        delete m_RenameField;
        m_RenameField = nullptr;
        m_RenameRow = nullptr;
        m_RenameColumn = -1;
    }
};

class ListRename : public ListInWindowTest
{
protected:
    // reset deletes any earlier list, so each case in a loop starts with a new one. Every row
    // holds "track<i>" in the Name column and "wave" in the Kind column.
    RenamingList& MakeList(int rows = 3)
    {
        auto* list = new RenamingList(XRect(10, 10, 310, 230));
        m_List.reset(list);
        m_Window->AddChild(list);
        list->InsertColumn("Name", 120, kXJustifyLeft, -1, -1);
        list->InsertColumn("Kind", 80, kXJustifyLeft, -1, -1);
        for (int i = 0; i < rows; ++i)
            list->InsertRow(m_Rows.Make({"track" + std::to_string(i), "wave"}), true);
        return *list;
    }
    // Keys reach whatever holds the window's focus, as the toolkit delivers them.
    void Keys(char const* text)
    {
        for (char const* k = text; *k != 0; ++k)
            Key(static_cast<unsigned char>(*k));
    }
    void Key(unsigned char key)
    {
        KeyModifier none;
        m_Window->HandleKeyDown(key, none);
    }
    static std::string Field(XListView& list, int32_t row, uint32_t field)
    {
        XString text;
        list.GetRow(row)->GetFieldText(field, text);
        return text.CStr();
    }

    RowStore m_Rows;
};

} // namespace

TEST_F(ListRename, TheFieldOpensOverTheRowsTextWithItSelected)
{
    RenamingList& list = MakeList();
    list.RenameRowColumn(1, 0);
    XTextEditView* field = list.Field();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(&list, field->GetParent());
    EXPECT_TRUE(field->IsVisible());
    int32_t const pitch = list.GetContainer()->GetPitch();
    // Row 1 starts one pitch below the header. With a header of 18 and a pitch of 16, for example,
    // the field spans y 34 to 50, from x 0 to column 0's right edge.
    int32_t const top = list.GetHeaderHeight() + pitch;
    int32_t const right = list.GetContainer()->GetColumn(0)->GetFrame().right;
    EXPECT_EQ(XRect(0, top, right, top + pitch), field->GetFrame()) << "over the first column of row 1";
    XString text;
    field->GetText(text);
    EXPECT_STREQ("track1", text.CStr());
    EXPECT_TRUE(field->IsAllSelected());
    EXPECT_TRUE(field->HasSimpleFrame());
    EXPECT_EQ(field->GetEdit(), XTextEdit::FocusEdit()) << "typing goes to the field";
    EXPECT_EQ(list.GetFont(), field->GetFont());

    // A second rename waits until the first has ended.
    list.RenameRowColumn(2, 0);
    EXPECT_EQ(field, list.Field());
    field->GetText(text);
    EXPECT_STREQ("track1", text.CStr());
}

TEST_F(ListRename, ReturnRenamesAndEscapeLeavesTheRow)
{
    struct Case
    {
        char const* what;
        int32_t row;
        int32_t column;
        char const* typed;
        unsigned char ending;
        char const* expect;
    };
    // The whole text is selected when the field opens, so typing replaces it. Return with nothing
    // typed commits the unchanged "track1".
    Case const cases[] = {
        {"Return takes the typed name", 0, 0, "intro", kXKeyReturn, "intro"},
        {"Return in the second column", 2, 1, "aiff", kXKeyReturn, "aiff"},
        {"Escape after typing", 1, 0, "gone", kXKeyEscape, "track1"},
        {"Escape after one character", 1, 0, "x", kXKeyEscape, "track1"},
        {"Return without typing", 1, 0, "", kXKeyReturn, "track1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RenamingList& list = MakeList();
        // An invoke message with code 77 goes to the catcher, so the test can check that Return
        // inside the field never invokes the list.
        XMessage* invoke = new XMessage(77);
        list.SetInvokeMsg(invoke);
        MessageCatcher catcher;
        list.SetTarget(&catcher, nullptr);
        list.Select(c.row, true);

        list.RenameRowColumn(c.row, c.column);
        ASSERT_NE(nullptr, list.Field());
        Keys(c.typed);
        Key(c.ending);
        Turn(); // the field's end of editing reaches the list
        EXPECT_EQ(1, list.completions);
        EXPECT_EQ(nullptr, list.Field()) << "the field is taken away";
        EXPECT_EQ(c.expect, Field(list, c.row, static_cast<uint32_t>(c.column)));
        if (c.column == 0) {
            EXPECT_EQ("wave", Field(list, c.row, 1)) << "the other field stays";
        }
        EXPECT_EQ(list.GetContainer(), m_Window->GetFocusChild()) << "the rows have the keys again";
        for (XMessage const& m : catcher.messages)
            EXPECT_NE(77u, m.GetCode()) << "Return in the field does not invoke the list";
        // The list is deleted after each case, so no field or focus carries over into the next
        // case.
        m_List.reset();
    }
}

TEST_F(ListRename, TheFieldStopsShortOfTheScrollBar)
{
    // With 40 rows and a 400-wide first column the list overflows, so it shows a vertical scroll
    // bar.
    RenamingList& list = MakeList(40);
    list.SetColumnWidth(0, 400);
    ASSERT_NE(nullptr, list.GetVerticalScrollBar());
    list.RenameRowColumn(0, 0);
    ASSERT_NE(nullptr, list.Field());
    EXPECT_EQ(list.GetVerticalScrollBar()->GetFrame().left - 1, list.Field()->GetFrame().right);
}

TEST_F(ListRename, APlainListMakesNoField)
{
    m_List = std::make_unique<XListView>(XRect(10, 10, 310, 230), "plain", 0);
    m_Window->AddChild(m_List.get());
    m_List->InsertColumn("Name", 120, kXJustifyLeft, -1, -1);
    m_List->InsertRow(m_Rows.Make({"only"}), true);
    // A plain XListView has no SetupRenamePtr override, so the rename is expected to add no child.
    int const children = m_List->getNumChildComponents();
    m_List->RenameRowColumn(0, 0);
    EXPECT_EQ(children, m_List->getNumChildComponents());
}
