#pragma once
// The state of the keyboard's modifiers and of the mouse, asked outside any event (a drag
// loop, a timer, a key that must know whether Alt is held). The toolkit answers these in
// real time; tests and headless runs, where there is no display to ask, put their own
// answers in through the seams below.

#include <functional>

#include "foundation/XValueTypes.h"

namespace juce { class ModifierKeys; }

// Alt (option) held; control or command held (the command key counts as control); shift.
bool HasAltAsync();
bool HasControlAsync();
bool HasShiftAsync();
// 1 while a mouse button is held, else 0.
unsigned int GetMouseButtonsAsync();
// The mouse position in global screen coordinates.
XPoint GetMousePosAsync();

// Connects the queries above to the toolkit; part of the GUI application's start-up.
void InitMACInputSystem();

// Seams: a replacement for the toolkit's real-time modifiers and mouse position; an empty
// function puts the toolkit back. Without a display the toolkit's answers are the
// modifiers of the last event and the origin.
void SetModifierQuery(std::function<juce::ModifierKeys()> query);
void SetMousePositionQuery(std::function<XPoint()> query);
