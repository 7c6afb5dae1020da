#pragma once
// The tempo map: the tick side of the time base. Process-wide arrays divide the timeline
// into tempo segments and time-signature segments; with the arrays empty (as nothing in
// the system fills them) every conversion uses the default tempo and every measure has 4
// beats. A beat is 480 ticks; a tempo value T makes one tick last 125000 / T milliseconds,
// so the default tempo 12000 gives 5000 ms per beat.
//
// Whoever fills the arrays keeps each family of equal length, with starts (milliseconds)
// in ascending order and the first start 0. The arrays take no lock: readers and a writer
// must not run at the same time.

#include <cstdint>

#include "foundation/XArrays.h"

extern LongArray gTempoBegin;           // start of tempo segment i, ms
extern LongArray gTempoRate;            // tempo value of segment i
extern LongArray gSignatureBegin;       // start of signature segment i, ms
extern LongArray gSignatureNumerator;   // beats per measure of segment i
extern LongArray gSignatureDenominator; // note value of segment i (held, not read)

constexpr uint32_t kTicksPerBeat = 480;

int64_t XGetEnginePosition(); // always 0
uint32_t GetNonSMFTempo();    // 12000
uint32_t GetCurrentTempo();
uint32_t GetBeatsPerMeasure(uint32_t ms);

double SMFTicksToSamples(uint32_t ticks);
void SMFTicksToSeconds(uint32_t ticks, uint32_t* ms);
void SMFSecondsToTicks(uint32_t ms, uint32_t* ticks);

// The length of ticks at one tempo, in samples; 0 for a tempo of 0.
double TicksToSamples(uint32_t ticks, uint32_t tempo);
// The tempo at which beats last samples.
uint32_t SamplesToTempo(uint32_t samples, uint32_t beats);
// The length of beats at the tempo, in samples.
uint32_t TempoToSamples(uint32_t tempo, uint32_t beats);

// Tick conversions of the time base, through the map.
uint32_t FramesToTicks(uint32_t frames);
uint32_t TicksToFrames(uint32_t ticks);
uint32_t SamplesToTicks(double samples);
double TicksToSamples(uint32_t ticks);
uint32_t TicksToSeconds(uint32_t ticks);
uint32_t SecondsToTicks(uint32_t ms);
