#pragma once
// XProxyParam: a parameter without a value of its own. It stands for another parameter,
// its target, and forwards every value, range, step and text operation to it, so a
// control bound to a proxy edits whatever parameter the proxy points at; the proxy
// re-announces the target's changes to its own watchers. The target is set directly, or
// chosen from a list of sources by the value of a selector parameter.
//
// The proxy watches its target, selector and sources and drops any of them that announces
// it is going away.

#include "foundation/ObjectArray.h"
#include "model/XParam.h"

class XProxyParam : public XParam
{
public:
    XProxyParam();
    explicit XProxyParam(XParamInfo const* info); // the record is not used
    ~XProxyParam() override;

    // Refused when unchanged, or while a selector or any source is set.
    void SetTarget(XParam* target);
    XParam* GetTarget() const { return m_Target; }
    void AddSrcParam(XParam* source);
    void SetSrcParam(int32_t index, XParam* source);
    XParam* GetSrcParam(int32_t index) const;
    int32_t CountSrcParams() const { return m_Sources.GetCount(); }
    void SetSelector(XParam* selector);
    XParam* GetSelector() const { return m_Selector; }
    void SetTargetIndex(int32_t index);
    // The source the selector's value names becomes the target.
    void UpdateTarget();

    // Same object, or both non-null with equal steps, range and class.
    static bool ParamsAreSimilar(XParam* a, XParam* b);
    // Whether watchers would see a change of target from oldTarget to newTarget.
    static bool SendNotifyProxy(XParam* newTarget, XParam* oldTarget);

    // ---- XHandler -------------------------------------------------------------------------
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void ParamAutomationMessage(unsigned int code, XParam* param, int32_t userData) override;

    // ---- Forwarded to the target (neutral results without one) ----------------------------
    int32_t GetParamClass() override { return kParamClassProxy; }
    int32_t GetUnits() override;
    bool IsSwitch() override;
    double StepToVal(uint32_t step) override;
    uint32_t ValToStep(double value) override;
    double GetValue() override;
    double GetDefaultValue() override;
    char const* GetStr() override;
    char const* GetStr(double value) override;
    char const* GetDisplayStr() override;
    char const* GetDisplayStr(double value) override;
    uint32_t GetNumSteps() override;
    double GetMin() override;
    double GetMax() override;
    bool ReadValue(char const* text, bool notify) override;
    bool SetValue(double value, bool notify) override;
    bool SetValue(char const* text, bool notify) override;
    bool SetValueAutomated(double value, bool notify) override;
    bool Reset() override;
    bool DeltaSteps(int32_t steps, bool notify) override;
    XParam* GetProxyTarget() override;

    // ---- Input, through the proxy's own input procedure when it has one --------------------
    void SetInputProc(XParamInputProc proc, XParamUserWord data) override;
    bool ReadValue(double value, bool notify) override;
    void BeginInput() override;
    void EndInput() override;
    bool ReadInputEvent(XParamEvent const& event) override;

private:
    void changeTarget(XParam* target, bool onlyWhenChanged);
    void forgetSource(XParam* source);

    XParam* m_Target = nullptr;
    XParam* m_Selector = nullptr;
    ObjectArray<XParam> m_Sources;
    XParamInputProc m_InputProc = nullptr;
    XParamUserWord m_InputProcData = 0;
};
