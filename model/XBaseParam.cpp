/*
 * Holds a parameter's own copy of its description record and procedure table, and answers the
 * XParam queries from them. The record's procs pointer is kept on the parameter's own table, so
 * setting a procedure changes only this parameter. The step count is recomputed whenever the range
 * or the configuration changes.
 */
#include "model/XBaseParam.h"

#include "model/XParamCurves.h"

XBaseParam::XBaseParam()
    : m_Info(XParamInfo::s_DefaultConfig)
{
    // The default record is copied, then its procs pointer is turned to this parameter's own table
    // so that the setters never write into a shared one.
    m_Procs.Init();
    m_Info.procs = &m_Procs;
}

XBaseParam::XBaseParam(XParamInfo const*)
    : XBaseParam()
{
}

XBaseParam::~XBaseParam() = default;

void XBaseParam::Configure(XParamInfo const* info)
{
    if (!info)
        return;
    m_Info.Copy(*info);
    // Re-pointed after Copy so the record never keeps the caller's table; the procedures are
    // copied by value instead, or reset when the record has none.
    m_Info.procs = &m_Procs;
    if (info->procs)
        m_Procs.Copy(*info->procs);
    else
        m_Procs.Init();
    if (m_Info.units == kUnitsOnOff)
        m_Info.numSteps = 1;
    else if (m_Info.units == kUnitsWhole)
        m_Info.numSteps = ParamCurves::StepCountOfRange(m_Info.min, m_Info.max);
}

int32_t XBaseParam::GetUnits() { return m_Info.units; }
XParamInfo* XBaseParam::GetInfo() { return &m_Info; }
uint32_t XBaseParam::GetFlags() { return m_Info.flags; }
void XBaseParam::SetFlags(uint32_t flags) { m_Info.flags = flags; }
int32_t XBaseParam::GetPID() { return m_Info.pid; }
double XBaseParam::GetMin() { return m_Info.min; }
double XBaseParam::GetMax() { return m_Info.max; }
uint32_t XBaseParam::GetNumSteps() { return m_Info.numSteps; }
double XBaseParam::GetDefaultValue() { return m_Info.defaultValue; }

void XBaseParam::SetStrProc(XParamStrProc proc, XParamUserWord data)
{
    m_Procs.strProc = proc;
    m_Procs.strProcData = data;
}

void XBaseParam::SetInputProc(XParamInputProc proc, XParamUserWord data)
{
    m_Procs.inputProc = proc;
    m_Procs.inputProcData = data;
}

void XBaseParam::SetGetValueProc(XParamGetValueProc proc, XParamUserWord data)
{
    m_Procs.getValueProc = proc;
    m_Procs.getValueProcData = data;
}

void XBaseParam::SetInputEventProc(XParamInputEventProc proc, XParamUserWord data)
{
    m_Procs.inputEventProc = proc;
    m_Procs.inputEventProcData = data;
}

XParamDisplayStrProc XBaseParam::GetDisplayStrProc()
{
    return m_DisplayStrProc;
}

void XBaseParam::SetDisplayStrProc(XParamDisplayStrProc proc, XParamUserWord data1, XParamUserWord data2)
{
    m_DisplayStrProc = proc;
    m_DisplayStrData1 = data1;
    m_DisplayStrData2 = data2;
}

void XBaseParam::SetMin(double min)
{
    // Each bound change recomputes the count from the new range, whatever the units.
    m_Info.min = min;
    m_Info.numSteps = ParamCurves::StepCountOfRange(m_Info.min, m_Info.max);
}

void XBaseParam::SetMax(double max)
{
    m_Info.max = max;
    m_Info.numSteps = ParamCurves::StepCountOfRange(m_Info.min, m_Info.max);
}

char const* XBaseParam::DisplayText(XString& shared, double value)
{
    // A display procedure, when set, replaces GetStr entirely and receives both user words.
    char const* text = m_DisplayStrProc ? m_DisplayStrProc(this, value, m_DisplayStrData1, m_DisplayStrData2)
                                        : GetStr(value);
    return ParamCurves::ToDisplayText(shared, text);
}
