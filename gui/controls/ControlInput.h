#pragma once
// What the dragged controls (sliders, fader bars, meters, pots) share of their input and
// their repaints.

#include "foundation/XValueTypes.h"
#include "gui/views/XKeys.h"

class XParam;
class XQView;

// Arrow keys step the parameter by factor, page keys by ten times that; a factor below
// one is raised to one, so every press moves at least one step. False for other keys.
bool StepParamForKey(XParam& param, XKey key, float factor);
// Clears the top-level view's swipe child when it is this control.
void EndSwipeOf(XQView& control);
// The smallest rectangle holding both.
XRect UnionOf(XRect const& a, XRect const& b);
// Edges included.
bool ContainsInclusive(XRect const& r, XPoint const& p);
