/*
 * Keeps a static list of registered profiling counters and polls it from one handler. The first
 * counter to join the list creates the handler and, when an application exists, adds it with a
 * repeating timer; each pulse runs IdlePerformanceVariables, which clears every counter's changed
 * mark and notifies its watchers. StopMeasurement counts a measurement and recomputes the average
 * from the total. The property getters expose the figures by id, with names and types taken from
 * kRows.
 */
#include "model/XPerformanceVariable.h"

#include "platform/carbon/TimeServices.h"
#include "runtime/XApplication.h"

// Holds counters it does not own; each counter's destructor takes it out.
XList<XPerformanceVariable> XPerformanceVariable::s_PerfVariables;
XPerformanceHandler* XPerformanceVariable::s_PerfHandler = nullptr;

namespace
{
struct PropertyRow
{
    char const* name;
    int32_t type;
};

// Indexed by property id; 0 and 8 have no name.
constexpr PropertyRow kRows[] = {
    {"", kPropTypeNone},
    {"Total Micros", kPropTypeLong},
    {"Measurements", kPropTypeLong},
    {"Avg Micros", kPropTypeDouble},
    {"Peak Micros", kPropTypeLong},
    {"CPU %", kPropTypeDouble},
    {"uS Per Sample", kPropTypeDouble},
    {"Frame Micros", kPropTypeDouble},
};
} // namespace

// ---- XPerformanceHandler ----------------------------------------------------------------

XPerformanceHandler::XPerformanceHandler() : XHandler("Performance Handler") {}

void XPerformanceHandler::TimerPulse(int) { XPerformanceVariable::IdlePerformanceVariables(); }

// ---- XPerformanceVariable ---------------------------------------------------------------

XPerformanceVariable::XPerformanceVariable() : m_StartTime(UpTime()) {}

// Leaving the list here keeps the timer pulse from reaching a destroyed counter.
XPerformanceVariable::~XPerformanceVariable() { s_PerfVariables.RemoveItem(this); }

XStatus XPerformanceVariable::Register(char const* name)
{
    IPropertyData::Register(name);
    if (s_PerfVariables.IsInList(this))
        return kXNoErr;
    XStatus result = s_PerfVariables.AddTail(this);
    // Handler setup runs only when this counter made the list go from empty to one entry.
    if (result != kXNoErr || s_PerfVariables.GetCount() != 1)
        return result;
    if (!s_PerfHandler)
        s_PerfHandler = new XPerformanceHandler();
    XApplication* app = XApplication::GetInstance();
    // The looper check keeps a list that empties and refills from adding the handler and timer
    // twice.
    if (app && !s_PerfHandler->GetLooper())
    {
        app->AddHandler(s_PerfHandler);
        app->AddTimer(s_PerfHandler, kPerformanceTimerId, kPerformanceTimerPeriod, false);
    }
    return result;
}

void XPerformanceVariable::StartMeasurement() { m_StartTime.store(UpTime()); }

XStatus XPerformanceVariable::StopMeasurement()
{
    m_CurrentMicros.store(0);
    // fetch_add gives the previous count, so with 4 earlier measurements count is 5 and the
    // average is the total over 5; count is never 0.
    const uint64_t count = m_Measurements.fetch_add(1) + 1;
    m_AvgMicros.store(static_cast<double>(m_TotalMicros.load()) / static_cast<double>(count));
    // The mark is read by the next timer pulse, at most one period later.
    m_Changed.store(true);
    return kXNoErr;
}

void XPerformanceVariable::AcruMeasurement(bool stop)
{
    if (stop)
        StopMeasurement();
    else
        m_CurrentMicros.store(0);
}

int32_t XPerformanceVariable::GetPropertyInfo(unsigned int property, XString* nameOut)
{
    // Ids past the table, 8 among them, fall to row 0: an empty name and no type.
    PropertyRow const row = property < sizeof kRows / sizeof kRows[0] ? kRows[property] : kRows[0];
    if (nameOut)
        *nameOut = row.name;
    return row.type;
}

int32_t XPerformanceVariable::GetPropValueLong(unsigned int property, unsigned int)
{
    switch (property)
    {
    case kProfileTotalMicros:
        // Only the low 32 bits survive, read as signed: a total of 2^32 + 5 shows as 5.
        return static_cast<int32_t>(static_cast<uint32_t>(m_TotalMicros.load()));
    case kProfileMeasurements:
        return static_cast<int32_t>(static_cast<uint32_t>(m_Measurements.load()));
    case kProfilePeakMicros:
        return static_cast<int32_t>(m_PeakMicros.load());
    case kProfileReserved:
        return static_cast<int32_t>(m_Reserved.load());
    default:
        return 0;
    }
}

float XPerformanceVariable::GetPropValueFloat(unsigned int, unsigned int) { return 0.0f; }

double XPerformanceVariable::GetPropValueDouble(unsigned int property, unsigned int)
{
    switch (property)
    {
    case kProfileAvgMicros:
        return m_AvgMicros.load();
    case kProfileCpuPercent:
        return m_CpuPercent.load();
    default:
        return 0.0;
    }
}

void XPerformanceVariable::GetPropValueString(unsigned int property, XString& out, unsigned int instance)
{
    switch (property)
    {
    case kProfileTotalMicros:
    case kProfilePeakMicros:
        out.Format("%d", static_cast<int>(GetPropValueLong(property, 0)));
        break;
    case kProfileAvgMicros:
    case kProfileMicrosPerSample:
    case kProfileFrameMicros:
        // Ids 6 and 7 have no case in GetPropValueDouble, so their text is that of 0.0.
        DoubleToString(out, GetPropValueDouble(property, 0), 2, false);
        break;
    default:
        // Measurements and CPU % are among the ids formatted by the base class.
        IPropertyData::GetPropValueString(property, out, instance);
        break;
    }
}

void XPerformanceVariable::IdlePerformanceVariables()
{
    for (XPerformanceVariable* counter : s_PerfVariables)
        if (counter && counter->m_Changed.exchange(false))
            counter->NotifyPropertyWatchers(kAllProperties);
}

void RegisterProfileIds() {}
void IdleSystemProfile() {}
