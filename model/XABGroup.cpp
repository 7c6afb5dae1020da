/*
 * Keeps two value snapshots, A and B, for a group's parameters and moves the parameters between
 * them. SetABParam sizes both snapshots and watches the selector; SetMorphParams watches the
 * trigger and the time. Notices arrive through ParamMessage. A selector change stores the live
 * values into the snapshot being left and applies the other one, and a trigger start records the
 * start tick. IdleMorphing, called repeatedly, interpolates from the active snapshot toward the
 * other; once the time has passed it flips the selector and clears the trigger. Swaps and glides
 * are skipped while the snapshot size differs from the group's record count.
 */
#include "model/XABGroup.h"

#include <cmath>

#include "foundation/XClock.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"

XABGroup::XABGroup() : XParamGroup("abgroup")
{
}

XABGroup::~XABGroup()
{
    unwatch(m_Selector);
    unwatch(m_Trigger);
    unwatch(m_MorphTime);
}

void XABGroup::unwatch(XParam* param)
{
    if (param != nullptr)
        param->RemoveWatcher(this);
}

void XABGroup::SetABParam(XParam* selector)
{
    // A second selector is refused, so the sizing and watching below happen at most once.
    if (selector == nullptr || m_Selector != nullptr)
        return;
    m_Selector = selector;
    const int32_t records = CountParams();
    // Example: with 3 records and m_Count 0, both snapshots become the three parameters' defaults,
    // so A and B start equal.
    if (m_Count < records)
    {
        m_Count = static_cast<uint16_t>(records);
        m_A.assign(m_Count, 0.0f);
        m_B.assign(m_Count, 0.0f);
        for (int32_t i = 0; i < m_Count; ++i)
        {
            XParam* param = GetParam(i);
            const float initial = param != nullptr ? static_cast<float>(param->GetDefaultValue()) : 0.0f;
            m_A[i] = initial;
            m_B[i] = initial;
        }
    }
    m_Selector->AddWatcher(this, 0, true);
}

void XABGroup::SetMorphParams(XParam* trigger, XParam* morphTime)
{
    // Refused once either is held; a first call with two nulls leaves the next call free.
    if (m_Trigger != nullptr || m_MorphTime != nullptr)
        return;
    m_Trigger = trigger;
    m_MorphTime = morphTime;
    if (m_Trigger != nullptr)
        m_Trigger->AddWatcher(this, 0, true);
    if (m_MorphTime != nullptr)
        m_MorphTime->AddWatcher(this, 0, true);
}

float XABGroup::GetSnapshotValue(int snapshot, int32_t index) const
{
    // Any snapshot number other than 0 reads B.
    std::vector<float> const& values = snapshot == 0 ? m_A : m_B;
    if (index < 0 || index >= static_cast<int32_t>(values.size()))
        return 0.0f;
    return values[static_cast<size_t>(index)];
}

bool XABGroup::snapshotsMatch() const
{
    // Callers check this before storeInto, apply or a glide step, which index both snapshots up to
    // m_Count; records added or removed after SetABParam stop every swap and glide.
    return m_Count == CountParams();
}

void XABGroup::storeInto(std::vector<float>& snapshot)
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (XParam* param = GetParam(i))
            snapshot[i] = static_cast<float>(param->GetValue());
}

void XABGroup::apply(std::vector<float> const& snapshot)
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (XParam* param = GetParam(i))
            param->ReadValue(snapshot[i], true);
}

void XABGroup::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && XParam::IsStaleNotice(*message))
        return;
    XHandler::ReceiveMessage(message);
}

void XABGroup::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    // A watched parameter that goes away is dropped, so that neither a later glide nor the
    // group's destruction reaches it.
    if (code == kParamGoingAway && param != nullptr)
    {
        if (param == m_Selector)
            m_Selector = nullptr;
        if (param == m_Trigger)
            m_Trigger = nullptr;
        if (param == m_MorphTime)
            m_MorphTime = nullptr;
    }
    else if ((code == kParamChanged || code == kParamInputChanged) && param != nullptr && snapshotsMatch())
    {
        if (param == m_Selector)
        {
            // A selector going to 0 means B is being left: the live values go into B and A is
            // applied. Any nonzero value does the reverse.
            if (m_Selector->GetValue() == 0.0)
            {
                storeInto(m_B);
                apply(m_A);
            }
            else
            {
                storeInto(m_A);
                apply(m_B);
            }
        }
        else if (param == m_Trigger && m_Trigger->GetValue() != 0.0)
        {
            // The trigger's start captures the live values into the active snapshot, so the glide
            // begins from the current values rather than from older stored ones.
            const bool onB = m_Selector != nullptr && m_Selector->GetValue() > 0.0;
            storeInto(onB ? m_B : m_A);
            m_MorphStart = XGetTicks();
        }
    }
    // The base handler is reached for every code, whether it was handled here or not.
    XHandler::ParamMessage(code, param, userData);
}

// Each call moves the glide one step to where the time says it should be, and returns:
// the caller's idle rhythm sets the smoothness. The time is measured as ticks elapsed since
// the start, which stays right when the tick counter wraps during a glide.
void XABGroup::IdleMorphing()
{
    // The glide runs only while the trigger is nonzero; the final step clears the trigger.
    if (m_Trigger == nullptr || m_Trigger->GetValue() == 0.0 || !snapshotsMatch())
        return;

    const double seconds = m_MorphTime != nullptr ? m_MorphTime->GetValue() : 0.0;
    const double wanted = seconds * 1000.0;
    // The time value times 1000, clamped to the uint32_t range; zero, a negative value or NaN
    // gives 0, which finishes the glide on this call.
    const uint32_t duration = !(wanted > 0.0) ? 0u
                              : wanted >= 4294967295.0 ? 4294967295u
                                                       : static_cast<uint32_t>(wanted);
    const uint32_t elapsed = XTicksSince(XGetTicks(), m_MorphStart);

    // With no selector, A counts as active, so a trigger alone glides from A to B.
    const bool fromA = m_Selector == nullptr || m_Selector->GetValue() == 0.0;
    std::vector<float> const& from = fromA ? m_A : m_B;
    std::vector<float> const& to = fromA ? m_B : m_A;

    if (elapsed < duration)
    {
        // Example: duration 500 and elapsed 125 give t 0.25; a record gliding from 0 to 10 gets
        // 2.5, floored to 2 for whole or on/off units.
        const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
        for (int32_t i = 0; i < m_Count; ++i)
        {
            XParam* param = GetParam(i);
            if (param == nullptr)
                continue;
            const float v = t * to[i] + (1.0f - t) * from[i];
            const int32_t units = param->GetUnits();
            const bool whole = units == kUnitsWhole || units == kUnitsOnOff;
            param->ReadValue(whole ? std::floor(v) : v, true);
        }
        return;
    }

    // Time is up: every parameter gets its target exactly, whatever the last step reached.
    for (int32_t i = 0; i < m_Count; ++i)
        if (XParam* param = GetParam(i))
            param->ReadValue(to[i], true);
    if (m_Selector != nullptr)
    {
        m_Selector->SetValue(m_Selector->GetValue() == 0.0 ? 1.0 : 0.0, false);
        // The group itself must not swap snapshots on this change.
        m_Selector->NotifyExcept(kParamChanged, this);
    }
    // Clearing the trigger with a notice reaches ParamMessage with a zero value, which starts
    // nothing, and it stops further idle steps.
    m_Trigger->SetValue(0.0, true);
}
