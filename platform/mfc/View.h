#pragma once
// CView shows a document inside a frame; CFormView is a view whose face is a dialog
// template, sized from it. Both delete themselves when their window goes.

#include "Wnd.h"

class CDocument;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate() {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override { delete this; }

protected:
    friend class CFrameWnd;
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT templateId) : m_nIDHelp(templateId) {}
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, CCreateContext* context = nullptr) override;
    // Resizes the parent frame so the view shows whole (only smaller with `shrinkOnly`).
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);
    // The template's size in pixels.
    int TemplateWidth() const;
    int TemplateHeight() const;

    UINT m_nIDHelp;
};
