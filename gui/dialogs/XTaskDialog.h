#pragma once
// XTaskDialog: runs one task (ITask) on a worker of its own under a progress dialog. The
// task's text and progress drive the dialog, "Abort" (and, while the task runs, any key or
// close request) raises the task's aborted flag, and the run ends the dialog: OK when every
// stage succeeded; after a message box with the task's own reason, No when a stage failed or
// threw. DoModal returns only once the worker has finished, task Cleanup included, so the
// caller may destroy the task right after.

#include <memory>

#include "foundation/XString.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XTaskThread.h"

class ITask;

// The dialog's own message: the run failed, with the reason in "errStr".
constexpr unsigned int kXMsgTaskFailed = 0x6661696C; // 'fail'

class XTaskDialog : public XQProgressDialog
{
public:
    using TaskThread = XTaskThread;

    // The task is not owned and must outlive the dialog. Without a task the dialog starts
    // nothing and waits for the user.
    XTaskDialog(XUString const& title, XUString const& text, ITask* task, XQView* parent, bool abortAllowed);
    // Waits for the worker, if it still runs, and releases it.
    ~XTaskDialog() override;

    // Slot for the worker's failure, on the worker: hands the reason to the main thread.
    void Failed(XString const& reason);
    using XQProgressDialog::Failed;

    // Starts the worker with the task's signals and the dialog's slots connected.
    void InitDialog() override;
    // 'fail': the reason in a message box, then the dialog completes with No.
    void ReceiveMessage(XMessage* message) override;

    ITask* GetTask() const { return m_Task; }
    TaskThread* GetThread() const { return m_Thread.get(); }

private:
    ITask* m_Task;
    std::unique_ptr<TaskThread> m_Thread;
};
