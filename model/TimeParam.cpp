/*
 * Implements the time parameter on top of an XTime, plus a global play-lock counter and lookups of
 * the transport's registered parameters. Every change of the time goes through store, which
 * compares only sample counts, so a time that differs just in format is not taken. XPlayLock
 * objects raise and lower gPlayLockCount, which IsPlayLocked reads under gInterlock. The transport
 * queries share one table of cached parameters built on first use, and they report a stopped
 * transport when a parameter cannot be found.
 */
#include "model/TimeParam.h"

#include <cmath>

#include "foundation/XThreadLock.h"
#include "model/XParamRegistry.h"

int32_t gPlayLockCount = 0;

// ---- TimeParam --------------------------------------------------------------------------

TimeParam::TimeParam(XParamInfo const* info)
{
    Configure(info);
    // A null description gives a time of 0 samples.
    m_Value = XTime(info != nullptr ? info->defaultValue : 0.0);
}

TimeParam::TimeParam(char const* text, TimeFormatType format) : m_Value(text, format)
{
}

TimeParam::TimeParam(SMPTE time) : m_Value(time)
{
}

TimeParam::TimeParam(BBT time) : m_Value(time)
{
}

TimeParam::TimeParam(TimeFormatType format) : m_Value(format)
{
}

TimeParam::TimeParam(double samples) : m_Value(samples)
{
}

TimeParam::~TimeParam() = default;

bool TimeParam::store(XTime const& time, bool notify, unsigned int code)
{
    // Example: a time of 48000 samples shown as SMPTE is refused over a stored 48000 shown as
    // samples, and the format stays.
    if (time.GetSamples() == m_Value.GetSamples())
        return false;
    m_Value = time;
    // Unlike the numeric parameters, no change here marks the document modified.
    if (notify)
        Notify(code);
    return true;
}

bool TimeParam::SetValueTime(XTime const& time, bool notify)
{
    return store(time, notify, kParamChanged);
}

bool TimeParam::ReadValueTime(XTime const& time, bool notify)
{
    // User input sends kParamChanged here, whereas ReadValue with samples sends
    // kParamInputChanged.
    return store(time, notify, kParamChanged);
}

char const* TimeParam::GetDisplayStr()
{
    return GetStr();
}

char const* TimeParam::GetDisplayStr(double value)
{
    return GetStr(value);
}

double TimeParam::StepToVal(uint32_t)
{
    return 0.0;
}

uint32_t TimeParam::ValToStep(double)
{
    return 0;
}

int32_t TimeParam::GetParamClass()
{
    return kParamClassTime;
}

double TimeParam::GetValue()
{
    return m_Value.GetSamples();
}

double TimeParam::GetDefaultValue()
{
    return 0.0;
}

char const* TimeParam::GetStr()
{
    // Kept in m_Text so the returned pointer stays valid after this call returns.
    m_Text = m_Value.GetValueStr(m_Value.GetFormat());
    return m_Text.CStr();
}

char const* TimeParam::GetStr(double)
{
    return "error";
}

bool TimeParam::ReadInputEvent(XParamEvent const&)
{
    return false;
}

bool TimeParam::ReadValue(double samples, bool notify)
{
    // Stored quietly first so that only the input notice goes out.
    const bool changed = SetValue(samples, false);
    if (changed && notify)
        Notify(kParamInputChanged);
    return changed;
}

bool TimeParam::ReadValue(char const*, bool)
{
    return false;
}

bool TimeParam::SetValue(double samples, bool notify)
{
    return store(XTime(samples), notify, kParamChanged);
}

bool TimeParam::SetValue(char const*, bool)
{
    return false;
}

bool TimeParam::SetValueAutomated(double, bool)
{
    return false;
}

bool TimeParam::Reset()
{
    return false;
}

bool TimeParam::DeltaSteps(int32_t steps, bool notify)
{
    // Negating through int64 keeps the smallest int32 from overflowing: -2147483648 gives
    // 2147483648 frames, which fits in uint32. Example: -3 gives 3 frames, subtracted below.
    const uint32_t frames = steps < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(steps))
                                      : static_cast<uint32_t>(steps);
    const XTime delta(FramesToSamples(frames));
    const XTime current(m_Value);
    XTime result(current);
    if (steps >= 0)
        result += delta;
    else
        result -= delta;
    return store(result, notify, kParamChanged);
}

// ---- Play lock --------------------------------------------------------------------------

XPlayLock::XPlayLock()
{
    AtomicInc(&gPlayLockCount);
}

XPlayLock::~XPlayLock()
{
    AtomicDec(&gPlayLockCount);
}

bool IsPlayLocked()
{
    // The count changes under the interlock, as plain memory; reading it under the same
    // lock is what makes the answer well defined when another thread takes a lock.
    XSmartLock hold(&gInterlock);
    return gPlayLockCount > 0;
}

// ---- Transport queries ------------------------------------------------------------------

namespace
{
XCachedParam& transportParam(int which)
{
    // Built once on the first call and never freed; the entries follow the order of TransportQuery
    // below, so the two lists must change together.
    static XCachedParam* const params[] = {
        new XCachedParam("transport\\IsRunning"), new XCachedParam("transport\\Play"),
        new XCachedParam("transport\\Rewind"),    new XCachedParam("transport\\Record"),
        new XCachedParam("transport\\FForward"),  new XCachedParam("transport\\engineTime"),
    };
    return *params[which];
}

enum TransportQuery
{
    kQueryIsRunning,
    kQueryPlay,
    kQueryRewind,
    kQueryRecord,
    kQueryFForward,
    kQueryEngineTime,
};
} // namespace

bool IsRunning()
{
    XParam* running = transportParam(kQueryIsRunning).Get();
    return running != nullptr && running->GetValue() > 0.0;
}

bool IsTransporting()
{
    XParam* params[5];
    // Tested in this order; the first positive one decides.
    const TransportQuery order[5] = {kQueryIsRunning, kQueryPlay, kQueryRewind, kQueryRecord, kQueryFForward};
    for (int i = 0; i < 5; ++i)
    {
        params[i] = transportParam(order[i]).Get();
        // All five are looked up before any value is read, so one missing parameter gives false
        // even if another is positive.
        if (params[i] == nullptr)
            return false;
    }
    for (XParam* param : params)
        if (param->GetValue() > 0.0)
            return true;
    return false;
}

double GetPlayPosition()
{
    XParam* time = transportParam(kQueryEngineTime).Get();
    if (time == nullptr)
        return 0.0;
    // Its value as a time parameter is the sample count of its XTime.
    return time->GetValue();
}
