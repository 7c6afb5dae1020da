/*
 * Maps parameter steps to values and back for each kind of units, converts between amplitude and
 * decibels, and turns values into display text. StepToValue and ValueToStep pick the same curve
 * for the same units and range. That is a cubic decibel curve when the range runs from silence up
 * to exactly 0 dB; otherwise, by units, an on/off, fader, whole-number or linear mapping.
 * FormatValue writes into a caller's buffer, and ToDisplayText keeps its result in a caller's
 * shared string.
 */
#include "model/XParamCurves.h"

#include <cmath>
#include <cstdio>

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

// Zero gives kSilenceDB instead of the minus infinity of log10(0); for example 0.1 gives -20.
float PAmpToDB(float amplitude)
{
    if (amplitude == 0.0f)
        return static_cast<float>(ParamCurves::kSilenceDB);
    return 20.0f * std::log10(amplitude);
}

// Anything at or below kSilenceDB gives exactly 0, so silence maps back to the zero amplitude that
// PAmpToDB takes it from; 0 dB gives 1.
float PDBToAmp(float decibels)
{
    if (decibels <= static_cast<float>(ParamCurves::kSilenceDB))
        return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

char const* OnOffSwitchProc(XParam*, double value, XParamUserWord)
{
    return value != 0.0 ? "On" : "Off";
}

namespace ParamCurves {

namespace {

// The divisor of step curves: the intervals between n positions, one when n is 1.
uint32_t intervals(uint32_t numSteps)
{
    return numSteps > 1 ? numSteps - 1 : numSteps;
}

// The step fraction, cubed, is read as an amplitude in dB: with 5 steps, step 2 gives 0.5³ =
// 0.125, about -18.06 dB; step 0 gives kSilenceDB and step 4 gives 0 dB.
double cubicStepToValue(uint32_t numSteps, uint32_t step)
{
    // One past the last step lands on 0 dB like the last step.
    uint32_t const d = (numSteps > 1 && step != numSteps) ? numSteps - 1 : numSteps;
    float const q = static_cast<float>(step) / static_cast<float>(d);
    float const x = q * q * q;
    if (x == 0.0f)
        return kSilenceDB;
    return static_cast<double>(20.0f * std::log10(x));
}

double faderStepToValue(uint32_t numSteps, uint32_t step)
{
    uint32_t const d = intervals(numSteps);
    // The fader position in percent from the top.
    float const p = 100.0f - static_cast<float>(step) * 100.0f / static_cast<float>(d);
    double level;
    // Piecewise linear in p: p 0 gives +10, 48 gives -10, 84 gives -40 and 96 gives -60, while p
    // 100 (step 0) is kSilenceDB. With 101 steps, step 52 gives p 48, so -10.
    if (p <= 0.0f)
        level = 10.0;
    else if (p < 48.0f)
        level = 10.0 + static_cast<double>(p) * -0.4166666666666667;
    else if (p < 84.0f)
        level = -10.0 + static_cast<double>(p - 48.0f) * -0.8333333333333334;
    else if (p < 96.0f)
        level = -40.0 + static_cast<double>(p - 84.0f) * -1.6666666666666667;
    else if (p < 100.0f)
        level = -60.0 - static_cast<double>(p - 96.0f) * 9.0;
    else
        level = kSilenceDB;
    // Rounded to float precision, like the other step curves' results.
    return static_cast<double>(static_cast<float>(level));
}

// With min 0, max 10 and 11 steps the divisor is 10, so step 3 gives 3; a value past max is
// clamped to max.
double linearStepToValue(double min, double max, uint32_t numSteps, uint32_t step)
{
    float const r = static_cast<float>(max - min);
    float c = static_cast<float>(numSteps);
    if (c > 1.0f)
        c -= 1.0f;
    float const value = r / c * static_cast<float>(step) + static_cast<float>(min);
    if (static_cast<double>(value) > max)
        return max;
    return static_cast<double>(value);
}

// Undoes cubicStepToValue with the power 0.333 standing for a cube root: -18.06 dB with 5 steps
// gives amplitude 0.125, x about 0.5004, and about 2.0 times the span of 4.
uint32_t cubicValueToStep(uint32_t numSteps, double value)
{
    float x = 0.0f;
    if (value > kSilenceDB) {
        float const amplitude = std::pow(10.0f, static_cast<float>(value) / 20.0f);
        x = std::pow(amplitude, 0.333f);
    }
    float const span = static_cast<float>(static_cast<int64_t>(numSteps) - 1);
    return SaturateToUInt32(static_cast<double>(x * span));
}

// Inverts the fader breakpoints: -10 dB fails the test against -10, so it takes the next branch,
// giving p 48; with 101 steps that is 100 × 52 / 100 = step 52.
uint32_t faderValueToStep(uint32_t numSteps, double value)
{
    float const v = static_cast<float>(value);
    float p;
    if (v >= 10.0f)
        p = 0.0f;
    else if (v > -10.0f)
        p = (v - 10.0f) * -2.4f;
    else if (v > -40.0f)
        p = (v + 10.0f) * -1.2f + 48.0f;
    else if (v > -60.0f)
        p = (v + 40.0f) * -0.6f + 84.0f;
    else if (v > -96.0f)
        p = (v + 60.0f) * -0.1111111111111111f + 96.0f;
    else
        p = 100.0f;
    float const span = static_cast<float>(static_cast<int64_t>(numSteps) - 1);
    return SaturateToUInt32(static_cast<double>(span * (100.0f - p) / 100.0f));
}

uint32_t linearValueToStep(double min, double max, uint32_t numSteps, double value)
{
    float const size = static_cast<float>(max - min) / static_cast<float>(intervals(numSteps));
    float const x = static_cast<float>(value - min) / size;
    // Adding 0.5 before floor rounds to the nearest step: with min 0, max 10 and 11 steps, 2.6
    // gives 3.
    return SaturateToUInt32(static_cast<double>(std::floor(x + 0.5f)));
}

} // namespace

// Whole numbers 0 to 9 give 10 steps.
uint32_t StepCountOfRange(double min, double max)
{
    return SaturateToUInt32(max - min + 1.0);
}

bool IsCubicDecibels(int32_t units, double min, double max)
{
    return units == kUnitsDecibels && min <= kSilenceDB && max == 0.0;
}

double StepToValue(int32_t units, double min, double max, uint32_t numSteps, uint32_t step)
{
    // The cubic test comes before the switch on units, so a qualifying decibel range never reaches
    // the linear curve.
    if (IsCubicDecibels(units, min, max))
        return cubicStepToValue(numSteps, step);
    switch (units) {
    case kUnitsOnOff:
        return step == 0 ? 0.0 : 1.0;
    case kUnitsFaderDB:
        return faderStepToValue(numSteps, step);
    case kUnitsWhole:
        // Whole units add the step to min and ignore max and numSteps.
        return min + static_cast<double>(static_cast<float>(step));
    default:
        return linearStepToValue(min, max, numSteps, step);
    }
}

uint32_t ValueToStep(int32_t units, double min, double max, uint32_t numSteps, double value)
{
    if (IsCubicDecibels(units, min, max))
        return cubicValueToStep(numSteps, value);
    switch (units) {
    case kUnitsOnOff:
        // Any nonzero value counts as on.
        return value != 0.0 ? 1 : 0;
    case kUnitsFaderDB:
        return faderValueToStep(numSteps, value);
    case kUnitsWhole:
        return SaturateToUInt32(value - min);
    default:
        return linearValueToStep(min, max, numSteps, value);
    }
}

void FormatValue(int32_t units, double value, uint32_t balanceStep, char* buffer, size_t size)
{
    switch (units) {
    case kUnitsWhole:
        std::snprintf(buffer, size, "%d", SaturateToInt32(value));
        break;
    case kUnitsOnOff:
        std::snprintf(buffer, size, "%s", value == 0.0 ? "Off" : "On");
        break;
    case kUnitsPercent:
        std::snprintf(buffer, size, "%d%%", SaturateToInt32(value * 100.0));
        break;
    case kUnitsSeconds:
        std::snprintf(buffer, size, "%.2f s", value);
        break;
    case kUnitsMilliseconds:
        std::snprintf(buffer, size, "%.1f ms", value);
        break;
    case kUnitsHertz:
        // Values above 1000 switch to kHz, so 1500 shows "1.50 kHz".
        if (value > 1000.0)
            std::snprintf(buffer, size, "%.2f kHz", value / 1000.0);
        else
            std::snprintf(buffer, size, "%.2f Hz", value);
        break;
    case kUnitsDecibels:
    case kUnitsFaderDB:
        if (value <= kSilenceDB)
            std::snprintf(buffer, size, "-oo dB");
        else
            std::snprintf(buffer, size, "%.2f dB", value);
        break;
    case kUnitsBalance: {
        // The text comes from balanceStep, not from value: step 50 shows "C", 40 shows "L 10" and
        // 73 shows "R 23".
        int64_t const s = static_cast<int64_t>(balanceStep) - 50;
        if (s == 0)
            std::snprintf(buffer, size, "C");
        else if (s < 0)
            std::snprintf(buffer, size, "L %lld", static_cast<long long>(-s));
        else
            std::snprintf(buffer, size, "R %lld", static_cast<long long>(s));
        break;
    }
    default:
        std::snprintf(buffer, size, "%.2f", value);
        break;
    }
}

// Keeps only the text after the last ':' and then turns each '|' into ':', so "a:b|c" shows as
// "b:c". Null reads as empty text. The pointer stays valid until shared changes.
char const* ToDisplayText(XString& shared, char const* text)
{
    XString shown(text ? text : "");
    int const colon = shown.LastIndexOfChar(':');
    if (colon >= 0)
        shown = shown.SubString(colon + 1);
    shown.ReplaceChar('|', ':');
    shared = shown;
    return shared.CStr();
}

} // namespace ParamCurves
