#pragma once
// FloatParam: the numeric parameter. It holds a 64-bit value inside its range (there is
// no clamping: values outside it are refused), shows it as the text its units call for,
// maps it to and from the step positions of controls along its units' curve, and takes
// user input through its input procedures and input events, which notify as user input.
//
// Values may be set from any thread; the stored value is read and written atomically so
// that an automation thread and the main thread never tear it.

#include <atomic>

#include "model/XBaseParam.h"
#include "model/XParamCurves.h" // the shared helpers that come with numeric parameters

class FloatParam : public XBaseParam
{
public:
    FloatParam();                                // range 0..1, default 0
    explicit FloatParam(XParamInfo const* info);
    ~FloatParam() override;

    // As the base, then the value becomes the default without notice.
    void Configure(XParamInfo const* info) override;
    int32_t GetParamClass() override { return kParamClassFloat; }

    // The get-value procedure's view of the stored value, when there is one.
    double GetValue() override;
    // Refused when unchanged, outside min..max or not a number.
    bool SetValue(double value, bool notify) override;
    // A number (whole or decimal, with its sign), else the text of one of up to 19 steps.
    bool SetValue(char const* text, bool notify) override;
    // The input-event procedure (type 1) or else the input procedure sees the value first.
    bool ReadValue(double value, bool notify) override;
    // Units 3 read the text as a percentage; others as a whole or decimal number.
    bool ReadValue(char const* text, bool notify) override;
    // As SetValue, but watchers hear it through ParamAutomationMessage only.
    bool SetValueAutomated(double value, bool notify) override;
    bool Reset() override;

    void BeginInput() override;
    void EndInput() override;
    bool IsSwitchHeld() override { return m_InputActive; }
    bool ReadInputEvent(XParamEvent const& event) override;
    bool DeltaSteps(int32_t steps, bool notify) override;
    // An on/off parameter whose steps wrap around: at most 2 steps on a range 0..2 or less.
    bool WrapValue();

    // Texts are shared by all numeric parameters and valid until the next call.
    char const* GetStr() override;
    char const* GetStr(double value) override;
    char const* GetDisplayStr() override;
    char const* GetDisplayStr(double value) override;
    double StepToVal(uint32_t step) override;
    uint32_t ValToStep(double value) override;

    int32_t GetAutomatorData() override { return m_AutomatorData; }
    void SetAutomatorData(int32_t data) override { m_AutomatorData = data; }

private:
    bool acceptsValue(double value);
    // Calls the input procedure for a gesture phase and the input-event procedure with
    // the event of that phase; both results are ignored.
    void announceGesture(InputState phase, XParamEventType type);

    std::atomic<double> m_Value{0.0};
    bool m_InputActive = false;
    int32_t m_AutomatorData = 0;
};
