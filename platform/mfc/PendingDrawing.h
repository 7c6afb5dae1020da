#pragma once
// Drawing at once what waits to be drawn in the program's windows. Kept apart from the
// window layer's headers: it needs the X headers, whose names clash with that layer's.

// Draws whatever waits to be drawn in every window now, and sends it to the X server.
void AfxDrawPendingNow();
