#include "CommonControls.h"

#include "Button.h"
#include "ComboBox.h"
#include "ProgressCtrl.h"
#include "SliderCtrl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

enum class Kind { ListView, Trackbar, ComboBox, Progress, Edit };

struct ControlModel {
    Kind kind;
    AfxListViewModel list;
    AfxTrackbarModel trackbar;
    AfxComboBoxModel combo;
    AfxProgressModel progress;
    AfxEditModel edit;
};

std::mutex& ModelLock()
{
    static std::mutex lock;
    return lock;
}

std::map<HWND, std::unique_ptr<ControlModel>>& Models()
{
    static auto* models = new std::map<HWND, std::unique_ptr<ControlModel>>;
    return *models;
}

ControlModel* Find(HWND window, Kind kind)
{
    std::lock_guard<std::mutex> guard(ModelLock());
    auto it = Models().find(window);
    return it != Models().end() && it->second->kind == kind ? it->second.get() : nullptr;
}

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
    if (message == WM_GETDLGCODE || message == WM_KEYDOWN || message == WM_CHAR || message == EM_SETSEL) {
        bool found = false;
        const Kind kind = KindOf(window, found);
        bool handled = false;
        LRESULT result = found ? ControlKeys(window, kind, message, wParam, lParam, handled) : 0;
        if (handled)
            return result;
    }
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
    if (message == WM_NCDESTROY) {
        std::unique_ptr<ControlModel> dead;
        std::lock_guard<std::mutex> guard(ModelLock());
        auto it = Models().find(window);
        if (it != Models().end()) {
            dead = std::move(it->second);
            Models().erase(it);
        }
    }
    return result;
}

bool Usable(HWND window)
{
    if (!IsWindow(window))
        return false;
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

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
    const int next = SteppedIndex(key, current, static_cast<int>(model->items.size()), 4);
    if (next < 0)
        return false;
    if (next != current)
        AfxUserSelectListItem(list, next);
    return true;
}

bool ComboKey(HWND combo, UINT key)
{
    AfxComboBoxModel* model = AfxComboBoxOf(combo);
    if (!model)
        return false;
    const int next = SteppedIndex(key, model->selection, static_cast<int>(model->items.size()), 4);
    if (next < 0)
        return false;
    if (next != model->selection) {
        AfxUserSelectComboItem(combo, next);
        InvalidateRect(combo, nullptr, TRUE);
    }
    return true;
}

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

// Replaces the selection of an edit box with `insert` and puts the caret after it.
void EditReplace(HWND edit, AfxEditModel& model, const std::string& insert)
{
    std::string text = AfxWindowText(edit);
    const int length = static_cast<int>(text.size());
    const int start = std::max(0, std::min(model.SelectionStart(), length));
    const int end = std::max(start, std::min(model.SelectionEnd(), length));
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    model.caret = model.anchor = start + static_cast<int>(insert.size());
    SetWindowTextA(edit, text.c_str());
    InvalidateRect(edit, nullptr, TRUE);
}

bool EditKey(HWND edit, UINT key)
{
    AfxEditModel* model = AfxEditOf(edit);
    if (!model)
        return false;
    const int length = GetWindowTextLengthA(edit);
    model->caret = std::max(0, std::min(model->caret, length));
    model->anchor = std::max(0, std::min(model->anchor, length));
    const bool extend = GetKeyState(VK_SHIFT) < 0;
    const bool selected = model->caret != model->anchor;
    int caret = model->caret;
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        if (!selected) {
            if (key == VK_BACK ? caret == 0 : caret == length)
                return true;
            model->anchor = key == VK_BACK ? caret - 1 : caret + 1;
        }
        EditReplace(edit, *model, std::string());
        return true;
    case VK_LEFT:
        caret = selected && !extend ? model->SelectionStart() : std::max(0, caret - 1);
        break;
    case VK_RIGHT:
        caret = selected && !extend ? model->SelectionEnd() : std::min(length, caret + 1);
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
    if (!extend)
        model->anchor = caret;
    InvalidateRect(edit, nullptr, TRUE);
    return true;
}

LRESULT ControlKeys(HWND window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    if (message == WM_GETDLGCODE) {
        switch (kind) {
        case Kind::Edit:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        case Kind::Progress:
            return 0;
        default:
            return DLGC_WANTARROWS;
        }
    }
    if (kind == Kind::Edit && message == EM_SETSEL) {
        if (AfxEditModel* model = AfxEditOf(window)) {
            const int length = GetWindowTextLengthA(window);
            auto clamp = [length](LPARAM at) { return at < 0 ? length : std::min<int>(length, static_cast<int>(at)); };
            model->anchor = clamp(static_cast<LPARAM>(static_cast<int>(wParam)));
            model->caret = clamp(lParam);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    if (!Usable(window)) {
        handled = false;
        return 0;
    }
    const UINT key = static_cast<UINT>(wParam);
    if (message == WM_CHAR) {
        // The name fields this serves hold plain 8-bit text: printable ASCII only.
        AfxEditModel* model = kind == Kind::Edit ? AfxEditOf(window) : nullptr;
        if (!model || key < 0x20 || key > 0x7E) {
            handled = false;
            return 0;
        }
        EditReplace(window, *model, std::string(1, static_cast<char>(key)));
        return 0;
    }
    switch (kind) {
    case Kind::ListView:
        handled = ListKey(window, key);
        break;
    case Kind::ComboBox:
        handled = ComboKey(window, key);
        break;
    case Kind::Trackbar:
        handled = TrackbarKey(window, key);
        break;
    case Kind::Edit:
        handled = EditKey(window, key);
        break;
    default:
        handled = false;
        break;
    }
    return 0;
}

}  // namespace

RECT AfxListViewModel::ItemRect(int item, int code) const
{
    int width = 0;
    for (const auto& column : columns)
        width += column.width;
    if (code == LVIR_LABEL)
        width = columns.empty() ? 0 : columns.front().width;
    const int top = kHeaderHeight + item * kRowHeight;
    return RECT{0, top, width, top + kRowHeight};
}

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

int AfxButtonCheck(HWND button)
{
    return static_cast<int>(GetWindowLongPtrA(button, GWLP_USERDATA));
}

void AfxSetButtonCheck(HWND button, int check)
{
    if (AfxButtonCheck(button) == check)
        return;
    SetWindowLongPtrA(button, GWLP_USERDATA, check);
    InvalidateRect(button, nullptr, TRUE);
}

UINT AfxButtonType(HWND button)
{
    return static_cast<UINT>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK;
}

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
    if (!control.m_hWnd)
        AfxSubclassDlgItem(control, static_cast<UINT>(id), dx->m_pDlgWnd);
}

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
    SendMessageA(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.x, client.y));
    return true;
}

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

bool AfxUserSetText(HWND edit, const std::string& text)
{
    if (!Usable(edit))
        return false;
    if (AfxEditModel* model = AfxEditOf(edit))
        model->caret = model->anchor = static_cast<int>(text.size());
    InvalidateRect(edit, nullptr, TRUE);  // the caret moves with the same text too
    return SetWindowTextA(edit, text.c_str()) != FALSE;
}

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
    model->columns[static_cast<size_t>(column)].width = std::max(kAfxMinimumColumnWidth, width);
    InvalidateRect(list, nullptr, TRUE);
    return true;
}

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
