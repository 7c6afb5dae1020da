#pragma once
// Hears a worker's signals on the worker's thread and hands the test what it heard once
// the run is over: outcomes in order ("succeeded", "failed", "failed: <reason>"), the
// status texts and the progress values.

#include "gui/dialogs/XWorkerThread.h"
#include "runtime/XSignal.h"

#include <mutex>
#include <string>
#include <vector>

class JobRecorder : public XTrackable
{
public:
    ~JobRecorder() override { disconnect_all(); }

    // Connects to whichever of the usual signals the worker has.
    template <class Job>
    void Watch(Job& job)
    {
        job.SucceededSignal.connect(this, &JobRecorder::Succeeded);
        job.FailedSignal.connect(this, &JobRecorder::Failed);
        job.TextSignal.connect(this, &JobRecorder::Text);
        job.ProgressSignal.connect(this, &JobRecorder::Progress);
    }

    void Succeeded() { Add(m_Outcomes, "succeeded"); }
    void Failed() { Add(m_Outcomes, "failed"); }
    void FailedWith(XString const& reason) { Add(m_Outcomes, std::string("failed: ") + reason.CStr()); }
    void Text(char const* text) { Add(m_Texts, text); }
    void Progress(float fraction)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Progress.push_back(fraction);
    }

    // Waits for the worker's run to end; the outcomes heard since the last call, joined by
    // ", ", and forgotten.
    std::string Outcome(XWorkerThread const& worker)
    {
        worker.WaitUntilFinished();
        std::lock_guard<std::mutex> hold(m_Lock);
        std::string joined;
        for (std::string const& outcome : m_Outcomes)
            joined += (joined.empty() ? "" : ", ") + outcome;
        m_Outcomes.clear();
        return joined;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Outcomes.clear();
        m_Texts.clear();
        m_Progress.clear();
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Texts;
    }
    std::vector<float> ProgressValues()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Progress;
    }

private:
    void Add(std::vector<std::string>& list, std::string const& text)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        list.push_back(text);
    }

    std::mutex m_Lock;
    std::vector<std::string> m_Outcomes;
    std::vector<std::string> m_Texts;
    std::vector<float> m_Progress;
};
