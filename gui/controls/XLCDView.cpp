/*
 * A character display that keeps columns × rows characters in a text buffer and renders them into
 * an offscreen canvas, which Draw copies to the view. Each write goes through SetChar, which
 * updates the buffer and draws the one cell. Rows, sub-rows and clearing build on SetChar, and
 * RebuildOffscreen redraws every row from the buffer. Writes made with lighting on also light the
 * field (a run of columns) they land in, in the lit colour. A per-field timer later darkens that
 * field by redrawing its cells. Inverted cells keep one bit each and swap the template colours.
 */
#include "gui/controls/XLCDView.h"

#include <cmath>
#include <cstring>

#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "runtime/XMessage.h"

namespace {

constexpr int32_t kCellTextFlags = 4; // centred across the cell

// Cell positions in 64 bits: a description's grid may be large enough to wrap 32 bits.
uint64_t cellIndex(unsigned long col, unsigned long row, unsigned long cols)
{
    return static_cast<uint64_t>(row) * cols + col;
}

} // namespace

// The create procedure of the view factory's "lcdview" row.
XQView* CreateLCDView()
{
    return new XLCDView;
}

XLCDView::XLCDView() = default;

XLCDView::~XLCDView()
{
    // The view owns its offscreen canvas.
    delete m_Offscreen;
}

// ---- Geometry and the picture ---------------------------------------------------------------

void XLCDView::AttachedToWindow()
{
    XQView::AttachedToWindow();
    uint64_t const cells = static_cast<uint64_t>(m_NumCols) * m_NumRows;
    // The buffer gets one character per cell, so the grid must be described before attach.
    // Example: 20 × 2 gives 40. A count above 0x7FFFFFFF leaves the buffer empty, and every later
    // write then fails the index checks.
    m_Text.SetLength(cells > 0x7FFFFFFF ? 0 : static_cast<int>(cells));
    makeOffscreen();
}

void XLCDView::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    // Before attach there is no canvas to remake; AttachedToWindow makes the first one.
    if (m_Offscreen != nullptr)
        makeOffscreen();
}

void XLCDView::makeOffscreen()
{
    delete m_Offscreen;
    XRect const bounds = GetBounds(true);
    // The canvas reaches from the origin to the bounds' far corner, so view coordinates address it
    // directly, as Draw's copy of bounds to bounds needs.
    m_Offscreen = XCanvas::AllocCanvas(bounds.right, bounds.bottom, false);
    m_Offscreen->Reset();
    RebuildOffscreen();
}

void XLCDView::resetCanvasGUI()
{
    // Restores the template font, colours and pen width, undoing the colours SetChar sets for lit
    // or inverted cells.
    if (m_Offscreen == nullptr)
        return;
    m_Offscreen->SetFont(GetFont());
    m_Offscreen->SetForeColor(GetTemplateForeColor());
    m_Offscreen->SetBackColor(GetTemplateBackColor());
    m_Offscreen->SetPenWidth(1);
}

void XLCDView::RecalcMaxTextWidth()
{
    if (m_Offscreen == nullptr || !m_TextWidthAuto)
        return;
    // Used only while the width is automatic. Example: canvas 200 wide, indent 8, 16 columns gives
    // 12.0 per column; no room or no columns gives 0.
    int32_t const room = m_Offscreen->Width() - m_LeftIndent;
    m_TextWidth = room > 0 && m_NumCols > 0 ? static_cast<float>(room) / static_cast<float>(m_NumCols) : 0.0f;
}

void XLCDView::FontChanged()
{
    // Only the width is recomputed here; the picture is redrawn on the next rebuild.
    RecalcMaxTextWidth();
}

void XLCDView::PropertyChanged()
{
    if (m_Offscreen == nullptr)
        return;
    RebuildOffscreen();
    Invalidate(GetBounds(true));
}

void XLCDView::RebuildOffscreen()
{
    if (m_Offscreen == nullptr)
        return;
    m_Offscreen->BeginDrawing();
    resetCanvasGUI();
    // The whole canvas is erased, then each row is redrawn from the buffer. Each row goes through
    // SetRow, so with brightening on the rows' fields are lit again and their timers started.
    m_Offscreen->EraseRect(XRect(0, 0, m_Offscreen->Width(), m_Offscreen->Height()));
    RecalcMaxTextWidth();
    for (unsigned long r = 0; r < m_NumRows; ++r) {
        uint64_t const start = cellIndex(0, r, m_NumCols);
        // Stops at the first row whose start lies past the buffer, as when the buffer is empty.
        if (start >= static_cast<uint64_t>(m_Text.Length()))
            break;
        XString row;
        row.SetFromSubstring(m_Text, static_cast<int>(start), static_cast<int>(start + m_NumCols));
        SetRow(row.CStr(), r);
    }
    m_Offscreen->EndDrawing();
}

void XLCDView::SetBackgroundImage(XImage* image)
{
    m_BackgroundImage = image;
    // The picture is rebuilt at once.
    RebuildOffscreen();
}

int32_t XLCDView::cellHeight() const
{
    XFont* font = m_Offscreen != nullptr ? m_Offscreen->GetFont() : nullptr;
    // The font's text height sets each row's height; 10 is used without a canvas or font.
    return font != nullptr ? font->GetTextHeight(true) : 10;
}

XRect XLCDView::GetCellRect(unsigned long col, unsigned long row) const
{
    int32_t const h = cellHeight();
    XRect cell;
    // Example: cell height 12, line spacing 2, top indent 4, row 1 gives top 18 and bottom 30.
    cell.top = static_cast<int32_t>((h + m_LineSpacing) * static_cast<int64_t>(row) + m_TopIndent);
    cell.bottom = cell.top + h;
    // The left edge floors col × width, so fractional widths do not build up error. Example: width
    // 12.5, indent 8, column 3 gives 37 + 8 = 45, and the right edge 57.5 truncates to 57.
    cell.left = static_cast<int32_t>(std::floor(static_cast<double>(col) * m_TextWidth)) + m_LeftIndent;
    cell.right = static_cast<int32_t>(static_cast<float>(cell.left) + m_TextWidth);
    return cell;
}

// ---- Writing ----------------------------------------------------------------------------

void XLCDView::SetChar(unsigned char ch, unsigned long col, unsigned long row, bool redraw, bool light)
{
    // Writes outside the grid, or before the canvas exists, are dropped.
    if (row >= m_NumRows || col >= m_NumCols || m_Offscreen == nullptr)
        return;
    uint64_t const index = cellIndex(col, row, m_NumCols);
    if (index >= static_cast<uint64_t>(m_Text.Length()))
        return;
    // Colours are reset first, so a lit or inverted cell drawn before does not pass its colours on
    // to this one.
    resetCanvasGUI();
    // Characters IsValidChar rejects are stored and shown as a space.
    unsigned char const shown = IsValidChar(ch) ? ch : ' ';
    m_Text.SetCh(static_cast<unsigned int>(index), shown);
    XRect const cell = GetCellRect(col, row);

    m_Offscreen->BeginDrawing();
    if (light && m_Brighten) {
        // lightField may redraw the whole field through SetChar. It marks the field lit before
        // that loop, so those inner calls only restart the timer and do not recurse further.
        lightField(col, row);
        m_Offscreen->SetForeColor(m_LitColor);
    }
    // Inversion is applied after lighting, so an inverted lit cell uses the swapped template
    // colours, not the lit colour.
    if (index < static_cast<uint64_t>(m_Inverted.GetCount()) && m_Inverted.Get(static_cast<int32_t>(index))) {
        m_Offscreen->SetForeColor(GetTemplateBackColor());
        m_Offscreen->SetBackColor(GetTemplateForeColor());
    }
    // The erase reaches one pixel past the cell's right edge before the character is drawn,
    // centred, in the cell.
    m_Offscreen->EraseRect(XRect(cell.left, cell.top, cell.right + 1, cell.bottom));
    char const text[2] = {static_cast<char>(shown), 0};
    m_Offscreen->DrawString(cell, XUString(text), kCellTextFlags, -1);
    m_Offscreen->EndDrawing();
    if (redraw)
        Invalidate(GetBounds(true));
}

void XLCDView::SetSubRow(char const* text, unsigned long row, unsigned long col)
{
    if (row >= m_NumRows || text == nullptr)
        return;
    size_t length = std::strlen(text);
    // Text is clipped to the columns left from col. Example: 20 columns, col 15, "HELLO WORLD"
    // writes "HELLO". A col past the row's end writes nothing.
    size_t const room = col < m_NumCols ? m_NumCols - col : 0;
    if (length > room)
        length = room;
    for (size_t i = 0; i < length; ++i)
        SetChar(static_cast<unsigned char>(text[i]), col + i, row, false, true);
    Invalidate(GetBounds(true));
}

void XLCDView::SetRow(char const* text, unsigned long row)
{
    if (row >= m_NumRows || text == nullptr)
        return;
    // A shorter text first blanks the whole row, so characters past its end do not remain; a
    // longer one is clipped by SetSubRow.
    if (std::strlen(text) < m_NumCols) {
        for (unsigned long c = 0; c < m_NumCols; ++c)
            SetChar(' ', c, row, false, true);
        Invalidate(GetBounds(true));
    }
    SetSubRow(text, row, 0);
    Invalidate(GetBounds(true));
}

void XLCDView::ClearRow(long row)
{
    // A negative row converts to a large unsigned value, which SetChar rejects.
    for (unsigned long c = 0; c < m_NumCols; ++c)
        SetChar(' ', c, static_cast<unsigned long>(row), false, true);
    Invalidate(GetBounds(true));
}

void XLCDView::clearAll()
{
    for (unsigned long r = 0; r < m_NumRows; ++r)
        ClearRow(static_cast<long>(r));
}

void XLCDView::SetTextBuffer(long index, unsigned char ch)
{
    // Changes the buffer only; the character shows on the next rebuild.
    if (index >= 0 && index < m_Text.Length())
        m_Text.SetCh(static_cast<unsigned int>(index), IsValidChar(ch) ? ch : ' ');
}

// ---- Inverted characters ------------------------------------------------------------------

void XLCDView::InvertCharacters(int row, int col, int count, bool on)
{
    if (row == -1) {
        // Row -1 clears every bit; the picture shows this on the next rebuild.
        m_Inverted.SetAll(false);
        return;
    }
    // The 64-bit sum keeps col + count from wrapping; the whole run must fit in the row.
    if (row < 0 || col < 0 || count < 0 || static_cast<unsigned long>(row) >= m_NumRows ||
        static_cast<uint64_t>(col) + static_cast<uint64_t>(count) > m_NumCols)
        return;
    for (int i = 0; i < count; ++i) {
        uint64_t const index = cellIndex(static_cast<unsigned long>(col + i), static_cast<unsigned long>(row), m_NumCols);
        // Only characters the display holds have a bit: a grid described far larger than
        // the text it was given cannot make the bit array grow without bound.
        if (index >= static_cast<uint64_t>(m_Text.Length()))
            return;
        if (index >= static_cast<uint64_t>(m_Inverted.GetCount()))
            m_Inverted.Resize(static_cast<int32_t>(index) + 1, false);
        m_Inverted.Replace(static_cast<int32_t>(index), on);
    }
    // A full rebuild redraws every cell with its new colours.
    RebuildOffscreen();
}

bool XLCDView::IsCharInverted(int row, int col) const
{
    if (row < 0 || col < 0 || static_cast<unsigned long>(row) >= m_NumRows ||
        static_cast<unsigned long>(col) >= m_NumCols)
        return false;
    uint64_t const index = cellIndex(static_cast<unsigned long>(col), static_cast<unsigned long>(row), m_NumCols);
    // Cells beyond the bit array count as not inverted.
    return index < static_cast<uint64_t>(m_Inverted.GetCount()) && m_Inverted.Get(static_cast<int32_t>(index));
}

// ---- Fields -------------------------------------------------------------------------------

unsigned long XLCDView::fieldWidth() const
{
    // Whole columns per field: 20 columns in 4 fields gives 5.
    return m_NumFields == 0 ? 0 : m_NumCols / m_NumFields;
}

unsigned long XLCDView::GetFieldIndex(unsigned long col, unsigned long row) const
{
    unsigned long const width = fieldWidth();
    if (m_NumFields == 0 || width < 1)
        return 0;
    // Fields are numbered row by row: 4 fields of width 5, row 1, column 12 gives 4 + 2 = 6.
    return row * m_NumFields + col / width;
}

bool XLCDView::FieldIsLit(unsigned long index) const
{
    return index < m_LitFields.size() && m_LitFields[index] != 0;
}

void XLCDView::sizeLitTable()
{
    // One entry per field per row, all dark; any lit state is dropped.
    m_LitFields.assign(static_cast<size_t>(m_NumFields) * m_NumRows, 0);
}

void XLCDView::SetNumFields(unsigned long n)
{
    // Zero fields becomes one.
    m_NumFields = n == 0 ? 1 : n;
    sizeLitTable();
}

void XLCDView::SetNumRows(long n)
{
    m_NumRows = static_cast<unsigned long>(n);
    sizeLitTable();
}

void XLCDView::lightField(unsigned long col, unsigned long row)
{
    if (!m_Brighten)
        return;
    unsigned long const index = GetFieldIndex(col, row);
    // A write into a lit field only keeps it lit longer; the first lights it.
    if (!FieldIsLit(index)) {
        if (index >= m_LitFields.size())
            m_LitFields.resize(index + 1, 0);
        m_LitFields[index] = 1;
        unsigned long const width = fieldWidth();
        // The field's first column is its place within the row times the field width.
        unsigned long const first = m_NumFields == 0 ? 0 : (index % m_NumFields) * width;
        for (unsigned long c = first; c < first + width; ++c) {
            uint64_t const at = cellIndex(c, row, m_NumCols);
            if (at < static_cast<uint64_t>(m_Text.Length()))
                SetChar(static_cast<unsigned char>(m_Text.GetCh(static_cast<unsigned int>(at))), c, row, true, true);
        }
    }
    // Adding the timer again replaces the running one at once. Removing it first would not
    // do: a removal is posted and would take the new timer with it, leaving the field lit.
    AddTimer(kXLCDFieldTimerBase + static_cast<int32_t>(index), m_BrightTimeout, true);
}

void XLCDView::darkenField(unsigned long index)
{
    if (index < m_LitFields.size())
        m_LitFields[index] = 0;
    if (!m_Brighten || m_NumFields == 0)
        return;
    // The field's row and columns are found from its index, the inverse of GetFieldIndex.
    unsigned long const row = index / m_NumFields;
    unsigned long const width = fieldWidth();
    unsigned long const first = (index % m_NumFields) * width;
    for (unsigned long c = first; c < first + width; ++c) {
        uint64_t const at = cellIndex(c, row, m_NumCols);
        if (at < static_cast<uint64_t>(m_Text.Length()))
            SetChar(static_cast<unsigned char>(m_Text.GetCh(static_cast<unsigned int>(at))), c, row, true, false);
    }
}

void XLCDView::TimerPulse(int timerId)
{
    // Timer ids from the base upward are field timers, and the offset is the field index; every
    // timer is also passed on to the view.
    if (timerId >= kXLCDFieldTimerBase &&
        static_cast<uint64_t>(timerId - kXLCDFieldTimerBase) <= static_cast<uint64_t>(m_LitFields.size()))
        darkenField(static_cast<unsigned long>(timerId - kXLCDFieldTimerBase));
    XQView::TimerPulse(timerId);
}

// ---- Descriptions, messages, drawing -----------------------------------------------------------

void XLCDView::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    int32_t value = 0;
    if (desc.FindInt32("numRows", &value) == kXNoErr) {
        // The value passes through uint32_t, so a negative count becomes a large one. A new row
        // count resizes the lit table, clearing every field.
        m_NumRows = static_cast<unsigned long>(static_cast<uint32_t>(value));
        sizeLitTable();
    }
    if (desc.FindInt32("numCols", &value) == kXNoErr)
        m_NumCols = static_cast<unsigned long>(static_cast<uint32_t>(value));
    if (desc.FindInt32("leftIndent", &value) == kXNoErr)
        m_LeftIndent = value;
    if (desc.FindInt32("topIndent", &value) == kXNoErr)
        m_TopIndent = value;
    if (desc.FindInt32("lineSpacing", &value) == kXNoErr)
        m_LineSpacing = value;
    if (desc.FindInt32("textWidth", &value) == kXNoErr) {
        // A given text width turns the automatic width off.
        m_TextWidth = static_cast<float>(value);
        m_TextWidthAuto = false;
    }
    if (desc.FindInt32("numFields", &value) == kXNoErr)
        m_NumFields = static_cast<unsigned long>(static_cast<uint32_t>(value));
    bool flag = false;
    if (desc.FindBool("brighten", &flag) == kXNoErr)
        m_Brighten = flag;
    if (desc.FindInt32("brightTimeout", &value) == kXNoErr)
        m_BrightTimeout = static_cast<uint32_t>(value);
    XRGB colour;
    if (desc.FindColor("litColor", colour) == kXNoErr)
        m_LitColor = colour;
}

void XLCDView::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    switch (message->GetCode()) {
    case kXMsgLCDSetRow:
        // The three writing messages return here and do not reach the view's handler; the others
        // below fall through to it.
        SetRow(message->GetString("lcd_text"), static_cast<unsigned long>(message->GetInt32("row")));
        return;
    case kXMsgLCDSetSubRow:
        SetSubRow(message->GetString("lcd_text"), static_cast<unsigned long>(message->GetInt32("row")),
                  static_cast<unsigned long>(message->GetInt32("col")));
        return;
    case kXMsgLCDSetChar: {
        signed char ch = 0;
        // A missing character field leaves ch at 0, which then goes through SetChar's validity
        // check.
        message->FindInt8("lcd_char", &ch);
        SetChar(static_cast<unsigned char>(ch), static_cast<unsigned long>(message->GetInt32("col")),
                static_cast<unsigned long>(message->GetInt32("row")), true, true);
        return;
    }
    case kXMsgLCDClear:
        clearAll();
        break;
    case kXMsgLCDInvert:
        InvertCharacters(message->GetInt32("row"), message->GetInt32("startCol"), message->GetInt32("len"),
                         message->GetBool("doInvert"));
        break;
    case kXMsgLCDColumns:
        m_NumCols = static_cast<unsigned long>(static_cast<uint32_t>(message->GetInt32("numLCDCols")));
        // The grid is cleared, then redrawn from the buffer for the new column count.
        clearAll();
        RebuildOffscreen();
        Invalidate(GetBounds(true));
        break;
    case kXMsgLCDTextWidth:
        m_TextWidth = static_cast<float>(message->GetInt32("textWidth"));
        m_TextWidthAuto = false;
        clearAll();
        RebuildOffscreen();
        Invalidate(GetBounds(true));
        break;
    default:
        break;
    }
    XQView::ReceiveMessage(message);
}

void XLCDView::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XRect const bounds = GetBounds(true);
    if (m_Offscreen == nullptr) {
        // Before attach there is no canvas, and the bounds are filled red.
        canvas.FillRect(bounds, gRedRGB);
        return;
    }
    // The canvas shares the view's coordinates, so the same rectangle serves as source and
    // destination.
    canvas.Blit(m_Offscreen, bounds, bounds, kBlitCopy);
}
