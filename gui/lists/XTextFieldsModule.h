#pragma once
// The text fields' start-up: gives the view factory's rows "edittext", "spinner",
// "timeedit" and "mastertimeedit" their create procedures. A program calls it once, before
// the GUI module starts, beside the controls' own registration.

// Fills the factory rows; calling it again changes nothing.
void VelTextFields_Register();
