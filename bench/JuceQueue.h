#pragma once
// One pass of the JUCE message queue from the calling thread, for benchmarks that compare
// our loopers with the queue of juce_events.

namespace juce {
// Defined by juce_events on Linux but absent from its public headers.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce
