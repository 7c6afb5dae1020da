#pragma once
// TimeParam: the parameter kind whose value is an XTime, made for every description of
// units 1000 (the transport's loop points, punch points, rolls, chase offset and engine
// time). Its numeric view is the sample count; its text is the time in its own display
// format (samples, SMPTE or bars-beats-ticks). It refuses text and automation and
// ignores input events: time enters only as samples or as an XTime.
//
// Beside it live two small pieces that code anywhere uses to ask about playback without
// holding the transport: the play lock (a scoped counter) and the transport queries, which
// read the parameters the transport registers under "transport". (The integer sample
// rate, GetSampleRateLong, lives with the other rate functions in XTime.h.)

#include <cstdint>

#include "foundation/XString.h"
#include "model/XBaseParam.h"
#include "model/XTime.h"

class TimeParam : public XBaseParam
{
public:
    // From a description: the value is its default as a sample count (format samples).
    explicit TimeParam(XParamInfo const* info);
    // The text in that format; text that cannot be used leaves zero.
    TimeParam(char const* text, TimeFormatType format);
    explicit TimeParam(SMPTE time);
    explicit TimeParam(BBT time);
    explicit TimeParam(TimeFormatType format);
    explicit TimeParam(double samples);
    ~TimeParam() override;

    // False when the new time has the same sample count; otherwise the value becomes the
    // time converted into this parameter's format and, with notify, kParamChanged is sent.
    bool SetValueTime(XTime const& time, bool notify);
    // The same, for user input (also kParamChanged).
    bool ReadValueTime(XTime const& time, bool notify);

    XTime const& GetTime() const { return m_Value; }
    TimeFormatType GetTimeFormat() const { return m_Value.GetFormat(); }
    // Changes the display format without converting the stored value (for an owner that
    // made the parameter from a table and wants its zero to read as time code).
    void SetFormatInPlace(TimeFormatType format) { m_Value.SetFormatInPlace(format); }

    // ---- XParam -------------------------------------------------------------------------
    char const* GetDisplayStr() override;                // GetStr()
    char const* GetDisplayStr(double value) override;    // GetStr(value)
    double StepToVal(uint32_t step) override;            // 0.0
    uint32_t ValToStep(double value) override;           // 0
    int32_t GetParamClass() override;                    // kParamClassTime
    double GetValue() override;                          // the sample count
    double GetDefaultValue() override;                   // 0.0
    // The time as text in its own format; valid until the next call on this parameter.
    char const* GetStr() override;
    char const* GetStr(double value) override;           // "error"
    bool ReadInputEvent(XParamEvent const& event) override; // ignored: false
    bool ReadValue(double samples, bool notify) override;   // notice kParamInputChanged
    bool ReadValue(char const* text, bool notify) override; // refused: false
    bool SetValue(double samples, bool notify) override;    // notice kParamChanged
    bool SetValue(char const* text, bool notify) override;  // refused: false
    bool SetValueAutomated(double value, bool notify) override; // refused: false
    bool Reset() override;                                  // nothing: false
    // Moves the value by that many time-code frames (not below 0, not past a day).
    bool DeltaSteps(int32_t steps, bool notify) override;

private:
    // Stores the time (converted into the own format) unless its sample count is the
    // current one; notifies with code when asked. True when it changed.
    bool store(XTime const& time, bool notify, unsigned int code);

    XString m_Text;
    XTime m_Value;
};

// Playback counts as locked while any XPlayLock exists, on any thread.
class XPlayLock
{
public:
    XPlayLock();
    ~XPlayLock();
    XPlayLock(XPlayLock const&) = delete;
    XPlayLock& operator=(XPlayLock const&) = delete;
};

extern int32_t gPlayLockCount;

bool IsPlayLocked();

// ---- Transport queries: a missing parameter answers as a stopped transport -------------
// "transport\IsRunning" above 0.
bool IsRunning();
// Any of "transport\IsRunning", "Play", "Rewind", "Record", "FForward" above 0; false
// unless all five exist.
bool IsTransporting();
// The sample count of "transport\engineTime"; 0.0 without it.
double GetPlayPosition();
