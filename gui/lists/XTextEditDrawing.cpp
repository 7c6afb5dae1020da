// The visual half of the text edit engine: positions to pixels and back, the cursor and
// its blinking, drawing the text, the selection and the disabled look, and the mouse.

#include <algorithm>

#include "gui/lists/XTextEdit.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XInputQueries.h"

namespace {

// One blink phase is shared by every edit. IdleCursor flips it and Draw reads it to decide whether
// the cursor bar is filled.
bool gCursorBlinkVal = false;

// Pixels added on each side of the 1-pixel cursor when erasing it, so no trace of the bar is left.
constexpr int32_t kCursorEraseMargin = 2;
constexpr int32_t kSelectionMargin = 2;
// How far past the visible edge MakeCursorVisible scrolls, so the cursor does not sit right on the
// border.
constexpr int32_t kScrollMargin = 12;
// Half-transparent, so the selection fill lets the text drawn beneath it show through.
constexpr unsigned char kSelectionAlpha = 128;

// Orders points by row first, then column. For example, (5,0) comes before (2,1).
bool before(XPoint const& a, XPoint const& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

bool isEmpty(XRect const& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A disabled field's text: half as bright, or, where that would be too dark to read
// (dark text on a dark field), the colour lightened instead.
XRGB dimmedText(XRGB colour)
{
    XRGB dimmed = colour;
    dimmed.r = static_cast<unsigned char>(colour.r * 50 / 100);
    dimmed.g = static_cast<unsigned char>(colour.g * 50 / 100);
    dimmed.b = static_cast<unsigned char>(colour.b * 50 / 100);
    // Only the red channel decides. For example, (200,30,30) halves to (100,15,15) and is kept.
    // (40,40,40) halves to a red of 20, so it is lightened instead.
    if (dimmed.r > 30)
        return dimmed;
    int const brightest = std::max({int(colour.r), int(colour.g), int(colour.b)});
    // The lift is 100 unless that would push the brightest channel past 255. For example,
    // (40,40,40) becomes (140,140,140). (20,230,20) gets k = 25 and becomes (45,255,45).
    int const k = brightest + 100 > 255 ? 255 - brightest : 100;
    XRGB lighter = colour;
    lighter.r = static_cast<unsigned char>(colour.r + k);
    lighter.g = static_cast<unsigned char>(colour.g + k);
    lighter.b = static_cast<unsigned char>(colour.b + k);
    return lighter;
}

XRGB dimmedBack(XRGB colour)
{
    // Each channel is scaled to 90% with integer division, so 200 becomes 180.
    colour.r = static_cast<unsigned char>(colour.r * 90 / 100);
    colour.g = static_cast<unsigned char>(colour.g * 90 / 100);
    colour.b = static_cast<unsigned char>(colour.b * 90 / 100);
    return colour;
}

} // namespace

bool XTextEdit::CursorBlinkPhase()
{
    return gCursorBlinkVal;
}

void XTextEdit::SetCursorBlinkPhase(bool on)
{
    gCursorBlinkVal = on;
}

XString XTextEdit::ShownText() const
{
    if (!m_PasswordMode)
        return m_Text;
    // One asterisk per character, so the drawn text has as many glyphs as pixelX measures.
    return XString::RepeatedString("*", GetLength());
}

int32_t XTextEdit::textWidth(XString const& text)
{
    // Empty text is 0 wide without asking the font.
    if (text.Length() == 0)
        return 0;
    return GetFont()->GetTextWidth(XUString(text), true);
}

int32_t XTextEdit::pixelX(int32_t charIndex)
{
    // In password mode the width of the first charIndex asterisks is measured, with the count
    // clamped to the text length. Otherwise the real prefix is measured.
    if (m_PasswordMode)
        return textWidth(XString::RepeatedString("*", std::clamp(charIndex, 0, GetLength())));
    return textWidth(charRange(0, charIndex));
}

// ---- Positions and pixels -----------------------------------------------------------------

XPoint XTextEdit::CharPositionToPixels(XPoint const& position)
{
    // The text is drawn shifted by the scroll offset, so positions are where they show.
    return XPoint(pixelX(position.x) + m_Scroll.x, 2);
}

XPoint XTextEdit::PixelsToCharPosition(XPoint const& point)
{
    // The text starts at the bounds' left edge shifted by the scroll, matching where RenderLine
    // draws it.
    int32_t const origin = GetBounds(true).left + m_Scroll.x;
    int32_t const length = GetLength();
    int32_t previous = 0;
    for (int32_t index = 0; index < length; ++index) {
        int32_t const width = pixelX(index + 1);
        // Prefixes are measured afresh for each character until one ends at or past the point. A
        // point beyond all text gives the end position.
        if (point.x <= origin + width) {
            // Past the middle of the character is after it.
            int32_t const half = (width - previous + 1) / 2;
            // Example: a character spans 10 to 20 with origin 0. At x = 16, half = 5 is more than
            // 20 - 16 = 4, so the point lands after the character. At x = 14, it lands before.
            return XPoint(half > origin + width - point.x ? index + 1 : index, 0);
        }
        previous = width;
    }
    return XPoint(length, 0);
}

void XTextEdit::GetCursorRect(XRect& rect)
{
    int32_t const left = CharPositionToPixels(m_Cursor).x;
    rect = XRect(left, 0, left + 1, GetBounds(true).bottom);
}

XRect XTextEdit::GetSelRangeRect()
{
    int32_t const a = CharPositionToPixels(m_SelStart).x;
    int32_t const b = CharPositionToPixels(m_SelEnd).x;
    // The ends are put in order, because the selection may run backwards, and widened so the
    // invalidated area covers the fill's extra pixels.
    return XRect(std::min(a, b) - kSelectionMargin, 0, std::max(a, b) + kSelectionMargin, GetBounds(true).bottom);
}

void XTextEdit::InvalSelRange()
{
    Invalidate(GetSelRangeRect());
}

void XTextEdit::GetLineRect(XRect& rect, int32_t)
{
    rect = GetBounds(true);
    rect.top = 0;
}

void XTextEdit::ScrollTo(XPoint position)
{
    // Scroll never goes positive: the text can only move left of its origin. A request that
    // changes nothing skips the repaint.
    XPoint const scroll(std::min(position.x, 0), 0);
    if (scroll == m_Scroll)
        return;
    m_Scroll = scroll;
    Invalidate(GetBounds(true));
}

void XTextEdit::MakeCursorVisible()
{
    int32_t const cx = CharPositionToPixels(m_Cursor).x;
    int32_t const left = GetBounds(true).left;
    XQView* parent = GetParent();
    // The parent's width is used when there is a parent: the edit itself is far wider than what
    // shows.
    int32_t const width = parent != nullptr ? parent->Width() : Width();
    int32_t shift = 0;
    if (cx < left)
        shift = left - cx + kScrollMargin;
    else if (cx >= left + width)
        shift = left + width - cx - kScrollMargin;
    else
        return;
    ScrollTo(XPoint(std::min(m_Scroll.x + shift, 0), 0));
}

// ---- The cursor ---------------------------------------------------------------------------

void XTextEdit::EraseCursor()
{
    // While a selection exists no cursor bar is drawn, so there is nothing to erase.
    if (HasSelection())
        return;
    XRect rect;
    GetCursorRect(rect);
    Invalidate(XRect(rect.left - kCursorEraseMargin, rect.top, rect.right + kCursorEraseMargin, rect.bottom));
}

void XTextEdit::DrawCursor()
{
    if (s_FocusEdit != this || HasSelection())
        return;
    XRect rect;
    GetCursorRect(rect);
    // Only invalidates. Draw then paints the bar or not according to the blink phase.
    Invalidate(rect);
}

void XTextEdit::IdleCursor()
{
    if (!HasInternalFocus() || HasSelection())
        return;
    // Only an edit with focus toggles the phase, and each toggle repaints just the cursor strip.
    gCursorBlinkVal = !gCursorBlinkVal;
    XRect rect;
    GetCursorRect(rect);
    Invalidate(rect);
}

// ---- Drawing ------------------------------------------------------------------------------

void XTextEdit::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (!IsTransparent())
        canvas.EraseRect(GetVisBounds());
    RenderLine(canvas, 0);
    if (HasInternalFocus() && gCursorBlinkVal) {
        XRect rect;
        GetCursorRect(rect);
        // The cursor is filled after the text so it stays on top, in the canvas's current fore
        // colour.
        canvas.FillRect(rect);
    }
}

void XTextEdit::RenderLine(XCanvas& canvas, int32_t line)
{
    LoadCanvasDefaults(canvas);
    // Disabled colours are set before any erase or drawing, so both the background and the text
    // use them.
    if (!ownerEnabled()) {
        canvas.SetForeColor(dimmedText(canvas.GetForeColor()));
        canvas.SetBackColor(dimmedBack(canvas.GetBackColor()));
    }
    XRect clip;
    if (!Intersect(GetBounds(true), GetVisBounds(), clip))
        return;
    clip.top = std::max(clip.top, 0);
    if (isEmpty(clip))
        return;
    if (!IsTransparent())
        canvas.EraseRect(clip);

    XPoint const s = before(m_SelEnd, m_SelStart) ? m_SelEnd : m_SelStart;
    XPoint const e = before(m_SelEnd, m_SelStart) ? m_SelStart : m_SelEnd;
    int32_t const length = GetLength();
    int32_t const sx = s.x;
    // The selection is normalised into a start and a count. The count is cut so it never runs past
    // the text's end.
    int32_t n = e.x - s.x;
    if (sx + n > length)
        n = length - sx;

    XString const shown = ShownText();
    if (shown.Length() > 0) {
        // The line's own height, in the middle of the edit: a taller rectangle would be
        // centred once more by the canvas and set the text low, off the labels beside it.
        int32_t const textHeight = GetFont()->GetTextHeight(true);
        int32_t const half = (clip.bottom - clip.top) / 2;
        // Example: a clip 20 high with text 13 high gives top = clip.top + 4. Negative offsets are
        // clamped to 0.
        int32_t const top = clip.top + std::max(half - textHeight / 2, 0);
        if (HasInternalFocus() || GetTextJustification() != kXJustifyCenter) {
            XRect const where(GetBounds(true).left + m_Scroll.x, top, clip.right, top + textHeight);
            canvas.DrawString(where, XUString(shown), kXJustifyLeft, -1);
        } else {
            // A centred field that is not being edited shows its text in the middle of the
            // field, whatever the scroll.
            XQView* parent = GetParent();
            XRect area = parent != nullptr ? parent->GetBounds(true) : GetBounds(true);
            area.left += 1;
            area.right -= 1;
            area.top = top;
            area.bottom = top + textHeight;
            canvas.DrawString(area, XUString(shown), kXJustifyCenter, -1);
        }
    }
    if (!HasSelection())
        return;
    // A selection starting at 0 is filled from the clip's left edge.
    int32_t const x0 = sx > 0 ? CharPositionToPixels(XPoint(sx, line)).x : clip.left;
    if (n > 0) {
        int32_t const x1 = CharPositionToPixels(XPoint(sx + n, line)).x;
        canvas.SetForeColor(m_HiliteBack);
        // The selection colour is laid over the text already drawn, 2 pixels past its end.
        canvas.FillRectAlpha(XRect(x0, clip.top, x1 + 2, clip.bottom), kSelectionAlpha);
    }
}

// ---- The mouse ----------------------------------------------------------------------------

int32_t XTextEdit::GetPartCursor(XPoint const& point)
{
    if (m_ReadOnly || !ownerEnabled())
        return kXCursorArrow;
    if (!m_TimeEdit || !HasSelection())
        return kXCursorTextBeam;
    XPoint start;
    XPoint end;
    // Step arrows show only when the selection is exactly the field around the cursor.
    SetSelToField(start, end);
    if (start != m_SelStart || end != m_SelEnd)
        return kXCursorTextBeam;
    int32_t const x0 = CharPositionToPixels(m_SelStart).x;
    int32_t const x1 = CharPositionToPixels(m_SelEnd).x;
    int32_t const h = GetBounds(true).bottom - GetBounds(true).top;
    if (point.x < x0 || point.x > x1 || point.y < 0 || point.y > h)
        return kXCursorTextBeam;
    // The lower half of the field steps down and the upper half steps up.
    return point.y > h / 2 ? kXCursorStepDown : kXCursorStepUp;
}

bool XTextEdit::MouseDown(XPoint const& point, unsigned int button)
{
    if (button != kXMouseLeft)
        return XQView::MouseDown(point, button);
    if (m_ReadOnly || !ownerEnabled())
        return true;
    m_Tracking = true;
    MakeFocus(true);
    bool const doubleClick = IsDoubleClick();
    bool const shift = HasShiftAsync();

    int32_t const part = GetPartCursor(point);
    if (part == kXCursorStepUp || part == kXCursorStepDown) {
        m_StepUp = part == kXCursorStepUp;
        IncDecField(m_StepUp, 1);
        // Holding the button keeps stepping through the timer. MouseUp removes it.
        AddTimer(kXTextStepTimer, kXTextStepPeriod, false);
        return true;
    }
    if (m_Changed) {
        m_Changed = false;
        // A pending edit is committed before the click moves the cursor away from it.
        sendToOwner(kXMsgEditCommitted);
    }
    // The old cursor stays the drag anchor for a shift-click. A plain click or double-click resets
    // it below.
    gTrackingAnchor = m_Cursor;
    MoveCursorTo(PixelsToCharPosition(point));
    XPoint const c = m_Cursor;

    if (shift) {
        XPoint s = m_SelStart;
        XPoint e = m_SelEnd;
        if (before(c, s))
            s = c;
        else if (before(e, c))
            e = c;
        else if (c.x <= s.x + (e.x - s.x) / 2)
            s = c;
        else
            e = c;
        SetSelectionRange(s, e, true);
        return true;
    }
    if (doubleClick && m_TimeEdit) {
        XPoint start;
        XPoint end;
        SetSelToField(start, end);
        SetSelectionRange(start, end, false);
        // Marks the field changed, so the next click or commit reports it.
        m_Changed = true;
        Invalidate(GetBounds(true));
        return true;
    }
    if (doubleClick)
        SelectAll();
    else
        SetSelectionRange(c, c, true);
    gTrackingAnchor = m_Cursor;
    return true;
}

bool XTextEdit::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (m_ReadOnly || !m_Tracking || m_Stepping || !ownerEnabled())
        return XQView::MouseMove(point, buttons);
    XPoint const q = PixelsToCharPosition(point);
    // Dragging selects between the anchor and the pointer, in order, and only resets the selection
    // when it differs.
    XPoint const lo = before(q, gTrackingAnchor) ? q : gTrackingAnchor;
    XPoint const hi = before(q, gTrackingAnchor) ? gTrackingAnchor : q;
    if (lo != m_SelStart || hi != m_SelEnd)
        SetSelectionRange(lo, hi, true);
    return true;
}

bool XTextEdit::MouseUp(XPoint const&, unsigned int)
{
    // Ends dragging and any stepping that is running.
    m_Tracking = false;
    if (m_Stepping) {
        RemoveTimer(kXTextStepTimer);
        m_Stepping = false;
    }
    return true;
}

void XTextEdit::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    // After a resize the scroll is corrected so the cursor is still in view.
    MakeCursorVisible();
}
