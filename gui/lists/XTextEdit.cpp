/*
 * Implements the one-line editing engine. The text lives as bytes in m_Text, while every position
 * counts characters, so each access goes through charStarts to map a character index to a byte
 * offset. InsertString and Delete are the primitives that typing, paste and undo all use;
 * IncDecField instead rewrites m_Text directly. Undo records are kept newest first in m_Undo, and
 * their summed cost is trimmed against m_UndoLimit. KeyDown filters keys in a fixed order: owner
 * enabled, Ctrl editing keys, read-only, time-field commit, navigation, then plain typing.
 * Activation registers the focused edit and starts the blink timer; deactivation commits a changed
 * text to the owner.
 */
#include "gui/lists/XTextEdit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/XClock.h"
#include "foundation/XUtf8.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/XNativeWindow.h"
#include "runtime/XClipboard.h"
#include "runtime/XMessage.h"
#include "runtime/XToolkitText.h"

// Set by Activated(true) and cleared by Activated(false) or the destructor; MoveHoriz and
// HasInternalFocus act only when it points at this edit.
XTextEdit* XTextEdit::s_FocusEdit = nullptr;
XPoint gTrackingAnchor;

namespace {

// Every record costs this much besides its text, so that many empty records still count.
constexpr int32_t kUndoRecordCost = 24;
// Trimming never leaves fewer records than this.
constexpr int32_t kUndoKeep = 6;
// Typing after a rest this long (in ticks, about milliseconds) starts a new undo run.
constexpr uint32_t kTypingPause = 1000;

// Orders by line, then by character; with y fixed at 0 this reduces to comparing x.
bool before(XPoint const& a, XPoint const& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// The separators between the numeric fields of a time code, as SetSelToField reads them.
bool isSeparator(XString const& character)
{
    return character == ":" || character == ".";
}

// What a field's text can hold of what is typed: any character but the control codes.
bool isTextCharacter(XKey key)
{
    // Rejects the C0 controls below 32, DEL (127) and the C1 controls 0x80 to 0x9F: Tab (9) and
    // 0x85 are refused, while 0xE9 is accepted.
    return key >= 32 && key != 127 && !(key >= 0x80 && key <= 0x9F);
}

bool isDigit(XKey key)
{
    return key >= '0' && key <= '9';
}

// Insertion records carry no text, so each one costs exactly 24; a deletion of "abc" costs 27.
int32_t costOf(UndoNode const& node)
{
    return kUndoRecordCost + node.text.Length();
}

// A field's number; a field too long for 64 bits reads as the largest one rather than
// wrapping.
long long fieldValue(XString const& field)
{
    return std::strtoll(field.CStr(), nullptr, 10);
}

} // namespace

// A null label becomes the empty string.
XTextEdit::XTextEdit(XTextEditView* owner, XRect const& frame, char const* label) : XQView(frame), m_Owner(owner)
{
    SetLabel(label != nullptr ? label : "", 0);
}

XTextEdit::~XTextEdit()
{
    // Without this, a destroyed edit would stay the process-wide focus and be dereferenced later.
    if (s_FocusEdit == this)
        s_FocusEdit = nullptr;
}

void XTextEdit::SetPasswordMode(bool password)
{
    m_PasswordMode = password;
}

// ---- Characters ---------------------------------------------------------------------------

std::vector<int32_t> XTextEdit::charStarts() const
{
    // Text that is not valid UTF-8 is drawn byte for byte, so it is edited byte for byte.
    std::vector<size_t> const starts = XCharacterStarts(m_Text.CStr(), static_cast<size_t>(m_Text.Length()));
    return std::vector<int32_t>(starts.begin(), starts.end());
}

int32_t XTextEdit::GetLength() const
{
    // The trailing entry of charStarts is the byte length, so the count is one less than the size:
    // "h\xC3\xA9llo" (6 bytes) has starts 0,1,3,4,5,6 and a length of 5.
    return static_cast<int32_t>(charStarts().size()) - 1;
}

int32_t XTextEdit::byteOffset(int32_t charIndex) const
{
    std::vector<int32_t> const starts = charStarts();
    int32_t const last = static_cast<int32_t>(starts.size()) - 1;
    // An out-of-range index maps to the start or the end of the text; index 99 on a 5-character
    // text gives the byte length. Every call rebuilds the start table from the whole text.
    return starts[static_cast<size_t>(std::clamp(charIndex, 0, last))];
}

XString XTextEdit::charRange(int32_t from, int32_t to) const
{
    std::vector<int32_t> const starts = charStarts();
    int32_t const last = static_cast<int32_t>(starts.size()) - 1;
    int32_t const a = starts[static_cast<size_t>(std::clamp(from, 0, last))];
    int32_t const b = starts[static_cast<size_t>(std::clamp(to, 0, last))];
    // Empty when the clamped range is empty or reversed.
    return b > a ? XString(m_Text.CStr() + a, b - a) : XString();
}

XString XTextEdit::charAt(int32_t index) const
{
    if (index < 0 || index >= GetLength())
        return XString();
    return charRange(index, index + 1);
}

// The text is a single line, so a point on a later line means the end of the text, and a point on
// an earlier line or with negative x means the start.
XPoint XTextEdit::clampToText(XPoint p) const
{
    int32_t const length = GetLength();
    if (p.y > 0)
        return XPoint(length, 0);
    if (p.y < 0 || p.x < 0)
        return XPoint(0, 0);
    if (p.x > length)
        return XPoint(length, 0);
    return p;
}

// ---- Owner --------------------------------------------------------------------------------

bool XTextEdit::ownerEnabled() const
{
    // Without an owner the edit counts as enabled.
    return m_Owner == nullptr || m_Owner->IsEnabled();
}

void XTextEdit::sendToOwner(unsigned int code)
{
    if (m_Owner == nullptr)
        return;
    // The owner handles the message before this call returns.
    XMessage message(code);
    m_Owner->ReceiveMessage(&message);
}

void XTextEdit::ownerEditComplete()
{
    if (m_Owner != nullptr)
        m_Owner->EditComplete();
}

// ---- Editing ------------------------------------------------------------------------------

void XTextEdit::Clear()
{
    m_Text = XString();
    // SetCursor already clamps the cursor to the new empty text; the selection points keep their
    // old values.
    SetCursor(0, 0);
    ScrollTo(XPoint(0, 0));
    Invalidate(GetBounds(true));
}

// Splices the bytes at the clamped point and then recounts characters in the new text. For
// example, inserting "xy" into "ab" at x=1 gives byte offset 1 and text "axyb", so first=1,
// inserted=2, and the record covers [1,3). The cursor advances by the inserted count even when at
// points somewhere else, and is capped at the new length.
void XTextEdit::InsertString(XPoint const* at, XUString const& text, bool addUndo)
{
    XPoint const where = clampToText(at != nullptr ? *at : m_Cursor);
    int32_t const offset = byteOffset(where.x);
    int32_t const added = text.Length();
    XString joined(m_Text.CStr(), offset);
    joined += text;
    joined += XString(m_Text.CStr() + offset);
    m_Text = joined;
    // Counted in the new text: an insertion can change how the text reads (valid or not).
    std::vector<int32_t> const starts = charStarts();
    auto charIndexOf = [&starts](int32_t byte) {
        return static_cast<int32_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
    };
    int32_t const first = charIndexOf(offset);
    int32_t const inserted = charIndexOf(offset + added) - first;
    m_Cursor.x = std::min(m_Cursor.x + inserted, static_cast<int32_t>(starts.size()) - 1);
    // The record keeps only the range, since undoing an insertion just deletes that range.
    if (addUndo) {
        auto* node = new UndoNode;
        node->kind = UndoNode::kInsertion;
        node->start = XPoint(first, 0);
        node->end = XPoint(first + inserted, 0);
        AddUndoNode(node);
    }
    MakeCursorVisible();
    Invalidate(GetBounds(true));
}

void XTextEdit::InsertChar(char c)
{
    char const text[2] = {c, 0};
    InsertString(nullptr, XUString(text), true);
}

void XTextEdit::Delete(XPoint a, XPoint b, bool addUndo)
{
    // The points are ordered and lo is clamped at 0. The undo record captures the removed text
    // before the text changes.
    XPoint lo = before(b, a) ? b : a;
    XPoint const hi = before(b, a) ? a : b;
    lo.x = std::max(lo.x, 0);
    if (addUndo) {
        auto* node = new UndoNode;
        node->kind = UndoNode::kDeletion;
        node->start = lo;
        node->end = hi;
        node->text = charRange(lo.x, hi.x);
        AddUndoNode(node);
    }
    // The cursor and the collapsed selection are placed before the bytes are removed; MoveCursorTo
    // clamps against the old length.
    MoveCursorTo(lo);
    SetSelectionRange(m_Cursor, m_Cursor, true);
    m_Changed = true;
    int32_t const length = GetLength();
    // Clips the range at the end of the text: with length 3, lo=2 and hi=5, one character goes. A
    // forward delete at the end of the text therefore removes nothing.
    int32_t const count = std::min(hi.x - lo.x, length - lo.x);
    if (count > 0) {
        int32_t const from = byteOffset(lo.x);
        int32_t const to = byteOffset(lo.x + count);
        XString rest(m_Text.CStr(), from);
        rest += XString(m_Text.CStr() + to);
        m_Text = rest;
    }
    MakeCursorVisible();
    Invalidate(GetBounds(true));
}

void XTextEdit::Delete()
{
    if (HasSelection())
        Delete(m_SelEnd, m_SelStart, true);
    else
        Delete(XPoint(m_Cursor.x + 1, m_Cursor.y), m_Cursor, true);
    m_Changed = true;
}

void XTextEdit::Backspace()
{
    if (HasSelection()) {
        Delete(m_SelEnd, m_SelStart, true);
    } else {
        // At the start of the text with no selection nothing happens, and m_Changed is left as it
        // was.
        if (m_Cursor.x <= 0)
            return;
        Delete(XPoint(m_Cursor.x - 1, m_Cursor.y), m_Cursor, true);
    }
    m_Changed = true;
}

void XTextEdit::Undo()
{
    if (m_Undo.empty())
        return;
    // The newest record is removed before it is replayed. The replay passes addUndo=false, so
    // undoing adds no record of its own.
    std::unique_ptr<UndoNode> const node = std::move(m_Undo.front());
    m_Undo.erase(m_Undo.begin());
    m_UndoSize -= costOf(*node);
    if (node->kind == UndoNode::kInsertion) {
        Delete(node->end, node->start, false);
    } else {
        MoveCursorTo(node->start);
        InsertString(nullptr, XUString(node->text), false);
    }
}

void XTextEdit::ClearUndo()
{
    m_Undo.clear();
    m_UndoSize = 0;
}

void XTextEdit::dropOldestUndoNode()
{
    // The back of m_Undo is the oldest record. Callers call this only while at least kUndoKeep
    // records exist, so the vector is never empty here.
    m_UndoSize -= costOf(*m_Undo.back());
    m_Undo.pop_back();
}

void XTextEdit::AddUndoNode(UndoNode* node)
{
    // Ownership is taken first, so a record rejected because it is null or because undo is
    // disabled (limit 0) is still freed.
    std::unique_ptr<UndoNode> owned(node);
    if (owned == nullptr || m_UndoLimit == 0)
        return;
    m_UndoSize += costOf(*owned);
    m_Undo.insert(m_Undo.begin(), std::move(owned));
    // One record at most per addition: the size may stay above the limit for a while.
    if (static_cast<int32_t>(m_Undo.size()) >= kUndoKeep && m_UndoSize > m_UndoLimit)
        dropOldestUndoNode();
}

void XTextEdit::SetMaxUndoSize(int32_t limit)
{
    m_UndoLimit = limit;
    // A limit of 0 disables undo; AddUndoNode then discards every record.
    if (limit == 0) {
        ClearUndo();
        return;
    }
    // Unlike AddUndoNode, this loops until the total fits or the count falls below kUndoKeep.
    while (static_cast<int32_t>(m_Undo.size()) >= kUndoKeep && m_UndoSize > m_UndoLimit)
        dropOldestUndoNode();
}

// ---- Selection ----------------------------------------------------------------------------

void XTextEdit::SetSelectionRange(XPoint start, XPoint end, bool makeVisible)
{
    if (before(end, start))
        std::swap(start, end);
    start = clampToText(start);
    end = clampToText(end);
    if (before(end, start))
        std::swap(start, end);

    EraseCursor();
    InvalSelRange();
    // An unchanged range only re-places and redraws the cursor, and the owner is not told.
    if (start == m_SelStart && end == m_SelEnd) {
        MoveCursorTo(m_SelStart);
        MakeCursorVisible();
        DrawCursor();
        return;
    }
    // The cursor goes with the end that moved.
    MoveCursorTo(start == m_SelStart ? end : start);
    m_SelStart = start;
    m_SelEnd = end;
    if (makeVisible) {
        MakeCursorVisible();
        DrawCursor();
    }
    InvalSelRange();
    // Reached only when the range actually changed.
    sendToOwner(kXMsgEditSelectionSet);
}

void XTextEdit::SelectAll()
{
    SetSelectionRange(XPoint(0, 0), XPoint(GetLength(), 0), true);
}

bool XTextEdit::HasSelection() const
{
    return m_SelStart != m_SelEnd;
}

bool XTextEdit::IsAllSelected() const
{
    return m_SelStart == XPoint(0, 0) && m_SelEnd == XPoint(GetLength(), 0);
}

// For "01:23:45" with the cursor at 4, the backward scan finds ':' at 2 and the forward scan finds
// ':' at 5, giving the field [3,5) "23". With the cursor at 3, the character before it is ':', so
// start is the cursor itself.
void XTextEdit::SetSelToField(XPoint& start, XPoint& end) const
{
    int32_t const c = m_Cursor.x;
    if (isSeparator(charAt(c - 1))) {
        start = m_Cursor;
    } else {
        start = XPoint(0, 0);
        // Starts at c-2 because c-1 was checked above.
        for (int32_t i = c - 2; i >= 0; --i) {
            if (isSeparator(charAt(i))) {
                start = XPoint(i + 1, 0);
                break;
            }
        }
    }
    int32_t const length = GetLength();
    end = XPoint(length, 0);
    // std::max keeps a negative cursor from indexing before the text.
    for (int32_t j = std::max(c, 0); j < length; ++j) {
        if (isSeparator(charAt(j))) {
            end = XPoint(j, 0);
            break;
        }
    }
}

void XTextEdit::GetTextRegion(XPoint a, XPoint b, XString& out, bool toClipboard)
{
    XPoint const lo = before(b, a) ? b : a;
    XPoint const hi = before(b, a) ? a : b;
    out = charRange(lo.x, hi.x);
    if (!toClipboard)
        return;
    // The clipboard is locked, cleared, filled, committed and unlocked in that order; it is
    // cleared even when out is empty.
    XClipboard clipboard;
    clipboard.Lock();
    clipboard.Clear();
    if (XMessage* data = clipboard.GetData())
        data->AddString("text/plain", out.CStr());
    clipboard.Commit();
    clipboard.UnLock();
}

void XTextEdit::GetTextRegion(XString& out, bool toClipboard)
{
    GetTextRegion(m_SelStart, m_SelEnd, out, toClipboard);
}

// ---- Cursor -------------------------------------------------------------------------------

void XTextEdit::MoveCursorTo(XPoint p)
{
    EraseCursor();
    m_Cursor = XPoint(std::clamp(p.x, 0, GetLength()), std::max(p.y, 0));
}

void XTextEdit::SetCursor(int32_t x, int32_t y)
{
    MoveCursorTo(XPoint(x, y));
    MakeCursorVisible();
}

void XTextEdit::MoveHoriz(int32_t delta)
{
    if (s_FocusEdit != this)
        return;
    XRect oldRect;
    GetCursorRect(oldRect);
    XPoint const oldScroll = m_Scroll;
    MoveCursorTo(XPoint(m_Cursor.x + delta, m_Cursor.y));
    MakeCursorVisible();
    // When neither the scroll nor a selection changed, only the union of the old and new cursor
    // rectangles is repainted; otherwise only the old cursor rectangle is invalidated here.
    if (m_Scroll == oldScroll && !HasSelection()) {
        XRect newRect;
        GetCursorRect(newRect);
        Invalidate(XRect(std::min(oldRect.left, newRect.left), std::min(oldRect.top, newRect.top),
                         std::max(oldRect.right, newRect.right), std::max(oldRect.bottom, newRect.bottom)));
    } else {
        Invalidate(oldRect);
    }
}

// ---- Fields -------------------------------------------------------------------------------

void XTextEdit::IncDecField(bool up, int32_t amount)
{
    if (m_Text.Length() == 0 || !ownerEnabled())
        return;
    XPoint start;
    XPoint end;
    SetSelToField(start, end);
    // Steps only when the selection is exactly the field around the cursor, such as after a click
    // has selected it.
    if (start != m_SelStart || end != m_SelEnd)
        return;
    // Marks the edit as stepping so that TimerPulse keeps stepping by 1 on kXTextStepTimer;
    // nothing here clears it.
    m_Stepping = true;
    XString const field = charRange(start.x, end.x);
    if (field.Length() > 0 && field.IsNum()) {
        long long value = fieldValue(field);
        long long const step = amount;
        // Saturates instead of overflowing, then floors at 0: "05" stepped down by 10 gives -5,
        // then 0, shown as "00".
        if (up)
            value = value > LLONG_MAX - step ? LLONG_MAX : value + step;
        else
            value = value < LLONG_MIN + step ? LLONG_MIN : value - step;
        value = std::max(value, 0LL);
        XString stepped(static_cast<long long>(value));
        // Keeps a two-digit field two digits wide for 0 to 9: "10" stepped down by 1 becomes "09",
        // and "09" stepped up becomes "10".
        if (field.Length() >= 2 && value <= 9)
            stepped = XString("0") + stepped;
        XString joined = charRange(0, start.x);
        joined += stepped;
        joined += charRange(end.x, GetLength());
        m_Text = joined;
        // When the width changes ("005" down to "04"), the selection is reset to the new width so
        // that it still matches the field on the next step. No undo record is made for this
        // change.
        if (stepped.Length() != field.Length())
            SetSelectionRange(start, XPoint(start.x + stepped.Length(), 0), true);
    }
    // Called even when the field is not numeric and nothing changed.
    ownerEditComplete();
    Invalidate(GetBounds(true));
}

// ---- Keys ---------------------------------------------------------------------------------

char XTextEdit::NumericCharUpper(char c)
{
    static char const shifted[] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};
    // Indexes by digit value: '1' gives '!', and '0' gives ')'.
    if (c >= '0' && c <= '9')
        return shifted[c - '0'];
    return c;
}

void XTextEdit::collapseTo(XPoint p)
{
    SetSelectionRange(p, p, true);
}

void XTextEdit::shiftLeft()
{
    // With no selection, both ends are anchored at the cursor, so p becomes the cursor.
    if (!HasSelection())
        m_SelStart = m_SelEnd = m_Cursor;
    // p is the moving end: the cursor when the selection grew rightward from m_SelStart, otherwise
    // m_SelStart. Selection [2,5) with the cursor at 5 shrinks to [2,4); with the cursor at 2 it
    // grows to [1,5).
    int32_t const p = HasSelection() && before(m_SelStart, m_Cursor) ? m_Cursor.x : m_SelStart.x;
    int32_t const q = p - 1;
    if (q >= m_SelStart.x)
        SetSelectionRange(m_SelStart, XPoint(q, 0), true);
    else
        SetSelectionRange(XPoint(q, 0), m_SelEnd, true);
}

void XTextEdit::shiftRight()
{
    if (!HasSelection())
        m_SelStart = m_SelEnd = m_Cursor;
    // Mirrors shiftLeft: selection [2,5) with the cursor at 2 shrinks to [3,5); with the cursor at
    // 5 it grows to [2,6), clamped to the length.
    int32_t const p = HasSelection() && before(m_Cursor, m_SelEnd) ? m_Cursor.x : m_SelEnd.x;
    int32_t const q = p + 1;
    if (q > m_SelEnd.x)
        SetSelectionRange(m_SelStart, XPoint(q, 0), true);
    else
        SetSelectionRange(XPoint(q, 0), m_SelEnd, true);
}

bool XTextEdit::commitTimeField(XKey key)
{
    // A changed time code commits instead of moving when a navigation key is pressed while the
    // cursor sits over a step part. The key is then consumed and m_Changed is cleared.
    if (!m_TimeEdit || !m_Changed)
        return false;
    if (key != kXKeyHome && key != kXKeyEnd && key != kXKeyLeft && key != kXKeyRight)
        return false;
    int32_t const part = GetPartCursor(CharPositionToPixels(m_Cursor));
    if (part != kXCursorStepDown && part != kXCursorStepUp)
        return false;
    m_Changed = false;
    sendToOwner(kXMsgEditCommitted);
    return true;
}

bool XTextEdit::typeCharacter(XKey key, KeyModifier const& modifiers)
{
    // Ctrl and Alt chords are left unhandled; every other refusal below returns true, so the key
    // is still consumed.
    if (modifiers.HasControl() || modifiers.HasAlt())
        return false;
    if (m_Owner != nullptr && !m_Owner->FilterKeyStroke(key))
        return true;
    // A numeric field admits digits, '-' and '.'.
    if (m_Numeric && key != '-' && key != '.' && !isDigit(key))
        return true;
    // A key the text cannot hold is refused before it touches the selection.
    if (!isTextCharacter(key))
        return true;
    if (HasSelection())
        Delete();
    // Shift is applied here to ASCII, whose letters come lower-cased; a character beyond
    // ASCII comes as the keyboard typed it, Shift included.
    if (key < 0x80 && modifiers.HasShift()) {
        char const c = static_cast<char>(key);
        key = static_cast<unsigned char>(isDigit(key) ? NumericCharUpper(c) : XString::ToUpperCase(c));
    }
    std::string character;
    // The key code is encoded as UTF-8 so that a non-ASCII character becomes one whole character
    // in the text.
    XAppendUtf8(character, key);
    typeInRun(XString(character.c_str()));
    m_Changed = true;
    SetSelectionRange(m_Cursor, m_Cursor, true);
    return true;
}

// One undo record per typed character made undo crawl back a letter at a time. A typed
// character joins the newest record instead when that record is typing that ends where the
// character goes, the character comes within a pause of the one before, and it does not
// start a new word (a run holds a word and the spaces after it).
void XTextEdit::typeInRun(XString const& character)
{
    // Typing "hello world" quickly gives two records: 'e' joins the run of 'h' because that run
    // ends at (1,0), and the space joins as well, but 'w' follows a space and so starts a new
    // record. Undo then takes back "world", then "hello ".
    uint32_t const now = XGetTicks();
    XPoint const at = clampToText(m_Cursor);
    UndoNode* const run = m_Undo.empty() ? nullptr : m_Undo.front().get();
    bool const startsWord = !(character == " ") && at.x > 0 && charAt(at.x - 1) == " ";
    bool const joins = run != nullptr && run->typing && run->kind == UndoNode::kInsertion && run->end == at
                       && !XTicksReached(now, m_LastTyped + kTypingPause) && !startsWord;
    InsertString(nullptr, XUString(character), !joins);
    if (joins)
        run->end = XPoint(m_Cursor.x, 0);
    else if (m_UndoLimit != 0 && !m_Undo.empty())
        m_Undo.front()->typing = true; // the record just added
    m_LastTyped = now;
}

void XTextEdit::copySelection()
{
    XString text;
    GetTextRegion(text, true);
    // The framework clipboard is always written through GetTextRegion; the desktop clipboard is
    // written as well only when a desktop is available.
    if (XDesktopAvailable())
        juce::SystemClipboard::copyTextToClipboard(ToJuceString(text.CStr()));
}

void XTextEdit::paste()
{
    juce::String pasted;
    // The desktop clipboard is tried first; the framework's "text/plain" is used when the desktop
    // gives nothing.
    if (XDesktopAvailable())
        pasted = juce::SystemClipboard::getTextFromClipboard();
    if (pasted.isEmpty()) {
        XClipboard clipboard;
        clipboard.Lock();
        char const* stored = nullptr;
        if (XMessage* data = clipboard.GetData())
            if (data->FindString("text/plain", &stored) == kXNoErr && stored != nullptr)
                pasted = ToJuceString(stored);
        clipboard.UnLock();
    }
    // One line, and in a numeric field only what typing would let in.
    pasted = pasted.upToFirstOccurrenceOf("\n", false, false).upToFirstOccurrenceOf("\r", false, false);
    if (m_Numeric)
        pasted = pasted.retainCharacters("0123456789-.");
    juce::String kept;
    // Drops characters below 32, such as tabs, that the first-line cut leaves in place.
    for (juce::juce_wchar c : pasted)
        if (c >= 32)
            kept += c;
    // An empty paste leaves the selection untouched.
    if (kept.isEmpty())
        return;
    if (HasSelection())
        Delete();
    InsertString(nullptr, XUString(kept.toRawUTF8()), true);
    m_Changed = true;
    SetSelectionRange(m_Cursor, m_Cursor, true);
}

bool XTextEdit::editingKey(XKey key)
{
    switch (key) {
    case 'a':
        SelectAll();
        return true;
    case 'c':
        copySelection();
        return true;
    case 'x':
        copySelection();
        // Cut copies even in a read-only field, but deletes only when the field is editable; each
        // of the five keys is reported as handled either way.
        if (!m_ReadOnly && HasSelection())
            Delete();
        return true;
    case 'v':
        if (!m_ReadOnly)
            paste();
        return true;
    case 'z':
        if (!m_ReadOnly)
            Undo();
        return true;
    default:
        return false;
    }
}

bool XTextEdit::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // A disabled owner leaves every key unhandled.
    if (!ownerEnabled())
        return false;
    // Selecting and copying work in a read-only field too.
    if (modifiers.HasControl() && !modifiers.HasAlt() && editingKey(key))
        return true;
    if (m_ReadOnly)
        return false;
    bool const shift = modifiers.HasShift();
    if (commitTimeField(key))
        return true;
    switch (key) {
    case kXKeyHome:
        if (shift) {
            if (!HasSelection())
                m_SelStart = m_SelEnd = m_Cursor;
            // The anchor is m_SelStart, so Shift+Home selects from 0 up to it.
            SetSelectionRange(XPoint(0, 0), m_SelStart, true);
        } else {
            if (HasSelection())
                collapseTo(m_SelStart);
            // MoveHoriz acts only while this edit holds the focus.
            MoveHoriz(-m_Cursor.x);
        }
        return true;
    case kXKeyEnd:
        if (shift) {
            if (!HasSelection())
                m_SelStart = m_SelEnd = m_Cursor;
            SetSelectionRange(m_SelStart, XPoint(GetLength(), 0), true);
        } else {
            if (HasSelection())
                collapseTo(m_SelStart);
            MoveHoriz(GetLength() - m_Cursor.x);
        }
        return true;
    case kXKeyBackspace:
        // Alt+Backspace undoes; a plain Backspace at the start with no selection does nothing.
        if (modifiers.HasAlt()) {
            Undo();
        } else if (m_Cursor != XPoint(0, 0) || HasSelection()) {
            Backspace();
            m_Changed = true;
        }
        return true;
    case kXKeyTab:
        if (m_Owner != nullptr)
            m_Owner->TabFocus(shift);
        else
            TabFocus(shift);
        return true;
    case kXKeyReturn:
        MakeFocus(false);
        return false;
    case kXKeyPageUp:
    case kXKeyPageDown:
    case kXKeyUp:
    case kXKeyDown: {
        bool const up = key == kXKeyPageUp || key == kXKeyUp;
        // Page keys step a time-code field by 10, arrow keys by 1; an owned edit lets its owner do
        // the stepping.
        int32_t const amount = key == kXKeyPageUp || key == kXKeyPageDown ? 10 : 1;
        if (m_Owner != nullptr)
            m_Owner->IncDecField(up, amount);
        else
            IncDecField(up, amount);
        return true;
    }
    case kXKeyEscape:
        // Takes back only the newest record (one typing run). m_Changed is cleared before the
        // focus goes, so if Activated(false) follows it finds nothing to commit.
        Undo();
        m_Changed = false;
        MakeFocus(false);
        return false;
    case kXKeyLeft:
        if (shift) {
            shiftLeft();
        } else {
            if (HasSelection())
                collapseTo(m_SelStart);
            MoveHoriz(-1);
        }
        return true;
    case kXKeyRight:
        if (shift) {
            shiftRight();
        } else {
            if (HasSelection())
                collapseTo(m_SelEnd);
            MoveHoriz(1);
        }
        return true;
    case kXKeyDelete:
        Delete();
        m_Changed = true;
        return true;
    default:
        return typeCharacter(key, modifiers);
    }
}

// ---- Focus, life and timers ---------------------------------------------------------------

bool XTextEdit::HasInternalFocus()
{
    return HasFocus() && s_FocusEdit == this;
}

void XTextEdit::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // Lets the component take keyboard focus so that KeyDown is reached.
    setWantsKeyboardFocus(true);
}

void XTextEdit::Activated(bool active)
{
    EraseCursor();
    // The field draws the focus in its frame.
    if (m_Owner != nullptr)
        m_Owner->repaint();
    if (active) {
        // Activation starts the blink timer, makes this the focused edit and selects the whole
        // text.
        AddTimer(kXTextBlinkTimer, kXTextBlinkPeriod, false);
        s_FocusEdit = this;
        SelectAll();
        Invalidate(GetBounds(true));
        return;
    }
    // Deactivation collapses the selection at 0, commits only when the text changed, and always
    // reports EditComplete to the owner.
    RemoveTimer(kXTextBlinkTimer);
    SetCursor(0, 0);
    SetSelectionRange(m_Cursor, m_Cursor, true);
    if (m_Changed) {
        m_Changed = false;
        sendToOwner(kXMsgEditCommitted);
    }
    ownerEditComplete();
    if (s_FocusEdit == this)
        s_FocusEdit = nullptr;
    Invalidate(GetBounds(true));
}

void XTextEdit::MakeFocus(bool focus)
{
    XQView::MakeFocus(focus);
}

void XTextEdit::FontChanged()
{
    XQView::FontChanged();
}

void XTextEdit::TimerPulse(int timerId)
{
    // Skips pulses for an edit that is no longer alive.
    if (!IsAlive())
        return;
    if (timerId == kXTextBlinkTimer) {
        IdleCursor();
    } else if (timerId == kXTextStepTimer) {
        // The step timer repeats the last direction by 1 only while m_Stepping is set.
        if (m_Stepping)
            IncDecField(m_StepUp, 1);
    } else {
        XQView::TimerPulse(timerId);
    }
}
