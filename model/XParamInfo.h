#pragma once
// XParamInfo: the fixed-size record that describes one parameter (id, name, units, range,
// default, steps, flags and optional callback procedures). Subsystems declare their
// parameters as static tables of these records, ended by a record with an empty name,
// and the registry and groups turn a table into live parameters. A parameter keeps its
// own copy of the record, so one table may serve several creations.
//
// The units code decides which kind of parameter a record makes, how a numeric value reads
// as text and which step curve it moves along; the flag bits decide preference handling.
//
// User words of the procedures are pointer-sized so that a caller may hand a procedure an
// object; they are never stored or streamed.

#include <cstdint>

#include "foundation/XTypes.h"

class IDataIO;
class XParam;

// ---- Units codes -------------------------------------------------------------------------
constexpr int32_t kUnitsPlain = 0;        // "%.2f", linear steps
constexpr int32_t kUnitsWhole = 1;        // "%d", one step per whole number
constexpr int32_t kUnitsOnOff = 2;        // "Off" / "On", one step
constexpr int32_t kUnitsPercent = 3;      // fraction shown as "%d%%"
constexpr int32_t kUnitsSeconds = 4;      // "%.2f s"
constexpr int32_t kUnitsMilliseconds = 5; // "%.1f ms"
constexpr int32_t kUnitsHertz = 9;        // "%.2f Hz", above 1000 "%.2f kHz"
constexpr int32_t kUnitsDecibels = 14;    // "%.2f dB" / "-oo dB"; cubic curve on -96..0
constexpr int32_t kUnitsFaderDB = 18;     // as decibels, along the fader curve
constexpr int32_t kUnitsBalance = 19;     // "C", "L %d", "R %d"
constexpr int32_t kUnitsTime = 1000;      // a time parameter
constexpr int32_t kUnitsString = 1001;    // a text parameter
constexpr int32_t kUnitsProxy = 1002;     // a proxy for another parameter

// ---- Flag bits ---------------------------------------------------------------------------
constexpr uint32_t kParamFlagNotInPrefs = 0x1;   // kept out of preferences; marks no document
constexpr uint32_t kParamFlagSavedInPrefDoc = 0x20; // saved by the preference document

// The phase an input procedure is called in.
enum InputState : int32_t
{
    kInputBegin = 0, // a gesture begins (the value is 0.0)
    kInputValue = 1, // a value arrives
    kInputEnd = 2,   // the gesture ends (the value is 0.0)
};

// Input event types of XParamEvent::type.
enum XParamEventType : int32_t
{
    kParamEventBegin = 0,    // begin of an input gesture
    kParamEventValue = 1,    // value: the new value
    kParamEventStep = 2,     // value: a step index (negative counts as 0)
    kParamEventFraction = 3, // value: a fraction 0..1 of the range
    kParamEventDelta = 4,    // value: an amount to add
    kParamEventSteps = 5,    // value: a signed whole number of steps
    kParamEventEnd = 6,      // end of an input gesture
};

// One input event, built on the stack by controls and by the parameters themselves.
struct XParamEvent
{
    int32_t type;      // XParamEventType
    float value;       // meaning depends on the type
    uint32_t ticks;    // XGetTicks time at which the event was made
    int32_t reserved;  // the sender's word: 0 from parameters, 1 from buttons
};

using XParamUserWord = intptr_t;

// value to text; replaces the kind's own text form
using XParamStrProc = char const* (*)(XParam* param, double value, XParamUserWord data);
// sees (may change or refuse) every user value and the begin and end of a gesture
using XParamInputProc = bool (*)(XParam* param, double& value, XParamUserWord data, InputState phase);
// direction false: value from step (value starts 0.0); true: step from value (step starts 0)
using XParamStepProc = bool (*)(XParam* param, double& value, uint32_t& step, bool direction);
// stored value to the value GetValue reports
using XParamGetValueProc = double (*)(XParam* param, double stored, XParamUserWord data);
// sees every input event first; false refuses it
using XParamInputEventProc = bool (*)(XParam* param, XParamEvent const& event, XParamUserWord data);
// the text shown for a value; kept apart from XParamProcs, with two user words
using XParamDisplayStrProc = char const* (*)(XParam* param, double value, XParamUserWord data1,
                                             XParamUserWord data2);

// The callback procedures of a record: nine words.
struct XParamProcs
{
    XParamStrProc strProc;
    XParamUserWord strProcData;
    XParamInputProc inputProc;
    XParamUserWord inputProcData;
    XParamStepProc stepProc;
    XParamGetValueProc getValueProc;
    XParamUserWord getValueProcData;
    XParamInputEventProc inputEventProc;
    XParamUserWord inputEventProcData;

    // All nine words zero; returns 0.
    int32_t Init();
    void Copy(XParamProcs const& other);
    bool IsIdentical(XParamProcs const& other) const;
};

// The description of one parameter. A plain record, so tables can be written as
// aggregate initialisers: { pid, "Name", units, min, max, default, numSteps, flags, procs }.
struct XParamInfo
{
    static constexpr int kNameSize = 52;       // 51 characters and a terminator
    static constexpr int kStreamNameChars = 50; // what the stream form keeps

    int32_t pid;            // unique in a table or group; -1: no id
    char name[kNameSize];   // empty ends a table
    int32_t units;          // kUnits...
    double min;
    double max;
    double defaultValue;
    uint32_t numSteps;      // positions a control moves through
    uint32_t flags;         // kParamFlag...
    XParamProcs* procs;     // null for none

    // Every field but pid to its neutral value: empty name, units 0, range 0..1, default 0,
    // one step, no flags, no procedures. Callers that fill a record in code call it first.
    void Init();
    // The whole record; the procs pointer is copied, not the procedures record.
    void Copy(XParamInfo const& other);
    // All fields equal (name case-sensitive) and both without procedures or both with equal
    // procedures. A field that is not a number never compares equal.
    bool IsIdentical(XParamInfo const* other) const;
    // Same min, max and numSteps; false for null.
    bool IsCompatible(XParamInfo const* other) const;

    static XParamInfo const s_DefaultConfig;    // pid -1, units 0, range 0..1, one step
    static XParamInfo const s_DefaultStrConfig; // the same with units 1001
};

// A record followed by a string procedure and its user word, which a group sets on the
// created parameter.
struct XExtParamInfo
{
    XParamInfo info;
    XParamStrProc strProc;
    XParamUserWord strProcData;
};

// Stream form: pid, name (a text), units, min, max, defaultValue, numSteps, flags. The
// procedures are not written, and reading leaves procs as it was; a read name keeps at
// most its first 50 characters.
IDataIO& operator<<(IDataIO& io, XParamInfo& info);
IDataIO& operator>>(IDataIO& io, XParamInfo& info);
