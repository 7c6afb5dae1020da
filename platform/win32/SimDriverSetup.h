#pragma once
// What the simulated card driver starts with: the driver-wide values and the cards that
// are plugged in. It comes from a built-in default, from the text file named by the
// environment variable TVL_SIM_CONFIG, and from the state file in which the driver keeps
// what the panel set (names, rate, synchronisation, buffer depths) across runs.
//
// Both files are lines of "key = value"; blank lines and lines starting with '#' are
// skipped; "[card]" starts the description of one more card (driver-wide keys come
// before the first one; a file without "[card]" starts with no card). Values may carry the
// escapes "\\" and "\xHH" (any byte); numbers are decimal, or hexadecimal after "0x".
// Keys left out keep the default's values (but none of the default's cards). A buffer's
// depth lies between its minimum (at least 1) and 40000 and is a multiple of its step.
// Configuration keys:
//
//   version   = 2.12                      driver interface version, major.minor
//   rates     = 44100 48000 88200 96000   supported sample rates in Hz (1 to 8 of them)
//   rate      = 48000                     current sample rate, one of the rates
//   asio      = 10000 1000 500            ASIO buffer depth, minimum and step, microseconds
//   wdm       = 20000 2000 1000           WDM buffer depth, minimum and step, microseconds
//   stream    = running                   running, stopped or unlocked
//   dropouts  = 0                         ASIO drop-out count
//   syncparam = 0                         the synchronisation parameter word
//   [card]
//   name      = ORV Card - Studio         at most 39 bytes
//   serial    = 905A00014711              required, unique, at most 63 bytes; keys the state
//   firmware  = 0x0020C103                firmware version word
//   inputs    = 4                         stereo input pairs (Input1_2 ... ), 0 to 16
//   outputs   = 4                         stereo output pairs (Output1_2 ... ), 0 to 16
//   midi      = yes                       one MIDI port channel each way
//   sync      = internal                  internal, external (word clock), firewire or syt
//
// The state file uses rate, asio and wdm (depth only), syncparam, and per card serial,
// name, sync and firmware (the version a firmware download left on the card; files
// written before it was kept have none, and the card then keeps its configured one);
// "master" names the serial of the synchronisation master. It remembers every card it
// was given, plugged in or not, as a real driver keeps a card's settings: a card that is
// absent keeps its entry, written back as it was read, and gets its name and sync again
// when it comes back. A section without a serial of 1 to 63 bytes belongs to no card.

#include "WinTypes.h"

#include <string>
#include <vector>

enum class SimStream { Running, Stopped, Unlocked };

// Synchronisation entries every simulated card offers, in this order.
enum SimSyncEntry : uint32_t {
    kSimSyncFirewire = 0,  // follows the bus (type 2, "External - Firewire")
    kSimSyncWordClock = 1, // type 4, "External - Word Clock"
    kSimSyncInternal = 2,  // type 1, "Internal"
    kSimSyncSyt = 3,       // type 3, "SYT"
    kSimSyncEntryCount = 4
};

struct SimBuffer {
    uint32_t depth = 0;    // microseconds
    uint32_t minimum = 0;
    uint32_t step = 1;
};

struct SimCardSetup {
    std::string name;
    std::string serial;
    uint32_t firmware = 0;
    uint32_t inputPairs = 0;
    uint32_t outputPairs = 0;
    bool midi = false;
    uint32_t syncEntry = kSimSyncInternal;
};

// A card as the state file remembers it: the values its section gave (a file written
// before firmware was kept gives none, a hand-edited one may leave out any).
struct SimKeptCard {
    std::string serial;
    bool hasName = false;
    bool hasSync = false;
    bool hasFirmware = false;
    std::string name;
    uint32_t syncEntry = kSimSyncInternal;
    uint32_t firmware = 0;
};

struct SimDriverSetup {
    BYTE versionMajor = 2;
    BYTE versionMinor = 12;
    std::vector<uint32_t> rates;
    uint32_t rate = 0;
    SimBuffer asio;
    SimBuffer wdm;
    SimStream stream = SimStream::Running;
    uint32_t dropouts = 0;
    uint32_t syncParam = 0;
    std::string masterSerial;
    std::vector<SimCardSetup> cards;
    // Every card the state file remembered, in its order, one entry per serial; the state
    // writes those that are not among cards after them, unchanged.
    std::vector<SimKeptCard> kept;

    // Two cards that differ in name, serial number, firmware and channel mode.
    static SimDriverSetup Default();

    // Reads a configuration text over *this (which should start as the default with no
    // cards). Returns false with "line N: problem" in error; *this is then unspecified.
    bool ParseConfig(const std::string& text, std::string& error);

    // Applies a state text: driver-wide values, and card values (name, sync, firmware)
    // matched by serial number; every card section becomes kept (a serial given twice
    // keeps its first place and takes the later values).
    // Returns false with the problem in error and leaves *this unchanged.
    bool ApplyState(const std::string& text, std::string& error);
    // The state: driver-wide values, every card, then each kept card that is not one of
    // them. Linear in the number of cards.
    std::string FormatState() const;

    // The one card-independent rule both file readers and the driver share.
    static bool ValidBuffer(const SimBuffer& buffer);
};

// Limits of the simulated hardware.
constexpr uint32_t kSimMaxBufferDepth = 40000;   // microseconds
constexpr size_t kSimMaxNameLength = 39;
constexpr size_t kSimMaxSerialLength = 63;
constexpr uint32_t kSimMaxPairs = 16;
constexpr size_t kSimMaxRates = 8;
constexpr size_t kSimMaxCards = 64;
// The cards the state file remembers at most, plugged in or not; the state file's bound
// holds that many at their longest.
constexpr size_t kSimMaxKeptCards = 16384;
constexpr size_t kSimMaxStateBytes = 8u << 20;

// Text of a synchronisation entry and its type code in the driver's records.
const char* SimSyncEntryName(uint32_t entry);
uint32_t SimSyncEntryType(uint32_t entry);
