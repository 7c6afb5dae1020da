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

// Every common control gets its model at creation and loses it with its window; all
// else is the class library's ordinary window procedure.
LRESULT CommonControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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

int AfxButtonCheck(HWND button)
{
    return static_cast<int>(GetWindowLongPtrA(button, GWLP_USERDATA));
}

void AfxSetButtonCheck(HWND button, int check)
{
    if (AfxButtonCheck(button) == check)
        return;
    SetWindowLongPtrA(button, GWLP_USERDATA, check);
    // A check mark is part of what the presenter draws.
    DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
    SetWindowLongA(button, GWL_STYLE, static_cast<LONG>(style));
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
    Notify(combo, CBN_SELCHANGE);
    return true;
}

bool AfxUserSetText(HWND edit, const std::string& text)
{
    if (!Usable(edit))
        return false;
    return SetWindowTextA(edit, text.c_str()) != FALSE;
}

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
