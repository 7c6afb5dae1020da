#pragma once
// Test watchers for parameters: a handler that records every notice it is handed and a
// slot holder that records every change signal, both writing into one shared journal so
// tests can check the order in which watchers and signals hear a change.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/XParam.h"
#include "runtime/XSignal.h"

struct ParamNotice
{
    unsigned int code;
    XParam* param;
    int32_t userData;
    std::thread::id thread;
    bool automated;
};

// One ordered record of who heard what, shared by recorders.
class ParamJournal
{
public:
    void Add(std::string entry)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Entries;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

class NoticeRecorder : public XHandler
{
public:
    explicit NoticeRecorder(char const* name = "watcher", ParamJournal* journal = nullptr)
        : XHandler(name), m_Journal(journal)
    {
    }

    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override
    {
        record({code, param, userData, std::this_thread::get_id(), false});
    }

    void ParamAutomationMessage(unsigned int code, XParam* param, int32_t userData) override
    {
        record({code, param, userData, std::this_thread::get_id(), true});
    }

    std::vector<ParamNotice> Notices()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Notices;
    }
    std::vector<unsigned int> Codes()
    {
        std::vector<unsigned int> codes;
        for (ParamNotice const& n : Notices())
            codes.push_back(n.code);
        return codes;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Notices.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Notices.clear();
    }
    // Waits until count notices have arrived (another thread delivers them); false when
    // they do not arrive within the time-out.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        return m_Arrived.wait_for(hold, timeout, [&] { return m_Notices.size() >= count; });
    }

private:
    // The journal entry is written before the notice is counted: a test woken by the count
    // reads the journal at once and must find the entry there.
    void record(ParamNotice const& notice)
    {
        if (m_Journal)
            m_Journal->Add(std::string(GetName()) + ":" + std::to_string(notice.code));
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Notices.push_back(notice);
        }
        m_Arrived.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::vector<ParamNotice> m_Notices;
    ParamJournal* m_Journal;
};

class SignalRecorder : public XTrackable
{
public:
    explicit SignalRecorder(XParam& param, char const* name = "signal", ParamJournal* journal = nullptr)
        : m_Name(name), m_Journal(journal)
    {
        param.GetChangeSignal().connect(this, &SignalRecorder::Changed);
    }
    ~SignalRecorder() override { disconnect_all(); }

    void Changed(XParam* param)
    {
        if (m_Journal)
            m_Journal->Add(m_Name);
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Params.push_back(param);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Params.size();
    }

private:
    std::mutex m_Mutex;
    std::vector<XParam*> m_Params;
    std::string m_Name;
    ParamJournal* m_Journal;
};
