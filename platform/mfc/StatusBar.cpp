/*
 * Keeps the status bar's panes in a vector and turns each change of them into a repaint of the
 * window. The window is created along the bottom edge of its parent's client area, kHeight pixels
 * tall. PaneRects lays the panes out for whatever draws them.
 */
#include "StatusBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    RECT client{};
    parent->GetClientRect(&client);
    // The bar spans the parent's full client width as it is at creation.
    RECT rect{0, client.bottom - kHeight, client.right, client.bottom};
    return CreateEx(0, "msctls_statusbar32", nullptr, style | WS_CHILD, rect, parent, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (count < 0 || (count > 0 && !ids))
        return FALSE;
    // Replaces every pane. Each new pane is 100 pixels wide, does not stretch, and takes its
    // string resource as its text when its id is nonzero.
    panes_.assign(static_cast<size_t>(count), Pane{});
    for (int i = 0; i < count; ++i) {
        panes_[static_cast<size_t>(i)].id = ids[i];
        panes_[static_cast<size_t>(i)].width = 100;
        if (ids[i] != 0)
            panes_[static_cast<size_t>(i)].text.LoadString(ids[i]);
    }
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = panes_[static_cast<size_t>(index)];
    pane.id = id;
    pane.style = style;
    pane.width = width;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    // An out-of-range index yields zeros rather than leaving the outputs unset.
    if (index < 0 || index >= GetCount()) {
        id = style = 0;
        width = 0;
        return;
    }
    const Pane& pane = panes_[static_cast<size_t>(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    CString& pane = panes_[static_cast<size_t>(index)].text;
    // An equal text (null counts as empty) returns early, with no repaint.
    if (pane == CString(text ? text : ""))
        return TRUE;
    pane = text;
    // Tell the presenter; the window's own text does not change.
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return panes_[static_cast<size_t>(index)].text;
}

std::vector<RECT> CStatusBar::PaneRects(int width) const
{
    int fixed = 0, stretching = 0;
    for (const Pane& pane : panes_) {
        if (pane.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += pane.width;
    }
    int spare = width - fixed;
    std::vector<RECT> rects;
    int x = 0;
    for (const Pane& pane : panes_) {
        int w = pane.width;
        if (pane.style & SBPS_STRETCH)
            w = std::max(pane.width, stretching ? spare / stretching : 0);
        rects.push_back(RECT{x, 0, x + w, kHeight});
        x += w;
    }
    return rects;
}
