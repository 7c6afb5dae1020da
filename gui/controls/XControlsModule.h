#pragma once
// The controls' start-up: joins them to the view system, which never includes this layer.
// It gives the view factory's rows their create procedures ("checkbox", "button",
// "switch", "text", "closebox", "toggleSwitch", "slider", "faderbar", "meterstick",
// "pot"), the GUI application's idle work its automation refresh, the style its painting
// of buttons, boxes, sliders and pots, and windows that draw their own frame their close,
// maximise and minimise buttons. A program calls it
// once, before the GUI module starts (its application's constructor is the place).

// Fills the factory rows and the hooks; calling it again changes nothing.
void VelControls_Register();

// Forgets the fonts the controls look up once for all (button, check box, label), so the
// next control looks them up again: for after the font cache was emptied (tests).
void ResetControlFonts();
