#include "Dialog.h"

#include "DialogKeys.h"
#include "WinApp.h"

#include <algorithm>

#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex gTemplateLock;

std::map<UINT, AfxDialogTemplate>& Templates()
{
    static auto* templates = new std::map<UINT, AfxDialogTemplate>;
    return *templates;
}

AfxModalLoop& ModalLoop()
{
    static AfxModalLoop loop;
    return loop;
}

// A control of a template that no member object stands for: it owns itself and goes
// with its window.
class CTemplateControl : public CWnd {
public:
    void PostNcDestroy() override { delete this; }
};

}  // namespace

void AfxRegisterDialogTemplate(UINT id, const AfxDialogTemplate& dialog)
{
    std::lock_guard<std::mutex> guard(gTemplateLock);
    Templates()[id] = dialog;
}

const AfxDialogTemplate* AfxFindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> guard(gTemplateLock);
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

POINT AfxDialogUnitsToPixels(int x, int y)
{
    // The 8-point sans-serif font's base units: 6 by 13 pixels.
    return POINT{x * 6 / 4, y * 13 / 8};
}

void AfxCreateDialogControls(CWnd& parent, const AfxDialogTemplate& dialog)
{
    for (const auto& control : dialog.controls) {
        POINT origin = dialog.inPixels ? POINT{control.x, control.y} : AfxDialogUnitsToPixels(control.x, control.y);
        POINT size = dialog.inPixels ? POINT{control.cx, control.cy} : AfxDialogUnitsToPixels(control.cx, control.cy);
        RECT rect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
        auto* wnd = new CTemplateControl;
        if (!wnd->CreateEx(0, control.className.c_str(), control.text.c_str(),
                           control.style | WS_CHILD, rect, &parent,
                           static_cast<UINT>(control.id)) &&
            !AfxCreateReachedWindow())
            delete wnd;
    }
}

void AfxSetModalLoop(AfxModalLoop loop)
{
    ModalLoop() = std::move(loop);
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

void CDialog::InitModalIndirect(const AfxDialogTemplate& dialog)
{
    m_indirect = std::make_unique<AfxDialogTemplate>(dialog);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    const AfxDialogTemplate* dialog = m_indirect ? m_indirect.get() : AfxFindDialogTemplate(templateId);
    if (!dialog)
        return FALSE;
    POINT size = dialog->inPixels ? POINT{dialog->cx, dialog->cy} : AfxDialogUnitsToPixels(dialog->cx, dialog->cy);
    RECT rect{0, 0, size.x, size.y};
    DWORD style = dialog->style & ~WS_VISIBLE;
    // A top-level dialog is owned by the top-level window `parent` lies in.
    if (!CreateEx(0, "#32770", dialog->caption.c_str(), style, rect, parent, 0))
        return FALSE;
    AfxCreateDialogControls(*this, *dialog);
    const HWND self = m_hWnd;
    if (SendMessage(WM_INITDIALOG, 0, 0) && ::IsWindow(self)) {
        const std::vector<HWND> stops = AfxTabStops(self);
        if (!stops.empty())
            AfxFocusControl(stops.front());
    }
    if (dialog->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // The owner is the top-level window of the parent given, so that the whole of it
    // waits for the dialog, not only the part that opened it; with none given, the main
    // window, or the dialog that already holds it. It is held by handle: it may be
    // destroyed while the dialog runs.
    CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = ownerWnd ? ownerWnd->m_hWnd : nullptr;
    while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    if (!m_pParentWnd && owner)
        owner = ::GetLastActivePopup(owner);
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    const HWND focus = ::GetFocus();
    CWnd* ownerObject = CWnd::FromHandle(owner);
    if (!Create(m_nIDTemplate, ownerObject ? ownerObject : ownerWnd))
        return -1;
    m_nModalResult = -1;
    m_modalRunning = true;
    m_disabledOwner = disableOwner ? owner : nullptr;
    {
        // Centred over its owner as dialogs open, or on the screen when the owner is not
        // to be seen; kept on the screen either way.
        RECT outer{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, inner{};
        const RECT screen = outer;
        if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
            ::GetWindowRect(owner, &outer);
        GetWindowRect(&inner);
        const int width = inner.right - inner.left, height = inner.bottom - inner.top;
        int x = outer.left + ((outer.right - outer.left) - width) / 2;
        int y = outer.top + ((outer.bottom - outer.top) - height) / 2;
        x = std::max<int>(screen.left, std::min<int>(x, screen.right - width));
        y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - height));
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();

    AfxModalLoop loop = ModalLoop();
    if (loop)
        loop(*this);
    if (m_modalRunning)
        EndDialog(IDCANCEL);
    DestroyWindow();
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(INT_PTR result)
{
    m_nModalResult = result;
    if (m_modalRunning) {
        m_modalRunning = false;
        // The owner takes input again, and the keys, before the dialog leaves the screen:
        // hidden first, it would hand the keys to the desktop.
        const HWND owner = m_disabledOwner;
        m_disabledOwner = nullptr;
        if (owner && ::IsWindow(owner)) {
            ::EnableWindow(owner, TRUE);
            if (::IsWindowVisible(owner))
                ::SetForegroundWindow(owner);
        }
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    return AfxIsDialogMessage(m_hWnd, msg) ? TRUE : FALSE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    if (message == WM_CLOSE) {
        OnCancel();
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
