#pragma once
// The GUI module (VelGui): its start-up fills the view factory with every view type of the
// system and prepares the template lexicon and the on-screen text entry; its end releases
// the resources. The GUI application runs both, after the core module's start and before
// its end.

#include "foundation/XValueTypes.h"

// Registers the factory rows that have a create procedure (in their order), the panel and
// panner types, the template lexicon, then the text entry's start-up, whose result it
// returns.
bool VelGui_Init();
// Releases every resource the resource manager holds, and the parameters templates made.
void VelGui_Exit();

// Centres r over another rectangle, keeping its size; a rectangle larger than the other
// comes out left- or top-aligned at 0 rather than reaching into negative coordinates.
void CenterRectOverRect(XRect& r, XRect const& over);
