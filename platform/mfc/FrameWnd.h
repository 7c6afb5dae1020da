#pragma once
// CFrameWnd: a top-level window with a menu, an optional status bar and one view that
// fills the rest. Commands reach the active view first, then the frame, then the
// application; closing the main frame ends the program.

#include "Wnd.h"

class CView;
class CDocument;
class CDocTemplate;

// How a document template tells a new frame what to put inside it.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

#define FWS_ADDTOTITLE   0x00008000u
#define FWS_PREFIXTITLE  0x00004000u
#define AFX_IDW_STATUS_BAR  0xE801u
#define AFX_IDW_PANE_FIRST  0xE900u
#define ID_APP_EXIT   0xE141u
#define ID_APP_ABOUT  0xE140u
#define ID_FILE_NEW   0xE100u
#define ID_FILE_OPEN  0xE101u
#define ID_FILE_SAVE  0xE103u
#define ID_EDIT_COPY  0xE122u
#define ID_EDIT_CUT   0xE123u
#define ID_EDIT_PASTE 0xE125u
#define ID_EDIT_UNDO  0xE12Bu
#define ID_NEXT_PANE  0xE150u
#define ID_PREV_PANE  0xE151u

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;

    // Creates the frame from resource `resourceId`: its title is the first line of that
    // string, its menu the menu of that id, its keyboard shortcuts the accelerator table
    // of that id (when there is one).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    // Status bar at the bottom, the view in the rest.
    virtual void RecalcLayout(BOOL notify = TRUE);
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void ActivateFrame(int command = -1);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view) { m_pViewActive = view; }
    CDocument* GetActiveDocument();
    HMENU GetMenu() const { return m_hMenuDefault; }
    // The status bar child (id AFX_IDW_STATUS_BAR), if any.
    CWnd* GetMessageBar() const;
    void SetMessageText(LPCSTR text);

    BOOL OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result) override;
    BOOL LoadAccelTable(LPCSTR name);
    HACCEL GetDefaultAccelerator() const { return m_hAccelTable; }
    // Key messages for the frame or its children go through its accelerator table first.
    BOOL PreTranslateMessage(MSG* msg) override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void PostNcDestroy() override;
    ~CFrameWnd() override;

protected:
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;  // shared by the program's resources: never destroyed
    CView* m_pViewActive = nullptr;

    DECLARE_MESSAGE_MAP()
};
