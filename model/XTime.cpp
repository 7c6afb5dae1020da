/*
 * Converts between samples, time-code frames, SMPTE fields, milliseconds and text, using a
 * process-wide sample rate and the frame-rate code held in a cached parameter. frameRule turns
 * that code into frames per second, drop-frame counting and a way of scaling frames to samples.
 * Every conversion asks for the rule anew, so a new frame rate takes effect at the next call.
 * XTime keeps one value in a raw byte buffer, read as samples, SMPTE or BBT according to its
 * format. Assignment and arithmetic convert through samples, capped one sample short of a day.
 * XCachedParam remembers a parameter found by path and forgets it when the parameter announces
 * that it is going away.
 */
#include "model/XTime.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/XThreadLock.h"
#include "foundation/XValueTypes.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"

char const gColonStr[] = ":";
char const gDotStr[] = ".";

// The rate stays at 48000 until SetSampleRate stores a new one. It is atomic, so the rate can be
// read from any thread.
std::atomic<float> XAudioSystem::s_SampleRate{48000.0f};

namespace
{
constexpr uint32_t kDropFramesPerHour = 107892;     // 30 fps less 2 frames in 54 minutes of 60
constexpr uint32_t kDropFramesPerTenMinutes = 17982;
constexpr uint32_t kDropFramesPerMinute = 1798;
constexpr uint32_t kFramesInFirstMinute = 1800;

// How a frame-rate code counts frames and converts them to samples.
enum class FrameScale
{
    Exact,     // f * rate / fps, truncated
    Pulldown,  // 30000 frames in 1001 seconds, rounded
    Rounded,   // f * rate / fps, rounded
};

struct FrameRule
{
    uint32_t fps;
    bool drop;
    FrameScale scale;
};

// A code not listed counts as 30 fps, non-drop, with exact scaling.
FrameRule frameRule(uint32_t code)
{
    switch (code)
    {
    case kFrameRate30Drop: return {30, true, FrameScale::Exact};
    case kFrameRate2997: return {30, false, FrameScale::Pulldown};
    case kFrameRate2997Drop: return {30, true, FrameScale::Pulldown};
    case kFrameRate25:
    case kFrameRate25Alt: return {25, false, FrameScale::Exact};
    case kFrameRate24:
    case kFrameRate24Alt: return {24, false, FrameScale::Rounded};
    default: return {30, false, FrameScale::Exact};
    }
}

XCachedParam& frameRateParam()
{
    // The cache is allocated and never deleted, so it stays usable from code that runs while the
    // process exits.
    static XCachedParam& cache = *new XCachedParam("sync\\TimeCodeFrameRate");
    return cache;
}

int16_t truncateToInt16(double value)
{
    // NaN is the only value not equal to itself, and it gives 0. Values outside the range are held
    // at its ends: 40000.7 gives 32767 and -3.9 gives -3.
    if (!(value == value))
        return 0;
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;
    return static_cast<int16_t>(value);
}

// a * b / c, truncated, without the 32-bit result limit of XMulDiv: at high sample rates a
// day of frames or milliseconds is more than 2^32 samples.
uint64_t mulDiv64(uint64_t a, uint64_t b, uint64_t c)
{
    return a * b / c;
}

uint32_t clampToUInt32(uint64_t value)
{
    // Values above the 32-bit range are held at its maximum rather than wrapped.
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

uint8_t fieldValue(XString const& word)
{
    // The cast keeps the low 8 bits, so a field over 255 wraps modulo 256.
    return static_cast<uint8_t>(word.GetIntValue());
}

// Appends a time-code field: decimal, with one leading '0' below 10.
void appendField(XString& out, int value)
{
    if (value < 10)
        out += '0';
    out += value;
}

// HH:MM:SS:FF, each field with one leading '0' below 10.
void appendClock(XString& out, int hours, int minutes, int seconds, int frames)
{
    appendField(out, hours);
    out += gColonStr;
    appendField(out, minutes);
    out += gColonStr;
    appendField(out, seconds);
    out += gColonStr;
    appendField(out, frames);
}

struct SMPTEFields
{
    uint8_t hours, minutes, seconds, frames;
    int16_t subframes;
};

// Moves the whole units of base in low up into high, leaving low below base.
template <class Low, class High>
void carryInto(Low& low, High& high, int base)
{
    // For example, frames 75 with base 30 add 2 to seconds and leave 15 frames.
    if (low < base)
        return;
    high = static_cast<High>(high + low / base);
    low = static_cast<Low>(low % base);
}

// Reads hours, minutes, seconds, frames and subframes from ':'-separated text.
SMPTEFields readFields(XString const& text)
{
    unsigned int pos = 0;
    SMPTEFields fields{};
    fields.hours = fieldValue(text.GetNextWord(&pos, ':'));
    fields.minutes = fieldValue(text.GetNextWord(&pos, ':'));
    fields.seconds = fieldValue(text.GetNextWord(&pos, ':'));
    fields.frames = fieldValue(text.GetNextWord(&pos, ':'));
    // Subframes keep 16 bits, so a large hundredths count survives until carryInto moves it into
    // frames.
    fields.subframes = static_cast<int16_t>(text.GetNextWord(&pos, ':').GetIntValue());
    return fields;
}

// A field above its limit: with carry it restarts at 0 and the next field counts one
// more, otherwise it stays at the limit.
void limitField(uint8_t& field, uint8_t limit, bool carry, uint8_t& next)
{
    // For example, frames 31 with carry become 0 and add one second; without carry they become 29.
    // With carry, the amount over the limit is dropped, not kept.
    if (field <= limit)
        return;
    if (carry)
    {
        field = 0;
        next = static_cast<uint8_t>(next + 1);
    }
    else
    {
        field = limit;
    }
}

bool digitsOnlyWithoutColons(XString const& text)
{
    // Colons are taken out first, so only the digits decide.
    return text.RemoveCharacters(gColonStr).IsNum();
}

// Regroups typed digits into two-digit fields from the right: "12345678" reads
// 12:34:56:78, a lone ':' between digits pads the group after it with '0'.
XString regroupDigits(XString const& s)
{
    // Empty text reads as zero time code.
    const int length = s.Length();
    if (length == 0)
        return XString("00:00:00:00");
    XString result;
    XString group;
    for (int i = length - 1; i >= 0; --i)
    {
        const char c = s.GetCh(static_cast<unsigned int>(i));
        if (c == ':')
        {
            // Repeated colons add nothing.
            if (group.Length() == 0)
                continue;
            // A colon closes a one-digit group with a leading 0. For example, "1:5" gives "1:05",
            // which is then padded to "00:00:01:05".
            group.Insert(0, '0');
        }
        else
        {
            group.Insert(0, c);
        }
        const bool first = i == 0;
        if (group.Length() == 2 || first)
        {
            result.Insert(0, group);
            if (!first)
                result.Insert(0, ':');
            group = XString();
        }
    }
    // Short results are padded on the left with zeros and colons to HH:MM:SS:FF. For example,
    // "1234" regroups to "12:34" and pads to "00:00:12:34". Input of 11 characters or more is left
    // for the caller to trim.
    if (length < 11 && result.Length() < 11)
    {
        XString pad;
        const int padLength = 11 - result.Length();
        for (int i = 0; i < padLength; ++i)
            pad += (i % 3 == 2) ? ':' : '0';
        result.Insert(0, pad);
    }
    return result;
}
} // namespace

// ---- Sample rate ------------------------------------------------------------------------

float XAudioSystem::GetSampleRate()
{
    return s_SampleRate.load(std::memory_order_relaxed);
}

void XAudioSystem::SetSampleRate(float rate)
{
    // Rates below 1, NaN and infinity are refused, and the old rate stays.
    if (!(rate >= 1.0f) || rate > std::numeric_limits<float>::max())
        return;
    s_SampleRate.store(rate, std::memory_order_relaxed);
}

int32_t XAudioSystem::GetAudioFileBitDepth()
{
    XParam* param = FindParam("system\\bitDepth");
    if (param == nullptr)
        return 16;
    const double value = param->GetValue();
    // The parameter's value 1 means 24 bits and 2 means 32 bits. Any other value, or no parameter,
    // means 16 bits.
    if (value == 1.0)
        return 24;
    if (value == 2.0)
        return 32;
    return 16;
}

float GetSampleRate()
{
    return XAudioSystem::GetSampleRate();
}

void SetSampleRate(float rate)
{
    XAudioSystem::SetSampleRate(rate);
}

uint32_t GetSampleRateLong()
{
    return SaturateToUInt32(GetSampleRate());
}

double GetDayCapSamples()
{
    // A day is 86400 seconds. At 48000 Hz the cap is 4147199999 samples; at rates above about
    // 49710 Hz it exceeds 32 bits.
    return static_cast<double>(GetSampleRate()) * 86400.0 - 1.0;
}

// ---- Frame-rate queries -----------------------------------------------------------------

uint32_t GetFrameRate()
{
    XParam* param = frameRateParam().Get();
    // Without the parameter the code is 0, which frameRule then interprets.
    return param != nullptr ? SaturateToUInt32(param->GetValue()) : 0;
}

uint32_t GetFrameCount()
{
    return frameRule(GetFrameRate()).fps;
}

bool IsDropFrame()
{
    return frameRule(GetFrameRate()).drop;
}

double GetSamplesPerFrame()
{
    return FramesToSamples(1);
}

// ---- Frames, SMPTE and milliseconds -----------------------------------------------------

uint32_t SamplesToFrames(double samples)
{
    const FrameRule rule = frameRule(GetFrameRate());
    const float rate = GetSampleRate();
    // Pulldown counts 30000 frames per 1001 seconds. At 48000 Hz, 48048 samples are 30 frames.
    if (rule.scale == FrameScale::Pulldown)
        return SaturateToUInt32(samples * 30000.0 / static_cast<double>(rate * 1001.0f));
    return SaturateToUInt32(samples * rule.fps / static_cast<double>(rate));
}

double FramesToSamples(uint32_t frames)
{
    const FrameRule rule = frameRule(GetFrameRate());
    const uint32_t rate = GetSampleRateLong();
    switch (rule.scale)
    {
    case FrameScale::Pulldown:
        // At 48000 Hz one frame is 48048000 / 30000 = 1601.6 samples, which rounds to 1602.
        return std::floor(frames * static_cast<double>(rate * 1001u) / 30000.0 + 0.5);
    case FrameScale::Rounded:
        // At 44100 Hz and 24 fps, one frame is 1837.5 samples, which rounds to 1838.
        return std::floor(frames * static_cast<double>(rate) / rule.fps + 0.5);
    case FrameScale::Exact:
    default:
        // At 44100 Hz and 25 fps, one frame is 1764 samples.
        return static_cast<double>(mulDiv64(frames, rate, rule.fps));
    }
}

SMPTE FramesToSMPTE(uint32_t frames)
{
    SMPTE time{};
    const FrameRule rule = frameRule(GetFrameRate());
    const uint32_t fps = rule.fps;
    if (rule.drop)
    {
        const uint32_t hours = frames / kDropFramesPerHour;
        const uint32_t r = frames - hours * kDropFramesPerHour;
        uint32_t r10 = r % kDropFramesPerTenMinutes;
        uint32_t minutes = 0;
        // Every minute but each tenth skips the labels 00 and 01. For example, frame 1800 is past
        // the first minute's 1800 labels: minutes become 1, r10 becomes 2, and the time reads
        // 00:01:00:02.
        if (r10 >= kFramesInFirstMinute)
        {
            minutes = (r10 - kFramesInFirstMinute) / kDropFramesPerMinute + 1;
            r10 -= minutes * kDropFramesPerMinute;
        }
        // Each whole block of 17982 frames is 10 minutes. For example, frame 17982 reads
        // 00:10:00:00.
        minutes += (r / kDropFramesPerTenMinutes) * 10;
        time.hours = static_cast<uint8_t>(hours);
        time.minutes = static_cast<uint8_t>(minutes);
        time.seconds = static_cast<uint8_t>(r10 / 30);
        time.frames = static_cast<uint8_t>(r10 % 30);
    }
    else
    {
        uint32_t f = frames;
        const uint32_t hours = f / (fps * 3600);
        f -= hours * fps * 3600;
        const uint32_t minutes = f / (fps * 60);
        f -= minutes * fps * 60;
        const uint32_t seconds = f / fps;
        time.hours = static_cast<uint8_t>(hours);
        time.minutes = static_cast<uint8_t>(minutes);
        time.seconds = static_cast<uint8_t>(seconds);
        time.frames = static_cast<uint8_t>(f - seconds * fps);
    }
    // The frame field is held below the frame rate.
    if (time.frames > fps - 1)
        time.frames = static_cast<uint8_t>(fps - 1);
    return time;
}

uint32_t SMPTEToFrames(SMPTE time)
{
    const FrameRule rule = frameRule(GetFrameRate());
    // Hours are held at 23, but minutes, seconds and frames are taken as given.
    const uint32_t hours = time.hours > 23 ? 23u : time.hours;
    uint32_t frames = rule.fps * (hours * 3600u + time.minutes * 60u + time.seconds) + time.frames;
    if (rule.drop)
    {
        const uint32_t totalMinutes = time.minutes + hours * 60u;
        // Two labels are removed for each minute that is not a multiple of ten. For example,
        // 00:01:00:02 is 1802 − 2 = 1800, the inverse of FramesToSMPTE.
        frames -= 2 * (totalMinutes - totalMinutes / 10);
    }
    return frames;
}

double SMPTEToSamples(SMPTE time)
{
    // Subframes are hundredths of a frame.
    return FramesToSamples(SMPTEToFrames(time)) + time.subframes * FramesToSamples(1) * 0.01;
}

SMPTE SamplesToSMPTE(double samples)
{
    const uint32_t frames = SamplesToFrames(samples);
    SMPTE time = FramesToSMPTE(frames);
    // The samples past the whole frame, as hundredths of a frame. Half a frame left over gives
    // subframes 50.
    time.subframes = truncateToInt16((samples - FramesToSamples(frames)) * 100.0 / FramesToSamples(1));
    return time;
}

uint32_t SecondsToFrames(uint32_t ms)
{
    return SamplesToFrames(static_cast<double>(mulDiv64(ms, GetSampleRateLong(), 1000)));
}

uint32_t FramesToSeconds(uint32_t frames)
{
    const double samples = FramesToSamples(frames);
    // Zero, negative or NaN samples give 0 ms.
    const uint64_t whole = samples > 0.0 ? static_cast<uint64_t>(samples) : 0;
    return clampToUInt32(mulDiv64(whole, 1000, GetSampleRateLong()));
}

void SamplesToTimeString(double samples, XString& out, uint32_t rate)
{
    if (rate == 0)
    {
        out = "00:00:00:00";
        return;
    }
    // Negative, NaN or too large sample counts give 0 for the lower fields. Hours are taken from
    // the double itself.
    const uint64_t n = samples > 0.0 && samples < 18446744073709551615.0 ? static_cast<uint64_t>(samples) : 0;
    const uint64_t perHour = uint64_t(rate) * 3600;
    const uint64_t perMinute = uint64_t(rate) * 60;
    const uint32_t hours = SaturateToUInt32(samples / static_cast<double>(perHour));
    const uint64_t a = n % perHour;
    const uint64_t minutes = a / perMinute;
    const uint64_t b = a % perMinute;
    const uint64_t seconds = b / rate;
    const uint32_t ms = static_cast<uint32_t>((b % rate) * 1000 / rate);
    // The last field is frames within the second, not milliseconds. The milliseconds go back to
    // samples at the system rate and then to frames at the current frame rate. For example, 500 ms
    // at 48000 Hz are 24000 samples, half a second of frames.
    const uint32_t frames = SamplesToFrames(XMulDiv(ms, GetSampleRateLong(), 1000));
    out.Format("%02d:%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
               static_cast<int>(seconds), static_cast<int>(frames));
}

// ---- XTime ------------------------------------------------------------------------------

XTime::XTime() : m_Value{}, m_Format(kTimeFormatSamples)
{
}

XTime::XTime(TimeFormatType format) : m_Value{}, m_Format(format)
{
}

XTime::XTime(char const* text, TimeFormatType format) : m_Value{}, m_Format(format)
{
    Set(text, format);
}

XTime::XTime(SMPTE time) : m_Value{}, m_Format(kTimeFormatSMPTE)
{
    storeSMPTE(time);
}

XTime::XTime(BBT time) : m_Value{}, m_Format(kTimeFormatBBT)
{
    storeBBT(time);
}

XTime::XTime(double samples) : m_Value{}, m_Format(kTimeFormatSamples)
{
    // std::fmin returns the cap when samples is NaN.
    storeSamples(std::fmin(samples, GetDayCapSamples()));
}

double XTime::samples() const
{
    double value;
    // The buffer is raw bytes, and memcpy reads it as a double without type punning.
    std::memcpy(&value, m_Value, sizeof value);
    return value;
}

SMPTE XTime::smpte() const
{
    SMPTE time;
    std::memcpy(&time, m_Value, sizeof time);
    return time;
}

BBT XTime::bbt() const
{
    BBT time;
    std::memcpy(&time, m_Value, sizeof time);
    return time;
}

void XTime::storeSamples(double value)
{
    std::memcpy(m_Value, &value, sizeof value);
}

void XTime::storeSMPTE(SMPTE time)
{
    // The buffer is zeroed first, so no bytes of an earlier, larger value remain past the struct.
    std::memset(m_Value, 0, sizeof m_Value);
    std::memcpy(m_Value, &time, sizeof time);
}

void XTime::storeBBT(BBT time)
{
    std::memset(m_Value, 0, sizeof m_Value);
    std::memcpy(m_Value, &time, sizeof time);
}

// The time keeps its own format and converts the other value into it. The bytes are copied as they
// are only when both formats match.
XTime& XTime::operator=(XTime const& other)
{
    if (m_Format == other.m_Format)
    {
        std::memcpy(m_Value, other.m_Value, sizeof m_Value);
        return *this;
    }
    switch (m_Format)
    {
    case kTimeFormatSMPTE:
        // From BBT the result is all-zero SMPTE. From any other format, the other's buffer is read
        // as samples.
        storeSMPTE(other.m_Format == kTimeFormatBBT ? SMPTE{} : SamplesToSMPTE(other.samples()));
        break;
    case kTimeFormatBBT:
        // A BBT time never takes a value from another format; it becomes bar 1, beat 1, tick 0.
        storeBBT(BBT{1, 1, 0});
        break;
    case kTimeFormatSamples:
        // GetSamples gives 0 for a BBT source.
        storeSamples(other.GetSamples());
        break;
    default:
        break;
    }
    return *this;
}

void XTime::Set(double value)
{
    if (m_Format == kTimeFormatSamples)
        storeSamples(std::fmin(value, GetDayCapSamples()));
    else
        *this = XTime(value);
}

void XTime::Set(SMPTE time)
{
    if (m_Format == kTimeFormatSMPTE)
        storeSMPTE(time);
    else
        *this = XTime(time);
}

void XTime::Set(unsigned char hours, unsigned char minutes, unsigned char seconds, unsigned char frames,
                short subframes)
{
    Set(SMPTE{hours, minutes, seconds, frames, subframes});
}

void XTime::Set(BBT time)
{
    if (m_Format == kTimeFormatBBT)
        storeBBT(time);
    else
        *this = XTime(time);
}

bool XTime::Set(char const* text, TimeFormatType format)
{
    if (text == nullptr)
        return false;
    // The text is read in its own format and then converted into this time's, so that
    // time-code text given to a sample time never lands in it as raw bytes.
    XTime parsed(format);
    switch (format)
    {
    case kTimeFormatSMPTE:
    {
        XString s(text);
        // Text that is not already valid is repaired without carrying. Text that cannot be
        // repaired fails and leaves the time as it was.
        if (!IsValid(text, kTimeFormatSMPTE) && XFailed(MakeValidSMPTE(s, false)))
            return false;
        // The dot before subframes becomes a colon, so readFields reads the subframes as a fifth
        // field.
        s.ReplaceChar('.', ':');
        SMPTEFields f = readFields(s);
        f.hours = static_cast<uint8_t>(f.hours + f.minutes / 60);
        f.minutes = static_cast<uint8_t>(f.minutes % 60 + f.seconds / 60);
        f.seconds = static_cast<uint8_t>(f.seconds % 60);
        // Carries run from the smallest field up, 30 frames to a second whatever the frame rate.
        // For example, subframes 150 add one frame and leave 50.
        carryInto(f.subframes, f.frames, 100);
        carryInto(f.frames, f.seconds, 30);
        carryInto(f.seconds, f.minutes, 60);
        carryInto(f.minutes, f.hours, 60);
        if (f.hours > 23)
            f.hours = 23;
        parsed.storeSMPTE(SMPTE{f.hours, f.minutes, f.seconds, f.frames, f.subframes});
        break;
    }
    case kTimeFormatSamples:
    {
        XString s(text);
        if (!s.IsNum())
            return false;
        // Only a whole number of samples is read.
        parsed.storeSamples(static_cast<double>(s.GetIntValue()));
        break;
    }
    case kTimeFormatBBT:
        return false;
    default:
        return true; // nothing to read; the value stays
    }
    *this = parsed;
    return true;
}

double XTime::GetSamples() const
{
    switch (m_Format)
    {
    case kTimeFormatSamples: return samples();
    case kTimeFormatBBT: return 0.0;
    // SMPTE, and any format not listed, is read as SMPTE fields.
    default: return SMPTEToSamples(smpte());
    }
}

uint32_t XTime::GetFrames() const
{
    switch (m_Format)
    {
    case kTimeFormatSamples: return SamplesToFrames(samples());
    case kTimeFormatBBT: return 0;
    default: return SMPTEToFrames(smpte());
    }
}

SMPTE XTime::GetSMPTE() const
{
    switch (m_Format)
    {
    case kTimeFormatSMPTE: return smpte();
    case kTimeFormatBBT: return SMPTE{};
    default: return SamplesToSMPTE(samples());
    }
}

BBT XTime::GetBBT() const
{
    // Only a BBT time has bars and beats; every other format reports bar 1, beat 1, tick 0.
    return m_Format == kTimeFormatBBT ? bbt() : BBT{1, 1, 0};
}

XString XTime::GetValueStr(TimeFormatType format) const
{
    XString text;
    switch (format)
    {
    case kTimeFormatSamples:
        // Printed as a whole number with no decimals.
        text.Format("%.0f", GetSamples());
        break;
    case kTimeFormatSMPTE:
    {
        const SMPTE time = GetSMPTE();
        appendClock(text, time.hours, time.minutes, time.seconds, time.frames);
        // Subframes are added only when nonzero, as in "01:02:03:04.05".
        if (time.subframes != 0)
        {
            text += gDotStr;
            appendField(text, time.subframes);
        }
        break;
    }
    case kTimeFormatBBT:
    {
        const BBT time = GetBBT();
        // BBT fields are printed without padding, as in "1:1:0".
        text.Format("%d:%d:%d", time.bars, time.beats, time.ticks);
        break;
    }
    default:
        text = "error";
        break;
    }
    return text;
}

bool XTime::operator==(XTime const& other) const
{
    // Times compare by samples, so times in different formats can be equal. A BBT time equals a
    // sample time of 0.
    return GetSamples() == other.GetSamples();
}

bool XTime::operator!=(XTime const& other) const
{
    return !(*this == other);
}

void XTime::storeSampleResult(double value)
{
    if (m_Format == kTimeFormatSamples)
    {
        storeSamples(std::fmin(value, GetDayCapSamples()));
        return;
    }
    // In other formats the result becomes a capped sample time, which is then converted into this
    // format.
    XTime sampleTime;
    sampleTime.Set(value);
    *this = sampleTime;
}

XTime& XTime::operator+=(XTime const& other)
{
    storeSampleResult(other.GetSamples() + GetSamples());
    return *this;
}

XTime& XTime::operator-=(XTime const& other)
{
    const double mine = GetSamples();
    const double theirs = other.GetSamples();
    // A difference that would go below zero is held at 0.
    storeSampleResult(theirs > mine ? 0.0 : mine - theirs);
    return *this;
}

XTime operator+(XTime const& a, XTime const& b)
{
    // The sum keeps the format of a.
    XTime result(a);
    result += b;
    return result;
}

XTime operator-(XTime const& a, XTime const& b)
{
    XTime sampleTime;
    // Unlike -=, the difference is not held at 0 here, and it is converted into the format of a.
    sampleTime.Set(a.GetSamples() - b.GetSamples());
    XTime result(a.GetFormat());
    result = sampleTime;
    return result;
}

void XTime::AddSMPTEFrame(unsigned int fps)
{
    // Only SMPTE times advance, and fps 0 would divide by zero below.
    if (m_Format != kTimeFormatSMPTE || fps == 0)
        return;
    SMPTE time = smpte();
    time.frames = static_cast<uint8_t>(time.frames + 1);
    // For example, at fps 30, 00:00:59:29 becomes 00:01:00:00. Subframes are kept.
    if (time.frames >= fps)
    {
        time.frames = static_cast<uint8_t>(time.frames % fps);
        time.seconds = static_cast<uint8_t>(time.seconds + 1);
        if (time.seconds > 59)
        {
            time.seconds = static_cast<uint8_t>(time.seconds % 60);
            time.minutes = static_cast<uint8_t>(time.minutes + 1);
            if (time.minutes > 59)
            {
                time.minutes = static_cast<uint8_t>(time.minutes % 60);
                // A day of time code ends at 23:59:59 and its last frame; the next frame is
                // the first of the next day, not the start of the last hour again.
                time.hours = time.hours >= 23 ? 0 : static_cast<uint8_t>(time.hours + 1);
            }
        }
    }
    storeSMPTE(time);
}

bool XTime::IsValid(char const* text, TimeFormatType format)
{
    if (format != kTimeFormatSMPTE || text == nullptr)
        return false;
    XString s(text);
    // 11 characters is HH:MM:SS:FF; 14 adds a dot and two digits of subframes.
    if (s.Length() != 11 && s.Length() != 14)
        return false;
    s.ReplaceChar('.', ':');
    if (!digitsOnlyWithoutColons(s))
        return false;
    const SMPTEFields f = readFields(s);
    // Frames are checked against 29 whatever the frame rate; subframes are not checked.
    return f.hours <= 23 && f.minutes <= 59 && f.seconds <= 59 && f.frames <= 29;
}

XStatus XTime::MakeValidSMPTE(XString& text, bool carry)
{
    XString s(text);
    s.ReplaceChar('.', ':');
    s.ReplaceChar(',', ':');
    s.ReplaceChar(';', ':');
    // Only the rightmost 11 characters are kept, so subframes and extra leading digits are
    // dropped.
    if (s.Length() > 11)
        s = s.Right(11);

    s = regroupDigits(s);
    // Regrouping that leaves fewer than 11 characters fails.
    if (s.Length() <= 10)
        return kXErrFailed;
    if (s.Length() > 11)
        s = s.Right(11);
    if (!digitsOnlyWithoutColons(s))
        return kXErrFailed;

    SMPTEFields f = readFields(s);
    // Fields are limited from frames up, so a carry can move on. For example, 00:00:59:45 with
    // carry becomes 00:01:00:00, and without carry 00:00:59:29.
    limitField(f.frames, 29, carry, f.seconds);
    limitField(f.seconds, 59, carry, f.minutes);
    limitField(f.minutes, 59, carry, f.hours);
    if (f.hours > 23)
        f.hours = 23;

    XString rebuilt;
    appendClock(rebuilt, f.hours, f.minutes, f.seconds, f.frames);
    // The rebuilt text is checked once more. The caller's text is replaced only on success.
    if (!IsValid(rebuilt.CStr(), kTimeFormatSMPTE))
        return kXErrFailed;
    text = rebuilt;
    return kXNoErr;
}

// ---- XCachedParam -----------------------------------------------------------------------

// Hears the going-away notice of the remembered parameter. It has no looper, so the notice
// arrives on the destroying thread before the parameter is gone.
class XCachedParam::Watch : public XHandler
{
public:
    explicit Watch(XCachedParam& owner) : m_Owner(owner) {}

    void ParamMessage(unsigned int code, XParam* param, int32_t) override
    {
        if (code == kParamGoingAway)
            m_Owner.forget(param);
    }

private:
    XCachedParam& m_Owner;
};

XCachedParam::XCachedParam(char const* path) : m_Path(path), m_Param(nullptr), m_Watch(new Watch(*this))
{
}

void XCachedParam::forget(XParam* param)
{
    XParam* expected = param;
    // The pointer is cleared only if it still holds this parameter, so a newer one stored
    // meanwhile is kept.
    m_Param.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

XParam* XCachedParam::Get()
{
    XParam* param = m_Param.load(std::memory_order_acquire);
    if (param != nullptr)
    {
        // While the process exits, parameters go away without a notice: look again.
        if (!IsExiting() && param->GetFullPath().EqualsIgnoreCase(m_Path))
            return param;
        forget(param);
        if (!IsExiting())
            param->RemoveWatcher(m_Watch);
    }
    param = FindParam(m_Path);
    if (param != nullptr && !IsExiting())
    {
        XParam* expected = nullptr;
        // Only the call that stores the pointer adds the watch, so two lookups racing on other
        // threads add one watch between them. During exit nothing is stored, and each call looks
        // the parameter up by path.
        if (m_Param.compare_exchange_strong(expected, param, std::memory_order_acq_rel))
            param->AddWatcher(m_Watch, 0, false);
    }
    return param;
}
