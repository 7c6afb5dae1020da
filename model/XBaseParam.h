#pragma once
// XBaseParam: the common base of the parameter kinds that hold their own value (numeric,
// text, time). It keeps the parameter's private copy of its description and procedures,
// so a static table may serve many parameters and a parameter may change its own copy.

#include "model/XParam.h"

class XBaseParam : public XParam
{
public:
    XBaseParam();
    explicit XBaseParam(XParamInfo const* info); // the derived constructor configures
    ~XBaseParam() override;

    // Copies the record and its procedures; units 2 get one step, units 1 one step per
    // whole number of the range. A null record changes nothing.
    void Configure(XParamInfo const* info) override;
    int32_t GetUnits() override;
    XParamInfo* GetInfo() override;
    uint32_t GetFlags() override;
    void SetFlags(uint32_t flags) override;
    int32_t GetPID() override;
    void SetStrProc(XParamStrProc proc, XParamUserWord data) override;
    void SetInputProc(XParamInputProc proc, XParamUserWord data) override;
    void SetGetValueProc(XParamGetValueProc proc, XParamUserWord data) override;
    void SetInputEventProc(XParamInputEventProc proc, XParamUserWord data) override;
    XParamDisplayStrProc GetDisplayStrProc() override;
    void SetDisplayStrProc(XParamDisplayStrProc proc, XParamUserWord data1, XParamUserWord data2) override;
    double GetMin() override;
    double GetMax() override;
    uint32_t GetNumSteps() override;
    // Store the bound and make the step count max - min + 1, whatever the units.
    void SetMin(double min) override;
    void SetMax(double max) override;
    double GetDefaultValue() override;

protected:
    XParamProcs const& Procs() const { return m_Procs; }
    // The text to show for a value: the display procedure's, else GetStr's; up to the
    // last colon dropped and '|' shown as ':'. Kept in shared.
    char const* DisplayText(XString& shared, double value);

private:
    XParamInfo m_Info;   // procs always points at m_Procs
    XParamProcs m_Procs;
    XParamDisplayStrProc m_DisplayStrProc = nullptr;
    XParamUserWord m_DisplayStrData1 = 0;
    XParamUserWord m_DisplayStrData2 = 0;
};
