#pragma once
// CDialog: a window built from a dialog template, shown modally (DoModal runs a nested
// message loop until EndDialog) or as a modeless child. Templates are registered by the
// program at start-up in dialog units; controls are child windows of the template's
// classes, so tests find them with GetDlgItem and read their texts and states.

#include "Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AfxDialogControl {
    std::string className;  // "Static", "Button", ...
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = WS_CHILD | WS_VISIBLE;
};

struct AfxDialogTemplate {
    std::string caption;
    int cx = 0, cy = 0;  // dialog units
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    std::vector<AfxDialogControl> controls;
    // Sizes and places measured in pixels rather than dialog units: for dialogs laid out
    // in code to fit their text (message boxes).
    bool inPixels = false;
};

void AfxRegisterDialogTemplate(UINT id, const AfxDialogTemplate& dialog);
const AfxDialogTemplate* AfxFindDialogTemplate(UINT id);
// Dialog units of the templates' 8-point font, in pixels.
POINT AfxDialogUnitsToPixels(int x, int y);
// Creates the template's controls as children of `parent`.
void AfxCreateDialogControls(CWnd& parent, const AfxDialogTemplate& dialog);

class CDialog;
// Runs a modal dialog until it ends. The program's runner installs one that keeps the
// toolkit's loop turning; tests install one that plays the user. With none, a modal
// dialog ends at once with IDCANCEL.
using AfxModalLoop = std::function<void(CDialog& dialog)>;
void AfxSetModalLoop(AfxModalLoop loop);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // Runs the dialog modally over its owner, the top-level window of the parent given
    // (else the main window), which is disabled meanwhile and gets the keys back when the
    // dialog ends.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless, as a child of `parent` when the template says so.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Makes DoModal build the dialog from `dialog` instead of a registered template.
    void InitModalIndirect(const AfxDialogTemplate& dialog);
    // TRUE lets the focus go to the first tab stop; FALSE says the dialog set it itself.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(INT_PTR result);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsModalRunning() const { return m_modalRunning; }
    INT_PTR GetModalResult() const { return m_nModalResult; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The dialog manager's keys (Tab, arrows, Enter, Escape, Space; see DialogKeys.h).
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    INT_PTR m_nModalResult = -1;
    bool m_modalRunning = false;
    HWND m_disabledOwner = nullptr;  // enabled again as the dialog ends
    std::unique_ptr<AfxDialogTemplate> m_indirect;

    DECLARE_MESSAGE_MAP()
};
