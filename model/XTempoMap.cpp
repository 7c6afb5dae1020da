/*
 * Converts between ticks, milliseconds, samples and frames through process-wide arrays of tempo
 * segments and time-signature segments. Each conversion walks the segments from the first one,
 * converts within a segment at its tempo, and carries what is left into the next segment. Empty
 * arrays fall back to the default tempo and four beats per measure. The sample rate is read anew
 * at each call.
 */
#include "model/XTempoMap.h"

#include <cmath>

#include "foundation/XValueTypes.h"
#include "model/XTime.h"

// Each family must keep its arrays of equal length. The walks below read segment i + 1 alongside
// segment i.
LongArray gTempoBegin;
LongArray gTempoRate;
LongArray gSignatureBegin;
LongArray gSignatureNumerator;
LongArray gSignatureDenominator;

namespace
{
constexpr uint32_t kDefaultTempo = 12000;
constexpr uint32_t kTickTempoScale = 125000; // ms of one tick = 125000 / tempo

// Entries are stored as 32-bit words and read as unsigned values; 0 outside the array.
uint32_t entry(LongArray const& array, int32_t i)
{
    return static_cast<uint32_t>(array.GetEntry(i));
}

// XMulDiv that gives 0 instead of dividing by a zero tempo.
uint32_t mulDivByTempo(uint32_t a, uint32_t b, uint32_t tempo)
{
    return tempo == 0 ? 0 : XMulDiv(a, b, tempo);
}

uint32_t mulDivTempo(uint32_t a, uint32_t tempo)
{
    return tempo == 0 ? 0 : XMulDiv(a, tempo, kTickTempoScale);
}

double ticksAtTempoToSamples(uint32_t ticks, double tempo, uint32_t rate)
{
    // The formula takes ticks times 125 divided by tempo/1000 to get ms, then multiplies by
    // rate/1000 to get samples. For example, 480 ticks at tempo 12000 give 5000 ms, which is
    // 240000 samples at 48000 Hz. The 0.01 keeps floor from losing a whole sample to rounding just
    // below it.
    return std::floor(ticks * 125.0 / (tempo / 1000.0) * rate / 1000.0 + 0.01);
}
} // namespace

int64_t XGetEnginePosition()
{
    return 0;
}

uint32_t GetNonSMFTempo()
{
    return kDefaultTempo;
}

uint32_t GetCurrentTempo()
{
    // With the first start at 0, the first nonzero start is at segment 1, so the result is segment
    // 0's rate. It is the last rate only when every start is 0.
    const int32_t count = gTempoBegin.GetCount();
    if (count == 0)
        return kDefaultTempo;
    for (int32_t i = 0; i < count; ++i)
    {
        if (entry(gTempoBegin, i) != 0)
            return entry(gTempoRate, i == 0 ? 0 : i - 1);
    }
    return entry(gTempoRate, count - 1);
}

uint32_t GetBeatsPerMeasure(uint32_t ms)
{
    const int32_t count = gSignatureBegin.GetCount();
    if (count == 0)
        return 4;
    for (int32_t i = 0;; ++i)
    {
        // The last segment takes every time past its start.
        if (i + 1 >= count)
            return entry(gSignatureNumerator, i);
        const uint32_t length = entry(gSignatureBegin, i + 1) - entry(gSignatureBegin, i);
        // A time exactly on a boundary counts in the earlier segment. For starts 0 and 4000, 4000
        // ms is segment 0 and 5000 ms is 1000 ms into segment 1.
        if (ms <= length)
            return entry(gSignatureNumerator, i);
        ms -= length;
    }
}

void SMFTicksToSeconds(uint32_t ticks, uint32_t* ms)
{
    if (ms == nullptr)
        return;
    *ms = 0;
    const int32_t count = gTempoBegin.GetCount();
    if (count == 0)
    {
        *ms = XMulDiv(ticks, kTickTempoScale, kDefaultTempo);
        return;
    }
    for (int32_t i = 0;; ++i)
    {
        const uint32_t start = entry(gTempoBegin, i);
        // On the last segment this reads 0 past the end. It is never used there, because the count
        // test returns first.
        const uint32_t next = entry(gTempoBegin, i + 1);
        const uint32_t tempo = entry(gTempoRate, i);
        *ms += mulDivByTempo(ticks, kTickTempoScale, tempo);
        // The ticks fit in this segment if their end lands at or before the next start. Otherwise
        // the ticks this segment covers are taken off and counting restarts at the next start.
        if (i + 1 >= count || *ms <= next)
            return;
        // mulDivTempo turns ms back into ticks. For example, 1000 ms at tempo 12000 are 96 ticks.
        ticks -= mulDivTempo(next - start, tempo);
        *ms = next;
    }
}

void SMFSecondsToTicks(uint32_t ms, uint32_t* ticks)
{
    if (ticks == nullptr)
        return;
    *ticks = 0;
    const int32_t count = gTempoBegin.GetCount();
    if (count == 0)
    {
        *ticks = XMulDiv(ms, kDefaultTempo, kTickTempoScale);
        return;
    }
    for (int32_t i = 0;; ++i)
    {
        const uint32_t start = entry(gTempoBegin, i);
        const uint32_t length = entry(gTempoBegin, i + 1) - start;
        const uint32_t tempo = entry(gTempoRate, i);
        // The count test comes first, so the length wrapped from reading past the end is never
        // compared.
        if (i + 1 >= count || ms <= length)
        {
            *ticks += mulDivTempo(ms, tempo);
            return;
        }
        ms -= length;
        *ticks += mulDivTempo(length, tempo);
    }
}

double SMFTicksToSamples(uint32_t ticks)
{
    const uint32_t rate = GetSampleRateLong();
    const int32_t count = gTempoBegin.GetCount();
    if (count == 0)
        return std::floor(ticks * 125.0 / 12.0 * rate / 1000.0 + 0.01);
    double result = 0.0;
    for (int32_t i = 0;; ++i)
    {
        const uint32_t start = entry(gTempoBegin, i);
        const uint32_t next = entry(gTempoBegin, i + 1);
        const uint32_t tempo = entry(gTempoRate, i);
        // A segment with tempo 0 adds no samples.
        if (tempo != 0)
            result += SaturateToUInt32(ticksAtTempoToSamples(ticks, tempo, rate));
        if (i + 1 >= count)
            return result;
        // The samples so far are turned into ms to be compared with the next segment's start.
        if (XMulDiv(SaturateToUInt32(result), 1000, rate) <= next)
            return result;
        ticks -= mulDivTempo(next - start, tempo);
        // The next segment restarts from its own start, in samples.
        result = XMulDiv(next, rate, 1000);
    }
}

double TicksToSamples(uint32_t ticks, uint32_t tempo)
{
    if (tempo == 0)
        return 0.0;
    return ticksAtTempoToSamples(ticks, tempo, GetSampleRateLong());
}

uint32_t SamplesToTempo(uint32_t samples, uint32_t beats)
{
    const float rate = static_cast<float>(GetSampleRateLong());
    const float a = static_cast<float>(beats * kTicksPerBeat) * 125.0f;
    const float b = static_cast<float>(samples) * 1000.0f / rate;
    // This is the inverse of TempoToSamples. For example, 1 beat over 240000 samples at 48000 Hz
    // gives 60000 / 5000 × 1000 = 12000.
    return SaturateToUInt32(std::floor(a / b * 1000.0f));
}

uint32_t TempoToSamples(uint32_t tempo, uint32_t beats)
{
    const float rate = static_cast<float>(GetSampleRateLong());
    const float a = static_cast<float>(beats * kTicksPerBeat) * 125.0f;
    // For example, tempo 12000 and 1 beat give 60000 / 12 = 5000 ms, which is 240000 samples at
    // 48000 Hz.
    const float q = a / (static_cast<float>(tempo) / 1000.0f);
    return SaturateToUInt32(std::floor(q * rate / 1000.0f));
}

uint32_t FramesToTicks(uint32_t frames)
{
    uint32_t ticks = 0;
    // The frames pass through whole milliseconds, so anything under a millisecond is lost.
    SMFSecondsToTicks(FramesToSeconds(frames), &ticks);
    return ticks;
}

uint32_t TicksToFrames(uint32_t ticks)
{
    return SamplesToFrames(SMFTicksToSamples(ticks));
}

uint32_t SamplesToTicks(double samples)
{
    uint32_t ticks = 0;
    // The samples become whole milliseconds before the tempo map is walked.
    SMFSecondsToTicks(XMulDiv(SaturateToUInt32(samples), 1000, GetSampleRateLong()), &ticks);
    return ticks;
}

double TicksToSamples(uint32_t ticks)
{
    return SMFTicksToSamples(ticks);
}

uint32_t TicksToSeconds(uint32_t ticks)
{
    uint32_t ms = 0;
    SMFTicksToSeconds(ticks, &ms);
    return ms;
}

uint32_t SecondsToTicks(uint32_t ms)
{
    uint32_t ticks = 0;
    SMFSecondsToTicks(ms, &ticks);
    return ticks;
}
