/*
 * Keeps a text value and, when a string procedure is set, ties it to the whole numbers 0..max.
 * findProcNumber walks those numbers and asks the procedure for each one's text. GetValue uses it
 * to map the stored text back to a number, and SetValue uses it to refuse text the procedure never
 * produces. Numeric setters turn the number into text first and then share the text path. User
 * input consults the input procedure before storing quietly and sending kParamInputChanged, steps
 * are the numbers themselves, and input events are refused.
 */
#include "model/StringParam.h"

#include "foundation/XValueTypes.h"

StringParam::StringParam()
{
    Configure(&XParamInfo::s_DefaultStrConfig);
}

StringParam::StringParam(XParamInfo const* info)
{
    Configure(info);
}

StringParam::~StringParam() = default;

bool StringParam::findProcNumber(char const* text, double& number)
{
    XParamProcs const& procs = Procs();
    if (!procs.strProc)
        return false;
    double const max = GetMax();
    // One procedure call per whole number, so the cost grows with max; a negative max checks
    // nothing, and null texts are skipped.
    for (double i = 0.0; i <= max; i += 1.0) {
        char const* candidate = procs.strProc(this, i, procs.strProcData);
        if (candidate && XString(candidate).EqualsIgnoreCase(text)) {
            number = i;
            return true;
        }
    }
    return false;
}

double StringParam::GetValue()
{
    if (Procs().strProc) {
        double number = 0.0;
        // Text that matches no procedure text, including the empty text, reads as 0.
        return findProcNumber(m_Value.CStr(), number) ? number : 0.0;
    }
    if (m_Value.IsNum())
        return m_Value.GetDoubleValue();
    // Decimal text goes through float, so it keeps only float precision.
    if (m_Value.IsFloat())
        return static_cast<double>(m_Value.GetFloatValue());
    return 0.0;
}

bool StringParam::SetValue(char const* text, bool notify)
{
    XString const given(text ? text : "");
    // Case is ignored, so changing "on" to "ON" is refused as unchanged.
    if (m_Value.EqualsIgnoreCase(given))
        return false;
    double unused = 0.0;
    // Empty text is let through even when a procedure is set.
    if (Procs().strProc && given.Length() > 0 && !findProcNumber(given.CStr(), unused))
        return false;
    m_Value = given;
    if (notify)
        Notify(kParamChanged);
    MarkDocumentModified();
    return true;
}

bool StringParam::SetValue(double value, bool notify)
{
    XParamProcs const& procs = Procs();
    XString text;
    if (procs.strProc)
        text = procs.strProc(this, value, procs.strProcData);
    else
        text = value;
    return SetValue(text.CStr(), notify);
}

bool StringParam::SetValueAutomated(double value, bool notify)
{
    // Automation is handled as an ordinary set: it sends kParamChanged and marks the document
    // modified.
    return SetValue(value, notify);
}

bool StringParam::ReadValue(char const* text, bool notify)
{
    XParamProcs const& procs = Procs();
    double number = 0.0;
    // Without a string procedure, or when the text matches none of its texts, the input procedure
    // is not asked at all.
    if (procs.inputProc && findProcNumber(text ? text : "", number)) {
        // A text parameter hands the number of the matching text and ignores changes.
        if (!procs.inputProc(this, number, procs.inputProcData, kInputValue))
            return false;
    }
    bool const changed = SetValue(text, false);
    if (changed && notify)
        Notify(kParamInputChanged);
    return changed;
}

bool StringParam::ReadValue(double value, bool notify)
{
    XParamProcs const& procs = Procs();
    if (procs.inputProc) {
        // The procedure gets a copy, so SetValue below uses the caller's number whatever the
        // procedure does with its argument.
        double offered = value;
        if (!procs.inputProc(this, offered, procs.inputProcData, kInputValue))
            return false;
    }
    bool const changed = SetValue(value, false);
    if (changed && notify)
        Notify(kParamInputChanged);
    return changed;
}

bool StringParam::Reset()
{
    if (!Procs().strProc)
        return SetValue("", true);
    // Copied into its own XString because SetValue calls the string procedure again while
    // comparing, and the text the procedure returned need not outlive those calls.
    XString const text(GetStr(GetDefaultValue()));
    return SetValue(text.CStr(), true);
}

bool StringParam::ReadInputEvent(XParamEvent const&)
{
    return false;
}

bool StringParam::DeltaSteps(int32_t, bool)
{
    return false;
}

char const* StringParam::GetStr()
{
    return m_Value.CStr();
}

char const* StringParam::GetStr(double value)
{
    XParamProcs const& procs = Procs();
    if (procs.strProc)
        return procs.strProc(this, value, procs.strProcData);
    // Without a procedure the number is ignored and the stored text is returned.
    return m_Value.CStr();
}

char const* StringParam::GetDisplayStr()
{
    return GetDisplayStr(GetValue());
}

char const* StringParam::GetDisplayStr(double value)
{
    static XString shown;
    return DisplayText(shown, value);
}

double StringParam::StepToVal(uint32_t step)
{
    return static_cast<double>(step);
}

uint32_t StringParam::ValToStep(double value)
{
    return SaturateToUInt32(value);
}
