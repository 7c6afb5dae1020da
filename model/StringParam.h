#pragma once
// StringParam: the text parameter. Its value is a text; with a string procedure the text
// is one of the procedure's texts for the whole numbers 0..max, and the parameter's
// numeric value is the number whose text it holds.

#include "model/XBaseParam.h"

class StringParam : public XBaseParam
{
public:
    StringParam();                                // units 1001, empty text
    explicit StringParam(XParamInfo const* info); // the default is applied by Reset only
    ~StringParam() override;

    int32_t GetUnits() override { return kUnitsString; }
    int32_t GetParamClass() override { return kParamClassString; }

    // The number whose procedure text is stored, or the stored text read as a number.
    double GetValue() override;
    // Refused when equal ignoring case, or (with a string procedure) when the text is none
    // of the procedure's texts and not empty.
    bool SetValue(char const* text, bool notify) override;
    // The procedure's text for the number, or the number's own text.
    bool SetValue(double value, bool notify) override;
    bool SetValueAutomated(double value, bool notify) override;
    bool ReadValue(char const* text, bool notify) override;
    bool ReadValue(double value, bool notify) override;
    bool Reset() override;

    bool ReadInputEvent(XParamEvent const& event) override;
    bool DeltaSteps(int32_t steps, bool notify) override;

    char const* GetStr() override;
    char const* GetStr(double value) override;
    char const* GetDisplayStr() override;
    char const* GetDisplayStr(double value) override;
    double StepToVal(uint32_t step) override;
    uint32_t ValToStep(double value) override;

private:
    // The first whole number 0..max whose procedure text equals the text ignoring case.
    bool findProcNumber(char const* text, double& number);

    XString m_Value;
};
