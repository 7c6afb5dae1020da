/*
 * Forwards every value, range, step and text request to a target parameter, which is either set
 * directly through SetTarget or picked from the source list by the truncated value of a selector
 * parameter. The proxy watches the target, the selector and each source in the list. ParamMessage
 * re-announces the target's changes, picks a new target when the selector changes, and clears any
 * pointer whose parameter announces it is going away. A change of target is announced only when
 * SendNotifyProxy judges it visible to watchers. When an input procedure is installed, input goes
 * through it before the target is reached.
 */
#include "model/XProxyParam.h"

#include <cmath>
#include <cstring>

XProxyParam::XProxyParam() = default;

XProxyParam::XProxyParam(XParamInfo const*)
{
}

// Each watch still held is removed, so none of these parameters sends a notice to the proxy after
// it is destroyed.
XProxyParam::~XProxyParam()
{
    if (m_Target)
        m_Target->RemoveWatcher(this);
    if (m_Selector)
        m_Selector->RemoveWatcher(this);
    // Slots emptied by forgetSource hold null and are skipped.
    for (int32_t i = 0; i < m_Sources.GetCount(); ++i)
        if (XParam* source = m_Sources.GetItem(i))
            source->RemoveWatcher(this);
    m_Sources.Clear();
}

// ---- Target, selector and sources ---------------------------------------------------------

void XProxyParam::SetTarget(XParam* target)
{
    // With a selector or sources, the target is chosen from the list through changeTarget. A
    // directly set target would be replaced the next time the selector changes.
    if (target == m_Target || m_Selector || m_Sources.GetCount() > 0)
        return;
    // The previous target is kept before Rewatch is given m_Target, so that the change can still
    // be judged afterwards.
    XParam* const old = m_Target;
    Rewatch(m_Target, target, this, false);
    if (SendNotifyProxy(target, old))
        Notify(kParamChanged);
}

void XProxyParam::AddSrcParam(XParam* source)
{
    if (!source)
        return;
    // Appended without a duplicate check. The new source does not become the target until the
    // selector or SetTargetIndex chooses it.
    m_Sources.AddItem(source);
    source->AddWatcher(this, 0, true);
}

void XProxyParam::SetSrcParam(int32_t index, XParam* source)
{
    // A null source is refused, so a slot is emptied only by forgetSource when its parameter goes
    // away.
    if (!source || index < 0)
        return;
    XParam* const old = GetSrcParam(index);
    if (old)
        old->RemoveWatcher(this);
    m_Sources.Replace(index, source);
    source->AddWatcher(this, 0, true);
    // The old source is no longer watched, so it must not stay the target: its going away
    // would never be heard. Its replacement stands in its place.
    if (old && old == m_Target)
        changeTarget(source, true);
}

XParam* XProxyParam::GetSrcParam(int32_t index) const
{
    if (index < 0 || index >= m_Sources.GetCount())
        return nullptr;
    return m_Sources.GetItem(index);
}

void XProxyParam::SetSelector(XParam* selector)
{
    if (!selector)
        return;
    Rewatch(m_Selector, selector, this, true);
    // The target is picked at once from the selector's current value, not only at its next change.
    UpdateTarget();
}

void XProxyParam::SetTargetIndex(int32_t index)
{
    if (index < 0)
        return;
    // An index at or past the end gives a null target. Watchers are told unless the target was
    // already null.
    changeTarget(GetSrcParam(index), true);
}

void XProxyParam::UpdateTarget()
{
    if (!m_Selector)
        return;
    // The value is truncated, so a selector at 2.7 picks source 2. A negative value or NaN fails
    // the test below and leaves the target as it is.
    double const index = std::trunc(m_Selector->GetValue());
    if (!(index >= 0.0))
        return;
    // A value at or past the source count clears the target.
    XParam* const source = index < m_Sources.GetCount() ? GetSrcParam(static_cast<int32_t>(index)) : nullptr;
    // Passing false lets an unchanged target reach SendNotifyProxy. That sends nothing for the
    // same non-null target, but it notifies again when both the old and new targets are null.
    changeTarget(source, false);
}

// Sources are watched for as long as they are in the list, so choosing one as the target
// adds no watch of its own.
void XProxyParam::changeTarget(XParam* target, bool onlyWhenChanged)
{
    XParam* const old = m_Target;
    if (onlyWhenChanged && target == old)
        return;
    m_Target = target;
    if (SendNotifyProxy(target, old))
        Notify(kParamChanged);
}

// Every slot holding the parameter is set to null rather than removed. Indices stay stable, so
// each selector value keeps naming the same source.
void XProxyParam::forgetSource(XParam* source)
{
    for (int32_t i = 0; i < m_Sources.GetCount(); ++i)
        if (m_Sources.GetItem(i) == source)
            m_Sources.Replace(i, nullptr);
}

bool XProxyParam::ParamsAreSimilar(XParam* a, XParam* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Range limits are compared as exact doubles.
    return a->GetNumSteps() == b->GetNumSteps() && a->GetMin() == b->GetMin() && a->GetMax() == b->GetMax()
        && a->GetParamClass() == b->GetParamClass();
}

// Examples: a change to or from null always notifies, and so does a change between dissimilar
// targets. Two similar float targets both at 0.5 do not notify, because watchers would read the
// same value. Similar string targets notify only when their texts differ, and any other class
// always notifies.
bool XProxyParam::SendNotifyProxy(XParam* newTarget, XParam* oldTarget)
{
    if (!newTarget || !oldTarget)
        return true;
    if (newTarget == oldTarget)
        return false;
    if (!ParamsAreSimilar(newTarget, oldTarget))
        return true;
    switch (newTarget->GetParamClass()) {
    case kParamClassFloat:
        return newTarget->GetValue() != oldTarget->GetValue();
    case kParamClassString:
        return std::strcmp(newTarget->GetStr(), oldTarget->GetStr()) != 0;
    default:
        return true;
    }
}

// ---- Notices from watched parameters ------------------------------------------------------

void XProxyParam::ParamMessage(unsigned int code, XParam* param, int32_t)
{
    // Bind notices are not acted on.
    if (!param || code == kParamBind)
        return;
    // The pointers are cleared without notifying the proxy's own watchers.
    if (code == kParamGoingAway) {
        // The sender is half destroyed: only its address is used here.
        if (param == m_Target)
            m_Target = nullptr;
        // A target chosen by the selector is dropped with it. The proxy then has no target until
        // one is set or chosen again.
        if (param == m_Selector) {
            m_Selector = nullptr;
            m_Target = nullptr;
        }
        forgetSource(param);
        return;
    }
    if (code != kParamChanged && code != kParamInputChanged)
        return;
    // The target's notice is re-sent with its own code, so watchers of the proxy hear input
    // changes as input changes.
    if (param == m_Target)
        Notify(code);
    if (param == m_Selector)
        UpdateTarget();
}

void XProxyParam::ParamAutomationMessage(unsigned int, XParam* param, int32_t)
{
    // Automation notices from the selector or from sources that are not the target are dropped.
    if (param && param == m_Target)
        NotifyAutomation();
}

// ---- Forwarding ---------------------------------------------------------------------------

int32_t XProxyParam::GetUnits() { return m_Target ? m_Target->GetUnits() : kUnitsProxy; }
bool XProxyParam::IsSwitch() { return m_Target ? m_Target->IsSwitch() : false; }
double XProxyParam::StepToVal(uint32_t step) { return m_Target ? m_Target->StepToVal(step) : 0.0; }
uint32_t XProxyParam::ValToStep(double value) { return m_Target ? m_Target->ValToStep(value) : 0; }
double XProxyParam::GetValue() { return m_Target ? m_Target->GetValue() : 0.0; }
double XProxyParam::GetDefaultValue() { return m_Target ? m_Target->GetDefaultValue() : 0.0; }
char const* XProxyParam::GetStr() { return m_Target ? m_Target->GetStr() : ""; }
char const* XProxyParam::GetStr(double value) { return m_Target ? m_Target->GetStr(value) : ""; }
char const* XProxyParam::GetDisplayStr() { return m_Target ? m_Target->GetDisplayStr() : ""; }
char const* XProxyParam::GetDisplayStr(double value) { return m_Target ? m_Target->GetDisplayStr(value) : ""; }
// Without a target the proxy reports one step over the range 0 to 1.
uint32_t XProxyParam::GetNumSteps() { return m_Target ? m_Target->GetNumSteps() : 1; }
double XProxyParam::GetMin() { return m_Target ? m_Target->GetMin() : 0.0; }
double XProxyParam::GetMax() { return m_Target ? m_Target->GetMax() : 1.0; }
// The target is asked in turn, so a chain of proxies is followed link by link.
XParam* XProxyParam::GetProxyTarget() { return m_Target ? m_Target->GetProxyTarget() : nullptr; }

bool XProxyParam::ReadValue(char const* text, bool notify)
{
    return m_Target ? m_Target->ReadValue(text, notify) : false;
}

bool XProxyParam::SetValue(double value, bool notify)
{
    return m_Target ? m_Target->SetValue(value, notify) : false;
}

bool XProxyParam::SetValue(char const* text, bool notify)
{
    return m_Target ? m_Target->SetValue(text, notify) : false;
}

bool XProxyParam::SetValueAutomated(double value, bool notify)
{
    return m_Target ? m_Target->SetValueAutomated(value, notify) : false;
}

bool XProxyParam::Reset()
{
    return m_Target ? m_Target->Reset() : false;
}

bool XProxyParam::DeltaSteps(int32_t steps, bool notify)
{
    return m_Target ? m_Target->DeltaSteps(steps, notify) : false;
}

// ---- Input --------------------------------------------------------------------------------

void XProxyParam::SetInputProc(XParamInputProc proc, XParamUserWord data)
{
    m_InputProc = proc;
    m_InputProcData = data;
}

bool XProxyParam::ReadValue(double value, bool notify)
{
    // A procedure that returns false keeps the value from reaching the target.
    if (m_InputProc && !m_InputProc(this, value, m_InputProcData, kInputValue))
        return false;
    return m_Target ? m_Target->ReadValue(value, notify) : false;
}

void XProxyParam::BeginInput()
{
    // With a procedure installed, begin and end go to it alone and the target is not told.
    if (m_InputProc) {
        // A zero value is passed because a begin or end carries no value.
        double unused = 0.0;
        m_InputProc(this, unused, m_InputProcData, kInputBegin);
    } else if (m_Target) {
        m_Target->BeginInput();
    }
}

void XProxyParam::EndInput()
{
    if (m_InputProc) {
        double unused = 0.0;
        m_InputProc(this, unused, m_InputProcData, kInputEnd);
    } else if (m_Target) {
        m_Target->EndInput();
    }
}

bool XProxyParam::ReadInputEvent(XParamEvent const& event)
{
    if (!m_InputProc)
        return m_Target ? m_Target->ReadInputEvent(event) : false;
    // With a procedure, the event is handled by ApplyInputEvent on the proxy itself rather than by
    // the target.
    return ApplyInputEvent(event, false);
}
