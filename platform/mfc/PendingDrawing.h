#pragma once
// Drawing at once what waits to be drawn in the program's windows, and reading at once
// the events the toolkit's X connection has already taken in. Kept apart from the window
// layer's headers: it needs the X headers, whose names clash with that layer's.

// Draws whatever waits to be drawn in every window now, and sends it to the X server.
void AfxDrawPendingNow();

// Has the toolkit handle, at the next turn of the loop, the X events that a question on
// its connection took in since it last read it. Call after making the toolkit talk to the
// X server outside its own handling of X events.
void AfxDispatchQueuedEventsSoon();
