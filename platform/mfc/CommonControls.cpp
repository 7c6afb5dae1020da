/*
 * Emulates the keyboard, clipboard, balloon and user actions of list view, trackbar, combo box,
 * progress and edit controls on top of the class library's window procedure. AfxInitCommonControls
 * registers each class name with CommonControlProc. That procedure creates a per-window
 * ControlModel on WM_CREATE in a mutex-guarded map keyed by HWND, and removes it on WM_NCDESTROY.
 * Messages a control answers itself go through ControlKeys to per-kind helpers; these change the
 * model, repaint, and tell the parent by WM_COMMAND, WM_NOTIFY or WM_HSCROLL. The AfxUser
 * functions drive the same models as a user would, and process-wide handlers supply drop-down
 * lists, balloons and the clipboard.
 */
#include "CommonControls.h"

#include "Button.h"
#include "ComboBox.h"
#include "Edit.h"
#include "ProgressCtrl.h"
#include "SliderCtrl.h"

#include "foundation/XUtf8.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Which of the five emulated controls a window is, chosen from its class name at WM_CREATE.
enum class Kind { ListView, Trackbar, ComboBox, Progress, Edit };

// Holds one model for every kind, but the Afx...Of accessors hand out only the member that matches
// `kind`.
struct ControlModel {
    Kind kind;
    AfxListViewModel list;
    AfxTrackbarModel trackbar;
    AfxComboBoxModel combo;
    AfxProgressModel progress;
    AfxEditModel edit;
};

// Guards the map of models only for lookups, inserts and removal, not while a model is used, so a
// model pointer is good only as long as its window lives.
std::mutex& ModelLock()
{
    static std::mutex lock;
    return lock;
}

// Allocated once and never freed, so the map still exists for windows destroyed during static
// destruction.
std::map<HWND, std::unique_ptr<ControlModel>>& Models()
{
    static auto* models = new std::map<HWND, std::unique_ptr<ControlModel>>;
    return *models;
}

// Gives the window's model only if it was created as `kind`; a handle of another kind, or one
// without a model, gives null.
ControlModel* Find(HWND window, Kind kind)
{
    std::lock_guard<std::mutex> guard(ModelLock());
    auto it = Models().find(window);
    return it != Models().end() && it->second->kind == kind ? it->second.get() : nullptr;
}

// Class names registered by AfxInitCommonControls, matched against a new window's class name in
// CommonControlProc.
const struct {
    const char* name;
    Kind kind;
} kClasses[] = {
    {WC_LISTVIEWA, Kind::ListView},  {TRACKBAR_CLASSA, Kind::Trackbar},
    {WC_COMBOBOXA, Kind::ComboBox},  {PROGRESS_CLASSA, Kind::Progress},
    {WC_EDITA, Kind::Edit},
};

bool Usable(HWND window);
LRESULT ControlKeys(HWND window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
void TellBalloonHandler(HWND edit);

// Reports in `found` whether the window has a model; without one, the returned Edit means nothing
// and callers must not use it.
Kind KindOf(HWND window, bool& found)
{
    std::lock_guard<std::mutex> guard(ModelLock());
    auto it = Models().find(window);
    found = it != Models().end();
    return found ? it->second->kind : Kind::Edit;
}

// Every common control gets its model at creation and loses it with its window; its keys
// are its own; all else is the class library's ordinary window procedure.
LRESULT CommonControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only these messages can be answered by the control itself. Any other message, a window
    // without a model, or a message ControlKeys leaves unhandled goes on to AfxWndProc.
    if (message == WM_GETDLGCODE || message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
        message == WM_KILLFOCUS || message == EM_SETSEL || message == EM_LIMITTEXT || message == EM_GETLIMITTEXT ||
        message == EM_SHOWBALLOONTIP || message == EM_HIDEBALLOONTIP || message == LVM_ENSUREVISIBLE ||
        message == WM_CUT || message == WM_COPY || message == WM_PASTE || message == WM_CLEAR ||
        message == WM_TIMER) {
        bool found = false;
        const Kind kind = KindOf(window, found);
        bool handled = false;
        LRESULT result = found ? ControlKeys(window, kind, message, wParam, lParam, handled) : 0;
        if (handled)
            return result;
    }
    // The model is in the map before AfxWndProc sees WM_CREATE, so the window's creation handling
    // can already reach it through the Afx...Of accessors.
    if (message == WM_CREATE) {
        const std::string cls = AfxWindowClassName(window);
        for (const auto& c : kClasses)
            if (cls == c.name) {
                auto model = std::make_unique<ControlModel>();
                model->kind = c.kind;
                std::lock_guard<std::mutex> guard(ModelLock());
                Models()[window] = std::move(model);
            }
    }
    LRESULT result = AfxWndProc(window, message, wParam, lParam);
    // Once the model is out of the map, AfxEditOf gives null for this window, inside the balloon
    // handler too; the model itself is destroyed only when `dead` goes out of scope.
    if (message == WM_NCDESTROY) {
        std::unique_ptr<ControlModel> dead;
        {
            std::lock_guard<std::mutex> guard(ModelLock());
            auto it = Models().find(window);
            if (it != Models().end()) {
                dead = std::move(it->second);
                Models().erase(it);
            }
        }
        // A balloon goes with its box.
        if (dead && dead->kind == Kind::Edit && !dead->edit.balloonText.empty())
            TellBalloonHandler(window);
    }
    return result;
}

// A control takes user input only while it exists, is visible and is enabled; each AfxUser
// function and every key go through this check.
bool Usable(HWND window)
{
    if (!IsWindow(window))
        return false;
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Packs the control id and `code` into wParam and the control's handle into lParam, as the
// standard WM_COMMAND notifications are sent.
void Notify(HWND control, WORD code)
{
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

// The index a list or drop-down key leads to from `current` among `count` entries; -1
// for a key that does not move.
int SteppedIndex(UINT key, int current, int count, int page)
{
    if (count <= 0)
        return -1;
    int next = current;
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        // With nothing selected (`current` -1), up goes to the first entry and page down to entry
        // page-1. The result is clamped to 0..count-1: count 10, current 8 and page 4 page down to
        // 12, clamped to 9.
        next = current < 0 ? 0 : current - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        next = current + 1;
        break;
    case VK_PRIOR:
        next = current - page;
        break;
    case VK_NEXT:
        next = current < 0 ? page - 1 : current + page;
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_END:
        next = count - 1;
        break;
    default:
        return -1;
    }
    return std::max(0, std::min(count - 1, next));
}

// Scrolls `list` so that row `item` is shown whole.
void EnsureVisible(HWND list, int item)
{
    AfxListViewModel* model = AfxListViewOf(list);
    RECT r{};
    if (!model || item < 0 || !GetClientRect(list, &r))
        return;
    const int shown = AfxListViewModel::RowsShown(r.bottom - r.top);
    const int top = std::max(0, std::min(model->top, item));
    // A row above the top becomes the new top; a row below the last shown row becomes the last
    // shown one. With top 0, 5 rows shown and item 7, the top becomes 3, showing rows 3 to 7.
    const int next = item >= top + shown ? item - shown + 1 : top;
    if (next != model->top) {
        model->top = next;
        InvalidateRect(list, nullptr, TRUE);
    }
}

// Moves a list view's selection by a navigation key, counting from the first selected row. It
// selects through AfxUserSelectListItem so the parent gets its LVN_ITEMCHANGED notices, then
// scrolls the row into view; false leaves the key to the window.
bool ListKey(HWND list, UINT key)
{
    AfxListViewModel* model = AfxListViewOf(list);
    if (!model)
        return false;
    int current = -1;
    for (size_t i = 0; i < model->items.size(); ++i)
        if (model->items[i].state & LVIS_SELECTED) {
            current = static_cast<int>(i);
            break;
        }
    // Left and right scroll a report list sideways in the real control; this one is
    // never wider than its columns, so only up and down move.
    if (key == VK_LEFT || key == VK_RIGHT)
        return false;
    RECT r{};
    GetClientRect(list, &r);
    // A page is one row less than the rows shown, and at least one: with 6 rows shown, page down
    // moves 5 rows.
    const int page = std::max(1, AfxListViewModel::RowsShown(r.bottom - r.top) - 1);
    const int next = SteppedIndex(key, current, static_cast<int>(model->items.size()), page);
    if (next < 0)
        return false;
    if (next != current)
        AfxUserSelectListItem(list, next);
    EnsureVisible(list, next);
    return true;
}

// F4, or Alt with up or down, opens the drop-down through the installed handler and counts as
// taken even when nothing opens. Other Alt keys are not the box's; plain navigation keys step the
// selection with a page of 4 entries.
bool ComboKey(HWND combo, UINT key, bool alt)
{
    AfxComboBoxModel* model = AfxComboBoxOf(combo);
    if (!model)
        return false;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        AfxUserOpenDropDown(combo);
        return true;
    }
    if (alt)
        return false;
    const int next = SteppedIndex(key, model->selection, static_cast<int>(model->items.size()), 4);
    if (next < 0)
        return false;
    // Only a real move selects, so the parent hears CBN_SELCHANGE only when the selection changes.
    if (next != model->selection) {
        AfxUserSelectComboItem(combo, next);
        InvalidateRect(combo, nullptr, TRUE);
    }
    return true;
}

// A character typed at a drop-down list chooses the next entry (after the chosen one,
// round the end) whose text begins with it, letters in either case.
bool ComboCharacter(HWND combo, UINT character)
{
    AfxComboBoxModel* model = AfxComboBoxOf(combo);
    if (!model)
        return false;
    std::string typed;
    XAppendUtf8(typed, character);
    // Compares byte by byte, so only ASCII letters match in either case; a multi-byte character
    // must match exactly.
    auto begins = [&typed](const std::string& text) {
        if (text.size() < typed.size())
            return false;
        for (size_t i = 0; i < typed.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(typed[i])))
                return false;
        return true;
    };
    const int count = static_cast<int>(model->items.size());
    // The search starts after the current selection and wraps. With 5 entries and selection 3 it
    // visits 4, 0, 1, 2, 3; with no selection (-1) it visits 0 to 4. The character counts as taken
    // even when nothing matches or the list is empty.
    for (int step = 1; step <= count; ++step) {
        const int index = (std::max(-1, model->selection) + step) % count;
        if (begins(model->items[static_cast<size_t>(index)].text)) {
            if (index != model->selection) {
                AfxUserSelectComboItem(combo, index);
                InvalidateRect(combo, nullptr, TRUE);
            }
            break;
        }
    }
    return true;
}

// Left and up lower the position, right and down raise it, by lineSize or pageSize, or go to an
// end. The result is clamped to the range and reported as WM_HSCROLL with the scroll code,
// followed by TB_ENDTRACK.
bool TrackbarKey(HWND trackbar, UINT key)
{
    AfxTrackbarModel* model = AfxTrackbarOf(trackbar);
    if (!model)
        return false;
    int position = model->position, code = 0;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        position -= model->lineSize;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        position += model->lineSize;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        position -= model->pageSize;
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        position += model->pageSize;
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        position = model->minimum;
        code = TB_TOP;
        break;
    case VK_END:
        position = model->maximum;
        code = TB_BOTTOM;
        break;
    default:
        return false;
    }
    model->position = std::max(model->minimum, std::min(model->maximum, position));
    InvalidateRect(trackbar, nullptr, TRUE);
    HWND parent = GetParent(trackbar);
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(trackbar));
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
    return true;
}

// Allocated once and never freed; empty until AfxSetBalloonHandler installs a handler.
std::function<void(HWND)>& BalloonHandler()
{
    static auto* handler = new std::function<void(HWND)>;
    return *handler;
}

// Calls the installed handler with the edit box whose balloon changed; with no handler installed,
// nothing happens.
void TellBalloonHandler(HWND edit)
{
    // Held here: the handler may be replaced while it runs.
    if (const std::function<void(HWND)> handler = BalloonHandler())
        handler(edit);
}

constexpr UINT_PTR kBalloonTimer = 0xBA11;  // the edit box's own timer: its balloon's time is up

// A balloon shown (again) has its whole time from now; one taken away takes its time along.
void SetBalloon(HWND edit, AfxEditModel& model, const std::string& title, const std::string& text, int icon)
{
    // Hiding a balloon that is not shown does nothing, so each keystroke and focus loss does not
    // call the handler again.
    if (text.empty() && model.balloonText.empty())
        return;
    model.balloonTitle = title;
    model.balloonText = text;
    model.balloonIcon = icon;
    // The timer's WM_TIMER comes back through ControlKeys to EditMessage, which hides the balloon
    // once kAfxBalloonMs has passed.
    if (text.empty())
        KillTimer(edit, kBalloonTimer);
    else
        SetTimer(edit, kBalloonTimer, kAfxBalloonMs, nullptr);
    TellBalloonHandler(edit);
}

// What the user may give an edit box as a character: no control character (C0 or C1) and
// no half of a UTF-16 pair.
bool IsTextCharacter(uint32_t code)
{
    // For example 0x41 and 0xE9 pass, while 0x0D, 0x85 and 0xD800 fail.
    return code >= 0x20 && !(code >= 0x7F && code <= 0x9F) && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF;
}

// The character of the strict UTF-8 sequence at `bytes`, `length` bytes long.
uint32_t DecodeUtf8(const char* bytes, size_t length)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // The lead byte keeps its low 7-length bits (0x7F >> 3 = 0x0F for a 3-byte sequence), and each
    // following byte adds its low six bits. Nothing is checked here; the only caller passes
    // sequences XIsStrictUtf8 has accepted.
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    return code;
}

// Replaces the selection of an edit box with `insert` and puts the caret after it. What
// would take the text past its limit is refused whole (a typed character), or cut after
// the last whole character that fits (a paste, `cutToFit`); the parent hears of either.
void EditReplace(HWND edit, AfxEditModel& model, std::string insert, bool cutToFit = false)
{
    std::string text = AfxWindowText(edit);
    const int length = static_cast<int>(text.size());
    const int start = std::max(0, std::min(model.SelectionStart(), length));
    const int end = std::max(start, std::min(model.SelectionEnd(), length));
    // `room` is the number of bytes left for the insert once the selection is gone: with limit 10
    // and 8 bytes of text, 3 of them selected, room is 10 - 5 = 5.
    const int room = model.limit - (length - (end - start));
    const bool full = !insert.empty() && static_cast<int>(insert.size()) > room;
    if (full) {
        size_t fits = 0;
        // Cutting keeps the bytes before the last character start at or below `room`, so "abcdef"
        // with room 3 keeps "abc". An insert that cannot keep one whole character changes nothing
        // and only sends EN_MAXTEXT.
        if (cutToFit)
            for (size_t at : XCharacterStarts(insert.data(), insert.size()))
                if (static_cast<int>(at) <= room)
                    fits = at;
        if (fits == 0) {
            Notify(edit, EN_MAXTEXT);
            return;
        }
        insert.resize(fits);
    }
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    text.insert(static_cast<size_t>(start), insert);
    model.caret = model.anchor = start + static_cast<int>(insert.size());
    SetWindowTextA(edit, text.c_str());
    InvalidateRect(edit, nullptr, TRUE);
    if (full)
        Notify(edit, EN_MAXTEXT);
}

// Empty until AfxSetClipboard; without a get or put function, the edit boxes use OwnClipboardText
// instead.
AfxClipboard& Clipboard()
{
    static auto* clipboard = new AfxClipboard;
    return *clipboard;
}

// The process's own clipboard, where nobody gave the desktop's.
std::string& OwnClipboardText()
{
    static auto* text = new std::string;
    return *text;
}

// The clipboard's message for a key in an edit box, or 0.
UINT ClipboardMessage(UINT key, bool control, bool shift)
{
    if (control && (key == 'C' || key == VK_INSERT))
        return WM_COPY;
    // Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert paste;
    // with Ctrl down, Shift is not looked at.
    if (control ? key == 'X' : shift && key == VK_DELETE)
        return WM_CUT;
    if (control ? key == 'V' : shift && key == VK_INSERT)
        return WM_PASTE;
    return 0;
}

// The clipboard's messages to an edit box. Nothing selected, nothing is cut or copied.
void EditClipboard(HWND edit, AfxEditModel& model, UINT message)
{
    const std::string text = AfxWindowText(edit);
    const int length = static_cast<int>(text.size());
    const int start = std::max(0, std::min(model.SelectionStart(), length));
    const int end = std::max(start, std::min(model.SelectionEnd(), length));
    if (message == WM_PASTE) {
        // As much as the box has room for, and a character more to know that it was not
        // all: EditReplace cuts it and says so.
        const size_t most = static_cast<size_t>(std::max(0, model.limit - (length - (end - start)))) + 1;
        // A copy of the clipboard functions is called, so a call that replaces the clipboard
        // meanwhile does not destroy the function that is running.
        const AfxClipboard clipboard = Clipboard();
        // With limit 10, 8 bytes of text and nothing selected, at most 3 bytes are asked for: 2
        // that fit and 1 to show that more was there.
        const std::string line = clipboard.get ? clipboard.get(most) : AfxPastedLine::Of(OwnClipboardText(), most);
        // The window may have gone during the clipboard call, so it is checked before the text is
        // changed.
        if (!line.empty() && IsWindow(edit))
            EditReplace(edit, model, line, true);
        return;
    }
    if (start == end)
        return;
    if (message == WM_COPY || message == WM_CUT) {
        // As it is shown: bytes that are not UTF-8 are a character each.
        const std::string selected = XToTrustedUtf8(text.data() + start, static_cast<size_t>(end - start));
        const AfxClipboard clipboard = Clipboard();
        if (clipboard.put)
            clipboard.put(selected);
        else
            OwnClipboardText() = selected;
    }
    if ((message == WM_CUT || message == WM_CLEAR) && IsWindow(edit))
        EditReplace(edit, model, std::string());
}

// The start of the character before (`step` < 0) or after `offset` in an edit box's text,
// or of the one `offset` lies in (`step` 0).
int StepCharacter(const std::string& text, int offset, int step)
{
    const std::vector<size_t> starts = XCharacterStarts(text.data(), text.size());
    const size_t at = static_cast<size_t>(std::max(0, std::min(offset, static_cast<int>(text.size()))));
    // An offset inside a character snaps to that character's start, and stepping back from it
    // lands there too: in "aé", offset 2 gives 1 for step 0 and for step -1.
    auto next = std::upper_bound(starts.begin(), starts.end(), at);  // the first start after `at`
    auto here = next - 1;                                             // the start `at` lies in
    if (step < 0)
        return static_cast<int>(*here == at && here != starts.begin() ? *(here - 1) : *here);
    if (step > 0)
        return static_cast<int>(next == starts.end() ? *here : *next);
    return static_cast<int>(*here);
}

bool EditKey(HWND edit, UINT key)
{
    AfxEditModel* model = AfxEditOf(edit);
    if (!model)
        return false;
    const std::string text = AfxWindowText(edit);
    const int length = static_cast<int>(text.size());
    // Caret and anchor are first snapped to character starts, so offsets set elsewhere inside a
    // multi-byte character cannot split it.
    model->caret = StepCharacter(text, model->caret, 0);
    model->anchor = StepCharacter(text, model->anchor, 0);
    const bool extend = GetKeyState(VK_SHIFT) < 0;
    const bool selected = model->caret != model->anchor;
    int caret = model->caret;
    // The box acts on the clipboard's keys itself, in a dialog too, where no frame's
    // accelerators run; what a subclass makes of the messages stands.
    if (const UINT message = ClipboardMessage(key, GetKeyState(VK_CONTROL) < 0, extend)) {
        SendMessageA(edit, message, 0, 0);
        return true;
    }
    // Other Ctrl keys are left to the window, except Ctrl+A, which selects all with the caret at
    // the end.
    if (GetKeyState(VK_CONTROL) < 0) {
        if (key != 'A')
            return false;
        model->anchor = 0;
        model->caret = length;
        InvalidateRect(edit, nullptr, TRUE);
        return true;
    }
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        // With no selection, Backspace or Delete first selects the one character before or after
        // the caret, then EditReplace deletes it. At the start or the end there is nothing to
        // delete, but the key still counts as taken.
        if (!selected) {
            if (key == VK_BACK ? caret == 0 : caret == length)
                return true;
            model->anchor = StepCharacter(text, caret, key == VK_BACK ? -1 : 1);
        }
        EditReplace(edit, *model, std::string());
        return true;
    case VK_LEFT:
        // With a selection and no Shift, Left and Right collapse the selection to its start or end
        // instead of moving past it.
        caret = selected && !extend ? model->SelectionStart() : StepCharacter(text, caret, -1);
        break;
    case VK_RIGHT:
        caret = selected && !extend ? model->SelectionEnd() : StepCharacter(text, caret, 1);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = length;
        break;
    default:
        return false;
    }
    model->caret = caret;
    // With Shift held the anchor stays, so the selection stretches from it to the new caret.
    if (!extend)
        model->anchor = caret;
    InvalidateRect(edit, nullptr, TRUE);
    return true;
}

// The edit box's own messages besides the keys: its selection, its limit and its balloon.
LRESULT EditMessage(HWND edit, AfxEditModel& model, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_SETSEL: {
        const std::string text = AfxWindowText(edit);
        const int length = static_cast<int>(text.size());
        // A negative position means the end of the text, one past the end is clamped to it, and
        // every offset snaps to a character start. wParam is read as a signed int so that -1 means
        // the end there too.
        auto clamp = [&](LPARAM at) { return StepCharacter(text, at < 0 ? length : static_cast<int>(std::min<LPARAM>(at, length)), 0); };
        model.anchor = clamp(static_cast<LPARAM>(static_cast<int>(wParam)));
        model.caret = clamp(lParam);
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero, or anything above 0x7FFFFFFE, sets the largest limit, 0x7FFFFFFE.
        model.limit = wParam == 0 || wParam > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return model.limit;
    case EM_SHOWBALLOONTIP: {
        const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(lParam);
        // A missing or empty text shows nothing and gives FALSE; a missing title becomes an empty
        // one.
        if (!tip || !tip->pszText || !*tip->pszText)
            return FALSE;
        SetBalloon(edit, model, tip->pszTitle ? tip->pszTitle : "", tip->pszText, tip->ttiIcon);
        return TRUE;
    }
    case EM_HIDEBALLOONTIP:
    // WM_KILLFOCUS reaches this only to hide the balloon; ControlKeys leaves it unhandled, so the
    // window still gets it.
    case WM_KILLFOCUS:
        SetBalloon(edit, model, std::string(), std::string(), TTI_NONE);
        return TRUE;
    // Only the balloon's own timer comes here; hiding the balloon also kills that timer.
    case WM_TIMER:
        SetBalloon(edit, model, std::string(), std::string(), TTI_NONE);
        return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        EditClipboard(edit, model, message);
        return 0;
    default:
        return 0;
    }
}

// Answers the messages CommonControlProc routes to a control; `handled` false passes the message
// on to AfxWndProc. Edit box messages that are not keys go to EditMessage. Keys reach the per-kind
// handlers only for a usable control, and each key first hides an edit box's balloon.
LRESULT ControlKeys(HWND window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    // Edit and combo boxes ask the dialog manager for characters and arrows, and edit boxes also
    // for EM_SETSEL handling. Progress bars ask for no keys, while list views and trackbars ask
    // only for arrows.
    if (message == WM_GETDLGCODE) {
        switch (kind) {
        case Kind::Edit:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        case Kind::Progress:
            return 0;
        case Kind::ComboBox:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return DLGC_WANTARROWS;
        }
    }
    const bool key = message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR;
    if (kind == Kind::Edit && !key) {
        AfxEditModel* model = AfxEditOf(window);
        // The focus change itself, and a timer of the program's, go on to the window's own
        // handling.
        const bool own = message != WM_KILLFOCUS && (message != WM_TIMER || wParam == kBalloonTimer);
        handled = model != nullptr && own;
        return model && (own || message == WM_KILLFOCUS) ? EditMessage(window, *model, message, wParam, lParam) : 0;
    }
    if (kind == Kind::ListView && message == LVM_ENSUREVISIBLE) {
        EnsureVisible(window, static_cast<int>(wParam));
        return TRUE;
    }
    if (!key || !Usable(window)) {
        handled = false;
        return 0;
    }
    const UINT code = static_cast<UINT>(wParam);
    // Whatever the user does in an edit box takes its balloon away.
    if (AfxEditModel* model = kind == Kind::Edit ? AfxEditOf(window) : nullptr)
        SetBalloon(window, *model, std::string(), std::string(), TTI_NONE);
    if (message == WM_CHAR) {
        // A character is text, in any language: an edit box keeps it as UTF-8. Control
        // characters and the halves of a UTF-16 pair are no text.
        const bool text = IsTextCharacter(code);
        AfxEditModel* model = kind == Kind::Edit ? AfxEditOf(window) : nullptr;
        // A combo box takes a character only when ComboCharacter finds its model. An edit box
        // inserts it through EditReplace, which refuses it whole when the limit is reached;
        // control characters go on to the window.
        if (text && kind == Kind::ComboBox) {
            handled = ComboCharacter(window, code);
        } else if (text && model) {
            std::string typed;
            XAppendUtf8(typed, code);
            EditReplace(window, *model, typed);
        } else {
            handled = false;
        }
        return 0;
    }
    // Alt keys come as WM_SYSKEYDOWN; only combo boxes act on them, and every other kind leaves
    // them to the window.
    const bool alt = message == WM_SYSKEYDOWN;
    switch (kind) {
    case Kind::ListView:
        handled = !alt && ListKey(window, code);
        break;
    case Kind::ComboBox:
        handled = ComboKey(window, code, alt);
        break;
    case Kind::Trackbar:
        handled = !alt && TrackbarKey(window, code);
        break;
    case Kind::Edit:
        handled = !alt && EditKey(window, code);
        break;
    default:
        handled = false;
        break;
    }
    return 0;
}

}  // namespace

bool AfxPastedLine::Take(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length && !done_; ++i) {
        const char byte = bytes[i];
        if (byte == '\r' || byte == '\n') {
            latin1_ = latin1_ || !partial_.empty();
            done_ = true;
            break;
        }
        const auto code = static_cast<unsigned char>(byte);
        if (eightBit_.size() < most_ && IsTextCharacter(code))
            XAppendUtf8(eightBit_, code);
        if (!latin1_) {
            partial_ += byte;
            const auto lead = static_cast<unsigned char>(partial_[0]);
            const size_t whole = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
            if (whole == 0 || (partial_.size() == whole && !XIsStrictUtf8(partial_.data(), whole))) {
                latin1_ = true;
                utf8_.clear();
            } else if (partial_.size() == whole) {
                // Each reading stops taking characters once it has most_ bytes, but reading goes
                // on, so later bytes can still show the line is not UTF-8.
                if (utf8_.size() < most_ && IsTextCharacter(DecodeUtf8(partial_.data(), whole)))
                    utf8_ += partial_;
                partial_.clear();
            }
        }
        // While the line may still prove not to be UTF-8, both readings must have their
        // fill: a line that fits one way is then read to its end.
        done_ = eightBit_.size() >= most_ && (latin1_ || utf8_.size() >= most_);
    }
    return !done_;
}

// A row spans the width of all columns (only the first column for LVIR_LABEL) and lies below the
// header, offset from the scrolled top row. With top 2, item 5 starts 3 rows below the header, and
// rows above `top` get positions above it.
RECT AfxListViewModel::ItemRect(int item, int code) const
{
    int width = 0;
    for (const auto& column : columns)
        width += column.width;
    if (code == LVIR_LABEL)
        width = columns.empty() ? 0 : columns.front().width;
    const int y = kHeaderHeight + (item - top) * kRowHeight;
    return RECT{0, y, width, y + kRowHeight};
}

// Whole rows that fit below the header, and at least one even in a window too small for any.
int AfxListViewModel::RowsShown(int height)
{
    return std::max(1, (height - kHeaderHeight) / kRowHeight);
}

// The largest top row that still fills the view, or 0 when every row fits: 12 items with 5 shown
// give 7.
int AfxListViewModel::LastTop(int height) const
{
    return std::max(0, static_cast<int>(items.size()) - RowsShown(height));
}

// Lays out the bar inside a one-pixel border at the right edge. Each end has an arrow
// kScrollBarWidth high, or half the bar when that is shorter. Between them, the thumb's length is
// the shown share of the channel, at least kMinimumThumb, and its place is scaled by top/last.
// With channel 100, 5 of 20 rows shown and top 15 of last 15, the thumb is 25 long, 75 down.
// Returns false, leaving `parts` untouched, when every row fits.
bool AfxListViewModel::VerticalScrollBar(int width, int height, ScrollBar& parts) const
{
    const int last = LastTop(height);
    if (last == 0)
        return false;
    const RECT bar{width - 1 - kScrollBarWidth, 1, width - 1, height - 1};
    const int arrow = std::min(kScrollBarWidth, (bar.bottom - bar.top) / 2);
    const int channelTop = bar.top + arrow, channel = bar.bottom - arrow - channelTop;
    const int shown = RowsShown(height), count = static_cast<int>(items.size());
    const int length = std::min(channel, std::max(kMinimumThumb, channel * shown / count));
    const int at = channelTop + (channel - length) * std::max(0, std::min(top, last)) / last;
    parts.bar = bar;
    parts.up = RECT{bar.left, bar.top, bar.right, channelTop};
    parts.down = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    parts.thumb = RECT{bar.left, at, bar.right, at + length};
    return true;
}

// Inverts the thumb placement of VerticalScrollBar: the thumb's offset into the channel, clamped
// to its free room, is scaled to 0..last and rounded to the nearest row. With room 75 and last 15,
// 40 pixels down gives (600 + 37) / 75 = 8. With no bar it gives 0, and with no free room the
// current top.
int AfxListViewModel::TopForThumbAt(int width, int height, int thumbTop) const
{
    ScrollBar parts{};
    if (!VerticalScrollBar(width, height, parts))
        return 0;
    const int room = (parts.down.top - parts.up.bottom) - (parts.thumb.bottom - parts.thumb.top);
    if (room <= 0)
        return top;
    const int last = LastTop(height);
    const int offset = std::max(0, std::min(room, thumbTop - static_cast<int>(parts.up.bottom)));
    return (offset * last + room / 2) / room;
}

// Registers every emulated class once per process, each with CommonControlProc, after the
// library's own classes; later calls do nothing.
void AfxInitCommonControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        AfxRegisterWindowClasses();
        for (const auto& c : kClasses) {
            WNDCLASSA cls{};
            cls.lpfnWndProc = &CommonControlProc;
            cls.lpszClassName = c.name;
            RegisterClassA(&cls);
        }
    });
}

// Each accessor gives the matching member of the window's model, or null for any other window; the
// pointer is used without the lock and lasts until WM_NCDESTROY.
AfxListViewModel* AfxListViewOf(HWND window)
{
    ControlModel* m = Find(window, Kind::ListView);
    return m ? &m->list : nullptr;
}

AfxTrackbarModel* AfxTrackbarOf(HWND window)
{
    ControlModel* m = Find(window, Kind::Trackbar);
    return m ? &m->trackbar : nullptr;
}

AfxComboBoxModel* AfxComboBoxOf(HWND window)
{
    ControlModel* m = Find(window, Kind::ComboBox);
    return m ? &m->combo : nullptr;
}

AfxProgressModel* AfxProgressOf(HWND window)
{
    ControlModel* m = Find(window, Kind::Progress);
    return m ? &m->progress : nullptr;
}

AfxEditModel* AfxEditOf(HWND window)
{
    ControlModel* m = Find(window, Kind::Edit);
    return m ? &m->edit : nullptr;
}

// A button's check state is kept in its GWLP_USERDATA, which is 0 until something is set.
int AfxButtonCheck(HWND button)
{
    return static_cast<int>(GetWindowLongPtrA(button, GWLP_USERDATA));
}

void AfxSetButtonCheck(HWND button, int check)
{
    // An unchanged state is neither stored nor repainted.
    if (AfxButtonCheck(button) == check)
        return;
    SetWindowLongPtrA(button, GWLP_USERDATA, check);
    InvalidateRect(button, nullptr, TRUE);
}

UINT AfxButtonType(HWND button)
{
    return static_cast<UINT>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK;
}

// Attaches `control` to dialog item `id`. If it is already attached to that item, this succeeds.
// It fails if `control` holds another window, if the parent or item is missing, or if the item
// already belongs to an object of a derived class. A plain CWnd already mapped to the item is
// detached and deleted first, so the handle maps to `control` alone.
BOOL AfxSubclassDlgItem(CWnd& control, UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    HWND child = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    if (!child)
        return FALSE;
    if (control.m_hWnd == child)
        return TRUE;
    if (control.m_hWnd)
        return FALSE;
    // The stand-in object a template gave the control owns itself; it goes now.
    if (CWnd* standIn = CWnd::FromHandle(child)) {
        if (standIn->GetRuntimeClass() != RUNTIME_CLASS(CWnd))
            return FALSE;
        standIn->Detach();
        delete standIn;
    }
    return control.Attach(child);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Only a control not yet attached is subclassed, so exchanges after the first leave it as it
    // is.
    if (!control.m_hWnd)
        AfxSubclassDlgItem(control, static_cast<UINT>(id), dx->m_pDlgWnd);
}

// Clicks a usable button as a user would. Group boxes take no click. An auto radio button is
// checked, and every other auto radio button with the same parent is unchecked. An auto check box
// toggles between checked and unchecked, and any other type only notifies. BN_CLICKED goes to the
// parent after the state has changed.
bool AfxUserClickButton(HWND button)
{
    if (!Usable(button) || AfxWindowClassName(button) != "Button")
        return false;
    const UINT type = AfxButtonType(button);
    if (type == BS_GROUPBOX)
        return false;
    if (type == BS_AUTORADIOBUTTON) {
        struct Search {
            HWND parent;
            HWND clicked;
        } search{GetParent(button), button};
        EnumChildWindows(
            search.parent,
            [](HWND child, LPARAM data) {
                auto* s = reinterpret_cast<Search*>(data);
                if (child != s->clicked && GetParent(child) == s->parent &&
                    AfxWindowClassName(child) == "Button" &&
                    AfxButtonType(child) == BS_AUTORADIOBUTTON)
                    AfxSetButtonCheck(child, BST_UNCHECKED);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        AfxSetButtonCheck(button, BST_CHECKED);
    } else if (type == BS_AUTOCHECKBOX) {
        AfxSetButtonCheck(button, AfxButtonCheck(button) ? BST_UNCHECKED : BST_CHECKED);
    }
    Notify(button, BN_CLICKED);
    return true;
}

BOOL AfxListSetItemState(HWND list, int item, UINT state, UINT mask)
{
    AfxListViewModel* model = AfxListViewOf(list);
    if (!model || item < 0 || item >= static_cast<int>(model->items.size()))
        return FALSE;
    AfxListItem& entry = model->items[static_cast<size_t>(item)];
    const UINT old = entry.state;
    // Only the `mask` bits change: a focused, selected row given state 0 with mask LVIS_SELECTED
    // stays focused only. An unchanged state returns TRUE with no repaint and no notice.
    entry.state = (old & ~mask) | (state & mask);
    if (entry.state == old)
        return TRUE;
    InvalidateRect(list, nullptr, TRUE);
    NMLISTVIEW change{};
    change.hdr = NMHDR{list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), LVN_ITEMCHANGED};
    change.iItem = item;
    change.uNewState = entry.state;
    change.uOldState = old;
    change.uChanged = LVIF_STATE;
    change.lParam = static_cast<LPARAM>(entry.data);
    // The parent may change the list while it handles this: nothing of it is used after.
    SendMessageA(GetParent(list), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
    return TRUE;
}

// Clears the selection and focus of every other selected row, one notice each, then selects and
// focuses `item`; -1 only clears.
bool AfxUserSelectListItem(HWND list, int item)
{
    AfxListViewModel* model = AfxListViewOf(list);
    if (!model || !Usable(list) || item >= static_cast<int>(model->items.size()) || item < -1)
        return false;
    for (int i = 0; i < static_cast<int>(model->items.size()); ++i)
        if (i != item && (model->items[static_cast<size_t>(i)].state & LVIS_SELECTED))
            AfxListSetItemState(list, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (item >= 0)
        AfxListSetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return true;
}

bool AfxUserDoubleClick(HWND window, POINT client)
{
    if (!Usable(window))
        return false;
    if (AfxListViewModel* model = AfxListViewOf(window)) {
        // The first click of the two selects the row under the pointer.
        for (int i = 0; i < static_cast<int>(model->items.size()); ++i) {
            RECT r = model->ItemRect(i, LVIR_BOUNDS);
            if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) {
                AfxUserSelectListItem(window, i);
                break;
            }
        }
    }
    // The double click goes to the window even when no row was hit or the window is not a list.
    SendMessageA(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.x, client.y));
    return true;
}

// Sets the thumb as the end of a drag would, clamped to the range, and sends TB_THUMBPOSITION with
// the clamped position, then TB_ENDTRACK.
bool AfxUserMoveTrackbar(HWND trackbar, int position)
{
    AfxTrackbarModel* model = AfxTrackbarOf(trackbar);
    if (!model || !Usable(trackbar))
        return false;
    model->position = std::max(model->minimum, std::min(model->maximum, position));
    InvalidateRect(trackbar, nullptr, TRUE);
    const int at = model->position;
    HWND parent = GetParent(trackbar);
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, at), reinterpret_cast<LPARAM>(trackbar));
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
    return true;
}

// The parent hears CBN_SELCHANGE even when `index` is already selected; ComboKey and
// ComboCharacter check for that themselves.
bool AfxUserSelectComboItem(HWND combo, int index)
{
    AfxComboBoxModel* model = AfxComboBoxOf(combo);
    if (!model || !Usable(combo) || index < 0 || index >= static_cast<int>(model->items.size()))
        return false;
    model->selection = index;
    InvalidateRect(combo, nullptr, TRUE);
    Notify(combo, CBN_SELCHANGE);
    return true;
}

// Leaves an empty selection at the end of the new text; a window without an edit model still gets
// the text.
bool AfxUserSetText(HWND edit, const std::string& text)
{
    if (!Usable(edit))
        return false;
    if (AfxEditModel* model = AfxEditOf(edit))
        model->caret = model->anchor = static_cast<int>(text.size());
    InvalidateRect(edit, nullptr, TRUE);  // the caret moves with the same text too
    return SetWindowTextA(edit, text.c_str()) != FALSE;
}

// Focuses the box and puts an empty selection at `offset`, clamped to the text length; EditKey
// snaps it to a character start at the next key.
bool AfxUserPlaceCaret(HWND edit, int offset)
{
    AfxEditModel* model = AfxEditOf(edit);
    if (!model || !Usable(edit))
        return false;
    SetFocus(edit);
    const int length = GetWindowTextLengthA(edit);
    model->caret = model->anchor = std::max(0, std::min(offset, length));
    InvalidateRect(edit, nullptr, TRUE);
    return true;
}

bool AfxUserResizeColumn(HWND list, int column, int width)
{
    AfxListViewModel* model = AfxListViewOf(list);
    if (!model || !Usable(list) || column < 0 || column >= static_cast<int>(model->columns.size()))
        return false;
    // Widths below kAfxMinimumColumnWidth are raised to it.
    model->columns[static_cast<size_t>(column)].width = std::max(kAfxMinimumColumnWidth, width);
    InvalidateRect(list, nullptr, TRUE);
    return true;
}

// Moves one pageSize toward `towards`, within the range, and may pass it: from 50 with page 10,
// towards 20 or towards 45 both give 40 and TB_PAGEUP. Aiming at the current position does
// nothing.
bool AfxUserPageTrackbar(HWND trackbar, int towards)
{
    AfxTrackbarModel* model = AfxTrackbarOf(trackbar);
    if (!model || !Usable(trackbar) || towards == model->position)
        return false;
    const bool up = towards < model->position;
    model->position = std::max(model->minimum, std::min(model->maximum, model->position + (up ? -1 : 1) * model->pageSize));
    InvalidateRect(trackbar, nullptr, TRUE);
    HWND parent = GetParent(trackbar);
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(up ? TB_PAGEUP : TB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(trackbar));
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
    return true;
}

namespace {

// Allocated once and never freed; while it is empty, AfxUserOpenDropDown, and so F4 in a combo
// box, opens nothing.
std::function<void(HWND)>& DropDownHandler()
{
    static auto* handler = new std::function<void(HWND)>;
    return *handler;
}

}  // namespace

void AfxSetDropDownHandler(std::function<void(HWND combo)> handler)
{
    DropDownHandler() = std::move(handler);
}

void AfxSetBalloonHandler(std::function<void(HWND edit)> handler)
{
    BalloonHandler() = std::move(handler);
}

void AfxSetClipboard(AfxClipboard clipboard)
{
    Clipboard() = std::move(clipboard);
}

bool AfxUserOpenDropDown(HWND combo)
{
    if (!AfxComboBoxOf(combo) || !Usable(combo) || !DropDownHandler())
        return false;
    // Held here: the handler may be replaced while the list is open.
    const std::function<void(HWND)> handler = DropDownHandler();
    handler(combo);
    return true;
}

// Scrolls by `rows`, negative meaning up, keeping the top between 0 and LastTop: 20 items with 5
// shown, top 14 and rows 3 give 15.
bool AfxUserScrollList(HWND list, int rows)
{
    AfxListViewModel* model = AfxListViewOf(list);
    RECT r{};
    if (!model || !Usable(list) || !GetClientRect(list, &r))
        return false;
    const int top = std::max(0, std::min(model->LastTop(r.bottom - r.top), model->top + rows));
    if (top != model->top) {
        model->top = top;
        InvalidateRect(list, nullptr, TRUE);
    }
    return true;
}

// Runtime class data for the control wrappers derived from CWnd, so AfxSubclassDlgItem sees their
// own class rather than a plain CWnd.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
