#pragma once
// What the list tests share: the controls' fixtures with the lists joined to the view
// system afresh for every case and the list painting's remembered colours and font
// forgotten between cases; a list in a window-like parent, filled with string rows; and a
// style that counts the rows it is asked to paint.

#include "tests/controls/ControlTestSupport.h"

#include "gui/lists/ListPainter.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListHeader.h"
#include "gui/lists/XListRow.h"
#include "gui/lists/XListView.h"
#include "gui/lists/XListsModule.h"

#include <memory>
#include <string>
#include <vector>

template <class Base>
class WithLists : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ResetListPaintCaches();
        VelLists_Register();
    }
    void TearDown() override
    {
        ResetListPaintCaches();
        Base::TearDown();
    }
};

// A global style and a 320 x 240 window for one list, which goes before the window.
class ListInWindowTest : public WithLists<ControlsTest>
{
protected:
    void SetUp() override
    {
        WithLists<ControlsTest>::SetUp();
        m_Style = std::make_unique<XStyle>();
        XStyle::SetGlobalStyle(m_Style.get());
        m_Window = std::make_unique<TestWindow>(XRect(0, 0, 320, 240));
    }
    void TearDown() override
    {
        m_List.reset();
        m_Window.reset();
        XStyle::SetGlobalStyle(nullptr);
        WithLists<ControlsTest>::TearDown();
    }

    std::unique_ptr<XStyle> m_Style;
    std::unique_ptr<TestWindow> m_Window;
    std::unique_ptr<XListView> m_List;
};

// A style that paints nothing but counts the row cells it is asked for.
class CountingStyle : public XStyle
{
public:
    void DrawListRow(XListRow* row, XRect const&, XCanvas&, int32_t, bool, bool, bool, bool, bool, bool) override
    {
        ++rowCells;
        if (row != nullptr)
            rows.push_back(row);
    }
    void DrawEmptyListRow(XCanvas&, XRect const&, bool) override { ++emptyCells; }

    int rowCells = 0;
    int emptyCells = 0;
    std::vector<XListRow*> rows;
};

// Rows of one or more text fields; the fixture owns them, as a list's user would.
class RowStore
{
public:
    XListStringRow* Make(std::vector<std::string> const& fields)
    {
        auto row = std::make_unique<XListStringRow>();
        for (std::string const& field : fields)
            row->AppendString(field.c_str(), XListRow::kText);
        m_Rows.push_back(std::move(row));
        return m_Rows.back().get();
    }

private:
    std::vector<std::unique_ptr<XListStringRow>> m_Rows;
};

// The first field of every row of the list, in display order.
inline std::vector<std::string> FirstFields(XListView const& list)
{
    std::vector<std::string> texts;
    for (int32_t p = 0; p < list.GetRowCount(); ++p) {
        XString text;
        list.GetRow(p)->GetFieldText(0, text);
        texts.emplace_back(text.CStr());
    }
    return texts;
}

// The positions whose rows are selected.
inline std::vector<int32_t> SelectedPositions(XListView const& list)
{
    std::vector<int32_t> positions;
    for (int32_t p = 0; p < list.GetRowCount(); ++p) {
        if (list.IsSelected(p))
            positions.push_back(p);
    }
    return positions;
}
