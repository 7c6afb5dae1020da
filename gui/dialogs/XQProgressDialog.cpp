#include "gui/dialogs/XQProgressDialog.h"

#include <algorithm>
#include <cmath>

#include "foundation/XClock.h"
#include "gui/controls/XControl.h"
#include "gui/dialogs/XWorkerThread.h"
#include "model/XParamInfo.h"
#include "runtime/XMessage.h"

char const* gProgressTemplatePath = "Dialogs\\ProgressDialog.txt";

namespace {

XString withBars(char const* text)
{
    return XString(text != nullptr ? text : "").ReplaceCharacter(':', '|');
}

} // namespace

XQProgressDialog::XQProgressDialog(XUString const& title, XUString const& text, XQView* parent, bool abortAllowed)
    : XQOKDialog(title, text, parent, gProgressTemplatePath, nullptr, "Abort"), m_AbortAllowed(abortAllowed)
{
    m_StatusText.SetValue(text.CStr(), true);
    // Ready before DoModal: callers start the worker first, and its reports may come while
    // the dialog is still being built.
    XParamInfo info{};
    info.Init();
    info.min = 0.0;
    info.max = 100.0;
    info.numSteps = 101;
    m_Progress.Configure(&info);
    m_ProgressText.ReadValue(" ", true);
}

XQProgressDialog::~XQProgressDialog()
{
    disconnect_all();
    // The bound controls go with the base; they stop watching the parameters first.
    for (char const* name : {"ProgressBar", "DialogText", "ProgressText"})
        if (auto* control = dynamic_cast<XControl*>(FindDialogChild(name)))
            control->SetParam(nullptr);
}

// ---- Slots ----------------------------------------------------------------------------------

void XQProgressDialog::setText(StringParam& param, unsigned int code, char const* text)
{
    XString const stored = withBars(text);
    if (IsMessageThread()) {
        param.ReadValue(stored.CStr(), true);
        return;
    }
    XMessage message(code);
    message.AddString("text", stored.CStr());
    PostMessage(&message);
}

void XQProgressDialog::SetStatusText(char const* text)
{
    setText(m_StatusText, kXMsgProgressStatusText, text);
}

void XQProgressDialog::SetProgressText(char const* text)
{
    setText(m_ProgressText, kXMsgProgressProgressText, text);
}

void XQProgressDialog::setPercent(double percent)
{
    // Clamped before it is made a whole number: a large count must not wrap round to a
    // small percentage.
    m_Progress.ReadValue(std::floor(std::clamp(percent, 0.0, 100.0)), true);
}

void XQProgressDialog::SetProgress(unsigned long percent)
{
    setPercent(static_cast<double>(percent));
}

void XQProgressDialog::SetProgress(unsigned int done, unsigned int total)
{
    setPercent(static_cast<double>(done) / static_cast<double>(total == 0 ? 1 : total) * 100.0);
}

void XQProgressDialog::SetProgressNormalized(float fraction)
{
    float const clamped = std::clamp(fraction, 0.0f, 1.0f);
    setPercent(std::floor(clamped * 100.0f));
}

void XQProgressDialog::IncProgress(unsigned long step, bool wrap)
{
    double const current = m_Progress.GetValue();
    double next = std::trunc(current + static_cast<double>(step));
    if (next > 100.0)
        next = wrap && current >= 100.0 ? static_cast<double>(step) : 100.0;
    setPercent(next);
}

void XQProgressDialog::ResetProgress()
{
    setPercent(0.0);
}

void XQProgressDialog::CompleteProgress()
{
    setPercent(100.0);
    SetProgressText("Completed!");
    XSleep(500);
}

void XQProgressDialog::Succeeded()
{
    MarkOutcomeReported();
    XSleep(500);
    m_ReportedResult = kXDialogOK;
    CompleteDialog(kXDialogOK);
}

void XQProgressDialog::Failed()
{
    MarkOutcomeReported();
    m_ReportedResult = kXDialogNo;
    CompleteDialog(kXDialogNo);
}

void XQProgressDialog::AboutToShow()
{
    XQOKDialog::AboutToShow();
    // Callers start the worker before DoModal: on a busy machine it can finish while the
    // dialog is still being built, and its outcome is the dialog's result.
    int32_t const reported = m_ReportedResult.load();
    if (reported != kXDialogNone)
        SetResult(static_cast<XDialogResult>(reported));
}

void XQProgressDialog::Cancelled()
{
    CancelSignal();
}

// ---- Dialog hooks ---------------------------------------------------------------------------

void XQProgressDialog::InitDialog()
{
    XQOKDialog::InitDialog();

    auto* bar = dynamic_cast<XControl*>(FindDialogChild("ProgressBar"));
    if (bar == nullptr)
        return;
    bar->SetParam(&m_Progress);
    if (auto* status = dynamic_cast<XControl*>(FindDialogChild("DialogText")))
        status->SetParam(&m_StatusText);
    auto* progressText = dynamic_cast<XControl*>(FindDialogChild("ProgressText"));
    if (progressText == nullptr)
        return;
    progressText->SetParam(&m_ProgressText);
    if (!m_AbortAllowed)
        if (XQView* abort = FindDialogChild("OKButton"))
            abort->Hide();

    XSetSystemParam("system\\busy", 2.0);
    ThreadStartSignal(3);
    StartSignal();
}

void XQProgressDialog::DialogClosed(XDialogResult)
{
    if (m_Worker != nullptr) {
        // The loop may also end because the program quits: the worker is asked to stop
        // then, since it will not be waited for by anyone else.
        if (m_Worker->IsBusy() && !m_OutcomeReported)
            CancelSignal();
        m_Worker->WaitUntilFinished();
    }
    XSetSystemParam("system\\busy", 0.0);
}

bool XQProgressDialog::endByUser(XDialogResult result)
{
    if (m_Worker != nullptr && (m_Worker->IsBusy() || m_OutcomeReported)) {
        // The worker's result ends the dialog; closing it now would let the caller free what
        // the worker still uses. Once the worker has reported there is nothing to stop.
        if (!m_OutcomeReported)
            CancelSignal();
        return true;
    }
    CompleteDialog(result);
    return true;
}

void XQProgressDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr
        && (message->GetCode() == kXMsgProgressStatusText || message->GetCode() == kXMsgProgressProgressText)) {
        StringParam& param = message->GetCode() == kXMsgProgressStatusText ? m_StatusText : m_ProgressText;
        param.ReadValue(message->GetString("text"), true);
        return;
    }
    if (message != nullptr && message->GetCode() == kXMsgDialogOK) {
        CancelSignal();
        return;
    }
    if (message != nullptr && message->GetCode() == kXMsgCloseRequested) {
        endByUser(kXDialogCancel);
        return;
    }
    XQOKDialog::ReceiveMessage(message);
}

bool XQProgressDialog::HandleEnterKey()
{
    return endByUser(kXDialogOK);
}

bool XQProgressDialog::HandleEscapeKey()
{
    return endByUser(kXDialogOK);
}

void XQProgressDialog::TimerPulse(int timerId)
{
    if (timerId == kXDialogAutoCloseTimer) {
        endByUser(kXDialogCancel);
        return;
    }
    XQOKDialog::TimerPulse(timerId);
}
