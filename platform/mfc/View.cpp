/*
 * Routes a view's commands and sizes form views from their dialog templates. CView offers each
 * command to its own message map first, then to its document. CFormView finds its template by
 * m_nIDHelp and converts the template's dialog units to pixels. Create and ResizeParentToFit both
 * size windows from that result, and TemplateWidth and TemplateHeight give 0 when no template is
 * found.
 */
#include "View.h"

#include "Dialog.h"
#include "DocTemplate.h"
#include "FrameWnd.h"
#include "StatusBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CView)

BOOL CView::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result)
{
    if (CWnd::OnCmdMsg(id, message, code, lParam, result))
        return TRUE;
    // Commands the view's own maps leave unhandled go on to the attached document; with no
    // document attached, the command counts as unhandled.
    return m_pDocument && m_pDocument->OnCmdMsg(id, message, code, lParam, result);
}

BOOL CFormView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id, CCreateContext* context)
{
    const AfxDialogTemplate* dialog = AfxFindDialogTemplate(m_nIDHelp);
    RECT bounds = rect;
    // Only the size comes from the template, and the caller's top-left corner stays: rect
    // (10,20,…) with a 200×100 pixel template gives (10,20,210,120).
    if (dialog) {
        POINT size = AfxDialogUnitsToPixels(dialog->cx, dialog->cy);
        bounds.right = bounds.left + size.x;
        bounds.bottom = bounds.top + size.y;
    }
    if (!CWnd::Create(className, windowName, style, bounds, parent, id, context))
        return FALSE;
    // The controls are made only once CWnd::Create has produced the view's window; a failed Create
    // returns before any control is made.
    if (dialog)
        AfxCreateDialogControls(*this, *dialog);
    return TRUE;
}

int CFormView::TemplateWidth() const
{
    const AfxDialogTemplate* dialog = AfxFindDialogTemplate(m_nIDHelp);
    return dialog ? static_cast<int>(AfxDialogUnitsToPixels(dialog->cx, dialog->cy).x) : 0;
}

int CFormView::TemplateHeight() const
{
    const AfxDialogTemplate* dialog = AfxFindDialogTemplate(m_nIDHelp);
    return dialog ? static_cast<int>(AfxDialogUnitsToPixels(dialog->cx, dialog->cy).y) : 0;
}

void CFormView::ResizeParentToFit(BOOL shrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    RECT current{};
    frame->GetWindowRect(&current);
    int width = TemplateWidth();
    int height = TemplateHeight();
    // The frame's message bar takes CStatusBar::kHeight of the frame, so that height is added to
    // keep the whole template visible.
    if (frame->GetMessageBar())
        height += CStatusBar::kHeight;
    int curWidth = current.right - current.left, curHeight = current.bottom - current.top;
    // With shrinkOnly, the frame only gets smaller: a 300×200 template in a 250×400 frame gives
    // 250×200.
    if (shrinkOnly) {
        width = std::min(width, curWidth);
        height = std::min(height, curHeight);
    }
    frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
}
