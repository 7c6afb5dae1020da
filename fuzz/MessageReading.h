#pragma once
// Reading every value of a message through the finders, and the flattened-form round trip,
// shared by the message and the "prefs.mac" programs.

#include "runtime/XMessage.h"

#include <vector>

namespace fuzz {

// Every element of every array (the first few of each), nested messages included, read
// through the finders. Bytes read from outside never make an address, so every pointer
// found must be null.
void ReadEveryValue(XMessage const& message);

// The stored form of the message; it must flatten.
std::vector<unsigned char> Flattened(XMessage const& message);

// Reading reverses the order of the arrays, so the bytes of a message read and flattened
// twice must be those of the first flattening.
void CheckStoredRoundTrip(XMessage const& message);

// Messages with arrays of every type, as the program's own writers make them.
std::vector<XMessage> SampleMessages();

} // namespace fuzz
