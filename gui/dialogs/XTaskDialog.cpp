/*
 * Connects a task to its worker thread and to the progress dialog. InitDialog builds the worker,
 * routes the task's text and progress into the dialog, hooks up both outcome signals, and starts
 * the run. A failure is reported on the worker, so Failed posts a 'fail' message that carries the
 * reason. ReceiveMessage then shows that reason in an error box and completes the dialog with No.
 */
#include "gui/dialogs/XTaskDialog.h"

#include "gui/dialogs/ITask.h"
#include "runtime/XMessage.h"

XTaskDialog::XTaskDialog(XUString const& title, XUString const& text, ITask* task, XQView* parent,
                         bool abortAllowed)
    : XQProgressDialog(title, text, parent, abortAllowed), m_Task(task)
{
}

XTaskDialog::~XTaskDialog()
{
    // Slots are disconnected before the worker is released, so nothing the worker emits while
    // finishing reaches this dialog as it is torn down.
    disconnect_all();
    // The thread's destructor waits for a run still under way.
    m_Thread.reset();
}

void XTaskDialog::InitDialog()
{
    XQProgressDialog::InitDialog();
    // Without a task no worker is made, and the dialog stays up until the user ends it.
    if (m_Task == nullptr)
        return;
    m_Thread = std::make_unique<TaskThread>(m_Task);
    SetWorker(m_Thread.get());
    CancelSignal.connect(m_Task, &ITask::Aborted);
    XQProgressDialog* const progress = this;
    m_Task->TextSignal.connect(progress, &XQProgressDialog::SetProgressText);
    m_Task->ProgressSignal.connect(progress, &XQProgressDialog::SetProgressNormalized);
    m_Thread->SucceededSignal.connect(progress, &XQProgressDialog::Succeeded);
    m_Thread->FailedSignal.connect(this, &XTaskDialog::Failed);
    m_Thread->Start(3);
}

void XTaskDialog::Failed(XString const& reason)
{
    MarkOutcomeReported();
    XMessage failed(kXMsgTaskFailed);
    failed.AddString("errStr", reason.CStr());
    PostMessage(&failed);
}

void XTaskDialog::ReceiveMessage(XMessage* message)
{
    if (message == nullptr || message->GetCode() != kXMsgTaskFailed) {
        XQProgressDialog::ReceiveMessage(message);
        return;
    }
    char const* reason = "";
    message->FindString("errStr", &reason);
    // The reason is the task's text: it is appended, never used as a format.
    XString text("The task was unable to complete successfully.\r\nIt failed because:\r\n\t");
    text += reason;
    XQOKDialog box("Error", text);
    box.DoModal(this, 0);
    // No is the dialog's result for a failed or throwing run, given only after the user dismisses
    // the box.
    CompleteDialog(kXDialogNo);
}
