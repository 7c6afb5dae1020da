#pragma once
// XQProgressDialog: the modal window over a long operation that runs on a worker thread: a
// bar from 0 to 100, a status text, a progress text and an optional "Abort" button. The
// worker never touches the window: its signals are connected to the dialog's slots, which
// store what they receive in parameters the dialog owns; the controls bound to them repaint
// on the main thread when the parameters' notices arrive there.
//
// The dialog is completed by the worker (Succeeded: OK, Failed: No), or, when no worker is
// running, by the user (Return, Escape, o, y: OK; the close request: Cancel). While a
// worker the dialog knows of (SetWorker) runs, the user can only ask it to stop: every key
// and close request emits CancelSignal, like "Abort", and the result is the worker's. And
// DoModal returns only once that worker has finished, so a caller may free what the worker
// uses as soon as DoModal returns.

#include <atomic>

#include "gui/dialogs/XQStandardDialogs.h"
#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "runtime/XSignal.h"

class XWorkerThread;

// The dialog's own messages: a worker's texts on their way to the main thread ("text").
constexpr unsigned int kXMsgProgressStatusText = 0x73747874;   // 'stxt'
constexpr unsigned int kXMsgProgressProgressText = 0x70747874; // 'ptxt'

extern char const* gProgressTemplatePath;

class XQProgressDialog : public XQOKDialog
{
public:
    XQProgressDialog(XUString const& title, XUString const& text, XQView* parent, bool abortAllowed);
    // Disconnects every slot first: a worker may be emitting into one.
    ~XQProgressDialog() override;

    // "Abort", and any key or close request while the worker runs; the worker should stop.
    sigslot::signal0<sigslot::multi_threaded_local> CancelSignal;
    // Emitted once by InitDialog with the weight every worker is started with (3).
    sigslot::signal1<unsigned int, sigslot::multi_threaded_local> ThreadStartSignal;
    // Emitted last by InitDialog, when the dialog is about to go modal: start the work here.
    sigslot::signal0<sigslot::multi_threaded_local> StartSignal;

    // ---- Slots for the worker's signals (any thread) ----------------------------------------
    // Both texts are stored with every colon replaced by a vertical bar. A text parameter
    // is not safe to write while the main thread reads it, so a worker's text reaches its
    // parameter as a message to the dialog, in order.
    void SetStatusText(char const* text);
    void SetProgressText(char const* text);
    void SetProgress(unsigned long percent);
    // done / total as a whole percentage; a total of 0 counts as 1.
    void SetProgress(unsigned int done, unsigned int total);
    // A fraction 0..1 (clamped) as a whole percentage.
    void SetProgressNormalized(float fraction);
    // Adds the step; past 100 a bar that was full starts again at the step when wrap is set,
    // and otherwise stays full.
    void IncProgress(unsigned long step, bool wrap);
    void ResetProgress();
    // Full bar and "Completed!", then half a second for the user to see it.
    void CompleteProgress();
    // Half a second later, completes with OK.
    void Succeeded();
    // Completes with No.
    void Failed();
    // Emits CancelSignal.
    void Cancelled();

    // The worker whose outcome ends the dialog (not owned; it must outlive DoModal). While it
    // runs, keys and close requests only cancel, and DoModal waits for it before it returns.
    void SetWorker(XWorkerThread* worker) { m_Worker = worker; }
    XWorkerThread* GetWorker() const { return m_Worker; }

    // ---- Dialog hooks ----------------------------------------------------------------------
    // Binds "ProgressBar", "DialogText" and "ProgressText", hides "Abort" when not allowed,
    // raises the application's "system\busy" to 2 and emits the start signals.
    void InitDialog() override;
    // Waits for the worker, then lowers "system\busy".
    void DialogClosed(XDialogResult result) override;
    // 1500 ("Abort") emits CancelSignal; the close request is the user's.
    void ReceiveMessage(XMessage* message) override;
    bool HandleEnterKey() override;
    bool HandleEscapeKey() override;
    void TimerPulse(int timerId) override;

    FloatParam& GetProgressParam() { return m_Progress; }
    StringParam& GetStatusTextParam() { return m_StatusText; }
    StringParam& GetProgressTextParam() { return m_ProgressText; }
    bool IsAbortAllowed() const { return m_AbortAllowed; }

protected:
    // The worker has sent its outcome; the completion is on its way.
    void MarkOutcomeReported() { m_OutcomeReported = true; }
    // The outcome was reported before the dialog went modal: it must survive the reset of
    // the result that showing the dialog does.
    void AboutToShow() override;

private:
    void setPercent(double percent);
    void setText(StringParam& param, unsigned int code, char const* text);
    // Completes with the result unless a worker runs, which is asked to stop instead.
    bool endByUser(XDialogResult result);

    FloatParam m_Progress;
    StringParam m_StatusText;
    StringParam m_ProgressText;
    bool m_AbortAllowed;
    XWorkerThread* m_Worker = nullptr;
    std::atomic<bool> m_OutcomeReported{false};
    std::atomic<int32_t> m_ReportedResult{kXDialogNone};   // by Succeeded or Failed
};
