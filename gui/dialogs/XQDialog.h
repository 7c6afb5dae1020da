#pragma once
// XQDialog: the base of every dialog of the framework. A dialog is a top-level window whose
// children come from a text template; DoModal shows it and runs the framework's modal loop
// (toolkit dispatch, then a turn of the application looper, so timers, posted messages and
// parameter notices keep flowing) until a button, a key, a close request or the auto-close
// timer completes it, and answers how it was completed.
//
// The caller owns the dialog: it constructs it (usually on its stack), calls DoModal, reads
// the result and anything entered, and destroys it. Everything runs on the main thread
// except CompleteDialog, which a worker may call; the end of the modal state then reaches
// the main thread as a posted toolkit message.
//
// The dialog owns the views its template built and deletes them with itself.

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/XString.h"
#include "foundation/XUString.h"
#include "gui/dialogs/XDialogResult.h"
#include "gui/views/XQPopupWindow.h"
#include "runtime/XSignal.h"

// The messages the templates' buttons send; the dialogs map them to results.
constexpr unsigned int kXMsgDialogOK = 1500;      // OK or Yes
constexpr unsigned int kXMsgDialogCancel = 1501;
constexpr unsigned int kXMsgDialogNo = 1502;
constexpr unsigned int kXMsgDialogSkip = 1503;
constexpr unsigned int kXMsgDialogSkipAll = 1504;
// The auto-close timer of DoModal.
constexpr int32_t kXDialogAutoCloseTimer = 0x74696D65; // 'time'

class XQDialog : public XQPopupWindow
{
public:
    // The flag is kept for subclasses and read by nothing here.
    XQDialog(XQView* parent, bool flag, char const* templateFile);
    XQDialog(XQView* parent, bool flag);
    // Leaves the looper (its timers with it), drops every slot of ClosedSignal and deletes
    // the views the template built.
    ~XQDialog() override;

    // Emitted with the result each time the dialog is completed, on the completing thread.
    sigslot::signal1<XDialogResult, sigslot::multi_threaded_local> ClosedSignal;

    // Shows the dialog modally over the parent (the main window when null) and answers its
    // result. With an auto-close period above 0 (looper ticks, about a millisecond each)
    // the dialog completes with Cancel when nothing else completed it first. A loop that
    // ends with nothing answered (the program is told to end) answers Cancel too.
    int32_t DoModal(XQView* parent = nullptr, int32_t autoClosePeriod = 0);
    // Stores the result and ends the modal loop. Any thread.
    void CompleteDialog(XDialogResult result);
    XDialogResult GetResult() const { return static_cast<XDialogResult>(m_Result.load()); }
    // Whether the caller runs on the toolkit's message thread, where dialogs live.
    static bool IsMessageThread();

    // The view the template's children live in.
    XQView* GetClientView() { return getContentComponent(); }
    void SetDefaultButton(XQView*) {}
    XRect GetScreenFrame() const { return GetFrame(); }
    bool IsErrorDialog() const { return m_IsErrorDialog; }
    // An error dialog raises the application's "system\error" parameter (when it has one)
    // to 2 while it is shown and back to 0 after.
    void SetIsErrorDialog(bool isError) { m_IsErrorDialog = isError; }
    XQView* GetDialogParent() const { return m_Parent; }
    XString const& GetTemplateFileName() const { return m_TemplateFile; }

    // ---- Hooks -----------------------------------------------------------------------------
    // Window title and the labels of the window and its content view.
    virtual void SetTitle(XUString const& title);
    // Joins the application looper and builds the template; subclasses extend it.
    virtual void InitDialog();
    // The auto-close timer completes the dialog with Cancel.
    void TimerPulse(int timerId) override;
    // Called once after the modal loop, with the final result.
    virtual void DialogClosed(XDialogResult result);
    // Just before the dialog is shown: the result back to none.
    virtual void AboutToShow();
    // Builds the template into the content view and sizes the window to fit it.
    void ParseTemplate(char const* file) override;
    // The close request completes with Cancel; other messages get the plain handler's
    // handling, not the window's.
    void ReceiveMessage(XMessage* message) override;
    // Both complete the dialog with OK: a plain dialog has nothing to cancel.
    bool HandleEscapeKey() override;
    bool HandleEnterKey() override;
    // A window manager's close button is the dialog's close box: the close request, unless
    // another modal window above this one waits for an answer first.
    void userTriedToCloseWindow() override;

protected:
    void SetTemplateFileName(char const* file) { m_TemplateFile = file != nullptr ? file : ""; }
    // Puts back a result that came before the dialog was shown (see XQProgressDialog).
    void SetResult(XDialogResult result) { m_Result = result; }
    // The first two steps of InitDialog, for subclasses that repeat them.
    void AttachAndBuild();
    // A child of the content view by name (any case, whole subtree), or null.
    XQView* FindDialogChild(char const* name);

private:
    void placeOver(XQView* parent);
    void deleteTemplateViews();

    std::atomic<int32_t> m_Result{kXDialogNone};
    [[maybe_unused]] bool m_Flag;
    XQView* m_Parent;
    bool m_IsErrorDialog = false;
    XString m_TemplateFile;
    // Cleared by the destructor on the main thread; a completion posted from a worker looks
    // at it there before it touches the dialog.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// Sets a registered parameter by path as user input, when the application has one.
void XSetSystemParam(char const* path, double value);
