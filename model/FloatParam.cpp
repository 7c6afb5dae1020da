/*
 * Holds a numeric value in an atomic double and passes every change through acceptsValue, which
 * refuses values that are not numbers, are unchanged or lie outside min..max, rather than clamping
 * them. Text is either parsed as a number or matched against the formatted text of each step.
 * Formatting uses the string procedure when one is set, else ParamCurves for the units. User input
 * meets the input-event or input procedure first and is then stored quietly, so only
 * kParamInputChanged is sent; BeginInput and EndInput bracket a gesture.
 */
#include "model/FloatParam.h"

#include <cmath>
#include <cstring>

#include "foundation/XClock.h"
#include "model/XParamCurves.h"

namespace {

// Texts of one step are compared for up to this many steps.
constexpr uint32_t kMaxTextSteps = 19;

// A text that is a number, whole or decimal, with its sign.
bool readNumber(XString const& text, double& value)
{
    if (!text.IsNum() && !text.IsFloat())
        return false;
    value = text.GetDoubleValue();
    return true;
}

} // namespace

FloatParam::FloatParam()
{
    Configure(&XParamInfo::s_DefaultConfig);
}

FloatParam::FloatParam(XParamInfo const* info)
{
    Configure(info);
}

FloatParam::~FloatParam() = default;

void FloatParam::Configure(XParamInfo const* info)
{
    XBaseParam::Configure(info);
    // Relaxed order suffices here and below, since only the value itself must not tear. No notice
    // is sent and the document is not marked modified.
    m_Value.store(GetDefaultValue(), std::memory_order_relaxed);
}

double FloatParam::GetValue()
{
    double const stored = m_Value.load(std::memory_order_relaxed);
    XParamProcs const& procs = Procs();
    // The stored value stays as it is; the procedure only shapes what callers read.
    if (procs.getValueProc)
        return procs.getValueProc(this, stored, procs.getValueProcData);
    return stored;
}

bool FloatParam::acceptsValue(double value)
{
    // A value that is not a number would pass every comparison below and be stored.
    if (std::isnan(value))
        return false;
    // Example with range 0..1 holding 0.5: 0.5 is refused as unchanged, 1.2 as above max, and 1.0
    // is accepted.
    return value != m_Value.load(std::memory_order_relaxed) && value <= GetMax() && value >= GetMin();
}

bool FloatParam::SetValue(double value, bool notify)
{
    if (!acceptsValue(value))
        return false;
    m_Value.store(value, std::memory_order_relaxed);
    if (notify)
        Notify(kParamChanged);
    MarkDocumentModified();
    return true;
}

bool FloatParam::SetValue(char const* text, bool notify)
{
    XString const given(text ? text : "");
    double number = 0.0;
    if (readNumber(given, number))
        return SetValue(number, notify);
    uint32_t const steps = GetNumSteps();
    if (steps == 0 || steps > kMaxTextSteps)
        return false;
    // The positions run from step 0 to the end of the last interval; one step still
    // spans one interval (an on/off switch has the positions 0 and 1).
    uint32_t const last = steps > 1 ? steps - 1 : 1;
    for (uint32_t step = 0; step <= last; ++step) {
        double const value = StepToVal(step);
        // Matching is exact against GetStr of each step's value, and the first matching step wins.
        if (given == GetStr(value))
            return SetValue(value, notify);
    }
    return false;
}

bool FloatParam::ReadValue(double value, bool notify)
{
    XParamProcs const& procs = Procs();
    // When an input-event procedure is set, the input procedure is not asked; a false from either
    // refuses the value before anything is stored.
    if (procs.inputEventProc) {
        XParamEvent const event{kParamEventValue, static_cast<float>(value), XGetTicks(), 0};
        if (!procs.inputEventProc(this, event, procs.inputEventProcData))
            return false;
    } else if (procs.inputProc) {
        if (!procs.inputProc(this, value, procs.inputProcData, kInputValue))
            return false;
    }
    // Stored without notice so watchers hear this change once, as user input, rather than also as
    // kParamChanged.
    bool const changed = SetValue(value, false);
    if (changed && notify)
        Notify(kParamInputChanged);
    return changed;
}

bool FloatParam::ReadValue(char const* text, bool notify)
{
    XString const given(text ? text : "");
    if (GetUnits() == kUnitsPercent) {
        // Whole-number text is read as an integer and anything else as a float, then divided by
        // 100, so "25" becomes 0.25.
        float const percent = given.IsNum() ? static_cast<float>(given.GetIntValue()) : given.GetFloatValue();
        return ReadValue(static_cast<double>(percent / 100.0f), notify);
    }
    double number = 0.0;
    if (!readNumber(given, number))
        return false;
    return ReadValue(number, notify);
}

bool FloatParam::SetValueAutomated(double value, bool notify)
{
    if (!acceptsValue(value))
        return false;
    // Unlike SetValue, this does not mark the document modified and notifies through the
    // automation path.
    m_Value.store(value, std::memory_order_relaxed);
    if (notify)
        NotifyAutomation();
    return true;
}

bool FloatParam::Reset()
{
    return SetValue(GetDefaultValue(), true);
}

void FloatParam::announceGesture(InputState phase, XParamEventType type)
{
    XParamProcs const& procs = Procs();
    if (procs.inputProc) {
        double unused = 0.0;
        procs.inputProc(this, unused, procs.inputProcData, phase);
    }
    if (procs.inputEventProc) {
        XParamEvent const event{type, 0.0f, XGetTicks(), 0};
        procs.inputEventProc(this, event, procs.inputEventProcData);
    }
}

void FloatParam::BeginInput()
{
    // Set before the procedures hear the begin phase and cleared only after they hear the end
    // phase, so IsSwitchHeld reads true during both calls.
    m_InputActive = true;
    announceGesture(kInputBegin, kParamEventBegin);
}

void FloatParam::EndInput()
{
    announceGesture(kInputEnd, kParamEventEnd);
    m_InputActive = false;
}

bool FloatParam::ReadInputEvent(XParamEvent const& event)
{
    XParamProcs const& procs = Procs();
    if (procs.inputEventProc && !procs.inputEventProc(this, event, procs.inputEventProcData))
        return false;
    return ApplyInputEvent(event, WrapValue());
}

bool FloatParam::DeltaSteps(int32_t steps, bool)
{
    // The notify flag is unused; the step count travels as a float in an event stamped with the
    // current ticks.
    XParamEvent const event{kParamEventSteps, static_cast<float>(steps), XGetTicks(), 0};
    return ReadInputEvent(event);
}

bool FloatParam::WrapValue()
{
    // Example: 2 steps on 0..1 wraps; 3 steps, a minimum of 0.5 or a maximum of 4 do not.
    return GetNumSteps() <= 2 && GetMin() == 0.0 && GetMax() <= 2.0;
}

char const* FloatParam::GetStr()
{
    return GetStr(GetValue());
}

char const* FloatParam::GetStr(double value)
{
    static char text[ParamCurves::kTextSize];
    XParamProcs const& procs = Procs();
    if (procs.strProc)
        return procs.strProc(this, value, procs.strProcData);
    int32_t const units = GetUnits();
    // Only balance units need the step of the value for formatting; other units pass 0.
    uint32_t const balanceStep = units == kUnitsBalance ? ValToStep(value) : 0;
    ParamCurves::FormatValue(units, value, balanceStep, text, sizeof text);
    return text;
}

char const* FloatParam::GetDisplayStr()
{
    return GetDisplayStr(GetValue());
}

char const* FloatParam::GetDisplayStr(double value)
{
    static XString shown;
    return DisplayText(shown, value);
}

double FloatParam::StepToVal(uint32_t step)
{
    if (XParamStepProc stepProc = Procs().stepProc) {
        double value = 0.0;
        // The step procedure converts in both directions; its last argument is false here to turn
        // a step into a value and true in ValToStep to turn a value into a step.
        stepProc(this, value, step, false);
        return value;
    }
    return ParamCurves::StepToValue(GetUnits(), GetMin(), GetMax(), GetNumSteps(), step);
}

uint32_t FloatParam::ValToStep(double value)
{
    if (XParamStepProc stepProc = Procs().stepProc) {
        uint32_t step = 0;
        stepProc(this, value, step, true);
        return step;
    }
    return ParamCurves::ValueToStep(GetUnits(), GetMin(), GetMax(), GetNumSteps(), value);
}
