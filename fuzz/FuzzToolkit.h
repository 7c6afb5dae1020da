#pragma once
// For the fuzz programs that build views: the toolkit's GUI side, started on first use and
// shut down when the program exits, so that the caches of fonts, pictures and cursors are
// let go while the toolkit still runs and its leak check at exit finds nothing left.

namespace fuzz {

// Called at the start of every input.
void StartToolkit();

} // namespace fuzz
