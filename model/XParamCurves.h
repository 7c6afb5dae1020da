#pragma once
// The step curves and text forms of numeric parameters. Sliders, faders and knobs move
// through a parameter's steps; these functions map a step to its value and back along the
// curve the units code picks (linear, whole numbers, on/off, the cubic amplitude curve of
// decibel levels, the fader curve) and write a value as the text its units call for.
//
// The arithmetic is single precision where stored settings and control positions depend
// on it, so a value and its step land on the same numbers on every build.

#include <cstddef>
#include <cstdint>

#include "model/XParamInfo.h"

class XString;

// 0 gives -96; otherwise 20 × log10 of the amplitude.
float PAmpToDB(float amplitude);
// At or below -96 gives 0; otherwise 10 to the power decibels / 20.
float PDBToAmp(float decibels);
// A ready-made string procedure: "Off" for 0.0, "On" for anything else.
char const* OnOffSwitchProc(XParam* param, double value, XParamUserWord data);

namespace ParamCurves {

constexpr double kSilenceDB = -96.0;
constexpr size_t kTextSize = 64; // the shared text buffer of numeric parameters

// max - min + 1 steps, cut into 0..4294967295.
uint32_t StepCountOfRange(double min, double max);
// Units 14 on a range from silence (or below) to 0 dB moves along the cubic curve.
bool IsCubicDecibels(int32_t units, double min, double max);

double StepToValue(int32_t units, double min, double max, uint32_t numSteps, uint32_t step);
uint32_t ValueToStep(int32_t units, double min, double max, uint32_t numSteps, double value);

// The units' text form of a value into buffer (cut to size - 1 characters). Units 19
// shows the step of the value, which the caller works out (its step curve may be its own).
void FormatValue(int32_t units, double value, uint32_t balanceStep, char* buffer, size_t size);

// A shown text: everything up to the last colon dropped, then each '|' made a ':'.
// Kept in shared; the result points into it.
char const* ToDisplayText(XString& shared, char const* text);

} // namespace ParamCurves
