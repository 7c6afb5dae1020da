#pragma once
// XTime: the framework's time base. One position in time held as a sample count, an SMPTE
// time code or bars, beats and ticks, with its text forms, and the free conversions between
// samples, time-code frames, SMPTE fields and milliseconds. Every conversion to or from
// frames follows the frame-rate code of the parameter "sync\TimeCodeFrameRate" and the
// process-wide sample rate of XAudioSystem; time fields, the time parameter, the tempo map
// and the transport all stand on these.
//
// Units: a sample count is a 64-bit float; every value called "seconds" in the names here
// is a count of milliseconds. A sample count stored in an XTime never exceeds one day less
// one sample (the day cap); there is no lower bound.

#include <atomic>
#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XTypes.h"

class XParam;

// The form of a time and of its text. Any other value is accepted where a format is
// passed and treated case by case.
enum TimeFormatType : int32_t
{
    kTimeFormatSamples = 0,
    kTimeFormatSMPTE = 1,
    kTimeFormatBBT = 2,
};

// Values of "sync\TimeCodeFrameRate". Any other code (or a missing parameter) counts as
// kFrameRate30.
enum XFrameRateCode : uint32_t
{
    kFrameRate30 = 0,
    kFrameRate30Drop = 1,
    kFrameRate2997 = 2,     // 30 frames numbered, 30000/1001 per second
    kFrameRate2997Drop = 3,
    kFrameRate25 = 4,
    kFrameRate24 = 5,
    kFrameRate25Alt = 6,    // behaves as kFrameRate25
    kFrameRate24Alt = 7,    // behaves as kFrameRate24
};

struct SMPTE
{
    uint8_t hours;      // 0-23 in valid times
    uint8_t minutes;    // 0-59
    uint8_t seconds;    // 0-59
    uint8_t frames;     // 0 to frames per second - 1
    int16_t subframes;  // hundredths of a frame
};

struct BBT
{
    int16_t bars;
    int16_t beats;
    int16_t ticks;
};

// Shared pieces of the text forms.
extern char const gColonStr[]; // ":"
extern char const gDotStr[];   // "."

// The process-wide sample rate (48000 until set).
class XAudioSystem
{
public:
    static float GetSampleRate();
    // The rate must be a positive number that is at least one sample per second; anything
    // else (0, negative, not a number, infinite) is ignored, since every integer division
    // by the rate would otherwise fault.
    static void SetSampleRate(float rate);
    // 24 when "system\bitDepth" is 1.0, 32 when it is 2.0, otherwise (and without it) 16.
    static int32_t GetAudioFileBitDepth();

private:
    static std::atomic<float> s_SampleRate;
};

float GetSampleRate();
void SetSampleRate(float rate);
// The rate as an unsigned 32-bit integer (saturating).
uint32_t GetSampleRateLong();

// The largest sample count an XTime holds: the rate times 86400, less one.
double GetDayCapSamples();

// ---- Frame-rate queries ----------------------------------------------------------------
uint32_t GetFrameRate();        // the code; 0 when the parameter is missing
uint32_t GetFrameCount();       // frames per second: 30, 25 or 24
bool IsDropFrame();             // codes 1 and 3
double GetSamplesPerFrame();    // FramesToSamples(1)

// ---- Frames, SMPTE and milliseconds ----------------------------------------------------
uint32_t SamplesToFrames(double samples);
double FramesToSamples(uint32_t frames);
SMPTE FramesToSMPTE(uint32_t frames);
// Hours above 23 count as 23; subframes are ignored.
uint32_t SMPTEToFrames(SMPTE time);
double SMPTEToSamples(SMPTE time);
SMPTE SamplesToSMPTE(double samples);
uint32_t SecondsToFrames(uint32_t ms);
uint32_t FramesToSeconds(uint32_t frames);
// HH:MM:SS:FF; rate is the caller's integer sample rate for hours, minutes and seconds
// (0 gives 00:00:00:00), the frame field follows the global rate and frame-rate code.
void SamplesToTimeString(double samples, XString& out, uint32_t rate);

class XTime
{
public:
    XTime();                                      // samples, 0
    explicit XTime(TimeFormatType format);        // that format, all zero
    XTime(char const* text, TimeFormatType format);
    XTime(SMPTE time);
    XTime(BBT time);
    XTime(double samples);                        // capped at the day cap
    XTime(XTime const& other) = default;

    // Every change of value keeps this time's own format and converts into it.
    XTime& operator=(XTime const& other);
    void Set(double samples);
    void Set(SMPTE time);
    void Set(unsigned char hours, unsigned char minutes, unsigned char seconds, unsigned char frames,
             short subframes);
    void Set(BBT time);
    // Parses text of the given format and converts it into this time's own format (the
    // format never changes); true when set. Other formats than 0, 1 and 2 set nothing.
    bool Set(char const* text, TimeFormatType format);

    TimeFormatType GetFormat() const { return m_Format; }
    // For the owner of a time: changes how the stored value is read, without converting it.
    void SetFormatInPlace(TimeFormatType format) { m_Format = format; }

    double GetSamples() const;
    uint32_t GetFrames() const;
    SMPTE GetSMPTE() const;
    BBT GetBBT() const;
    XString GetValueStr(TimeFormatType format) const;

    // Compare the sample counts exactly.
    bool operator==(XTime const& other) const;
    bool operator!=(XTime const& other) const;

    XTime& operator+=(XTime const& other);        // capped at the day cap
    XTime& operator-=(XTime const& other);        // 0 when other is the larger
    // One frame forward at fps frames per second, SMPTE times only; 23:59:59 and the last
    // frame wrap to 00:00:00:00. An fps of 0 changes nothing.
    void AddSMPTEFrame(unsigned int fps);

    static bool IsValid(char const* text, TimeFormatType format);
    // Repairs typed time-code text in place: kXNoErr, or kXErrFailed with text unchanged.
    static XStatus MakeValidSMPTE(XString& text, bool carry);

private:
    double samples() const;
    SMPTE smpte() const;
    BBT bbt() const;
    void storeSamples(double samples);
    void storeSMPTE(SMPTE time);
    void storeBBT(BBT time);
    // Stores the sum or difference of sample counts in this time's own format.
    void storeSampleResult(double samples);

    unsigned char m_Value[8]; // a double, an SMPTE or a BBT, by the format
    TimeFormatType m_Format;
};

// Both keep the first operand's format. The sum is capped at the day cap; the difference
// is not clamped at 0 (a sample time may go negative).
XTime operator+(XTime const& a, XTime const& b);
XTime operator-(XTime const& a, XTime const& b);

// A parameter found by path and remembered until it goes away or leaves that path. The
// conversions above run for every frame and must not walk the registry each time.
class XCachedParam
{
public:
    explicit XCachedParam(char const* path);
    XCachedParam(XCachedParam const&) = delete;
    XCachedParam& operator=(XCachedParam const&) = delete;

    // The parameter registered at the path, or null.
    XParam* Get();

private:
    class Watch;
    void forget(XParam* param);

    char const* m_Path;
    std::atomic<XParam*> m_Param;
    Watch* m_Watch; // lives as long as the process: parameters may tell it they go away late
};
