/*
 * Builds a top-level frame from one resource id (title, menu, accelerators), makes its single view
 * from the creation context while handling WM_CREATE, keeps an optional status bar under the view,
 * and routes commands to the view first, then the frame, then the application. LoadFrame leads to
 * CreateEx, which runs PreCreateWindow and then OnCreate, where OnCreateClient and CreateView make
 * the view before RecalcLayout places it. The frame owns its menu handle and deletes itself in
 * PostNcDestroy.
 */
#include "FrameWnd.h"

#include "DocTemplate.h"
#include "StatusBar.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    CString title;
    title.LoadString(resourceId);
    // The resource string may hold several newline-separated parts, and only the text before the
    // first newline becomes the title: "Deck\nDeck" gives "Deck".
    int end = title.Find('\n');
    if (end >= 0)
        title = title.Left(end);
    m_hMenuDefault = ::LoadMenuA(nullptr, MAKEINTRESOURCEA(resourceId));
    LoadAccelTable(MAKEINTRESOURCEA(resourceId));
    // With all four fields set to CW_USEDEFAULT, PreCreateWindow can tell that no size was asked
    // for and put in its own.
    RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    return CreateEx(0, nullptr, title, style, rect, parent, 0, context);
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name)
{
    // A second load keeps the first table and returns FALSE, so the table LoadFrame loads stays
    // for the frame's life.
    if (m_hAccelTable)
        return FALSE;  // one table a frame
    m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), name);
    return m_hAccelTable ? TRUE : FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only key messages are translated, and only when a table exists; everything else is passed on
    // with FALSE.
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hAccelTable)
        return FALSE;
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    if (cs.cx == CW_USEDEFAULT) {
        // A roomy first size: the view shrinks the frame to fit itself.
        cs.x = cs.y = 40;
        cs.cx = 800;
        cs.cy = 600;
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // lpCreateParams carries the context LoadFrame gave CreateEx, and it may be null;
    // OnCreateClient then makes no view.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass && !CreateView(context))
        return FALSE;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    // A runtime class that does not produce a CView is rejected, and its object is deleted here
    // because nothing else owns it.
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    view->m_pDocument = context->m_pCurrentDoc;
    RECT client{};
    GetClientRect(&client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, client, this, id,
                      context)) {
        if (!AfxCreateReachedWindow())
            delete view;  // no window ever came, so no PostNcDestroy deleted it
        return nullptr;
    }
    // Only the first view made becomes active; later views do not replace it.
    if (!m_pViewActive)
        m_pViewActive = view;
    return view;
}

CWnd* CFrameWnd::GetMessageBar() const
{
    return GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR));
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar()))
        bar->SetPaneText(0, text);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    RECT client{};
    GetClientRect(&client);
    int bottom = client.bottom;
    if (CWnd* bar = GetMessageBar()) {
        // The status bar takes kHeight pixels at the bottom, and the view fills from the top down
        // to it, or the whole client area when there is no bar.
        bottom -= CStatusBar::kHeight;
        bar->MoveWindow(0, bottom, client.right, CStatusBar::kHeight);
    }
    if (CWnd* view = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)))
        view->MoveWindow(0, 0, client.right, bottom);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    if (m_pViewActive)
        m_pViewActive->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int command)
{
    CWinApp* app = AfxGetApp();
    // The application's show command is used once, for the main frame's first activation, then
    // cleared to -1 so later calls restore or show.
    if (command == -1 && app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
        command = app->m_nCmdShow;
        app->m_nCmdShow = -1;
    }
    if (command == -1)
        command = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(command);
    if (command != SW_HIDE)
        SetForegroundWindow();
}

BOOL CFrameWnd::OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, message, code, lParam, result))
        return TRUE;
    if (CWnd::OnCmdMsg(id, message, code, lParam, result))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, message, code, lParam, result);
}

void CFrameWnd::OnClose()
{
    // The document is read before DestroyWindow because destruction deletes the frame and its
    // view; afterwards only the local pointer is used.
    CDocument* document = GetActiveDocument();
    DestroyWindow();  // deletes this frame and its view
    if (document)
        document->OnCloseDocument();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}
