/*
 * Reads the simulated driver's configuration and state texts into a SimDriverSetup and writes the
 * state back out. Both readers split the text with the shared config-line reader, reject any
 * section but "[card]", and pass each value to small parsers for numbers, versions, booleans, sync
 * words, stream states and buffer triples. ParseConfig fills *this directly, opening a card per
 * section, and checks the current rate and the serials only after the last line. ApplyState works
 * on a copy that it assigns only once every line has read, gathering card sections whole so that a
 * serial may follow its values. FormatState writes the same keys ApplyState reads: driver-wide
 * values, the present cards, then the absent kept cards.
 */
#include "SimDriverSetup.h"

#include "platform/common/ConfigText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

using Line = ConfigLine;

bool ParseNumber(const std::string& text, uint32_t& value)
{
    return ParseConfigNumber(text, value);
}

// Only "[card]" starts a section in these files.
bool SplitLines(const std::string& text, std::vector<Line>& lines, std::string& error)
{
    if (!SplitConfigLines(text, lines, error))
        return false;
    // Any other bracketed name, such as "[Card]" or "[global]", fails here with the line's
    // position instead of being read as a card.
    for (const Line& line : lines) {
        if (!line.section.empty() && line.section != "card") {
            error = ConfigLineError(line, "expected \"key = value\"");
            return false;
        }
    }
    return true;
}

// Words are split on runs of spaces and tabs, and every word must read as a number or the whole
// list fails. A blank text gives an empty list and true, so callers that need values check the
// count. Example: "44100  48000" gives {44100, 48000}.
bool ParseNumbers(const std::string& text, std::vector<uint32_t>& values)
{
    values.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t first = text.find_first_not_of(" \t", pos);
        if (first == std::string::npos)
            break;
        const size_t last = text.find_first_of(" \t", first);
        uint32_t v = 0;
        if (!ParseNumber(text.substr(first, last - first), v))
            return false;
        values.push_back(v);
        // After the last word, last is npos: the substr above still takes the rest of the text,
        // and pos jumps to the end to stop the loop.
        pos = last == std::string::npos ? text.size() : last;
    }
    return true;
}

// Splits at the first dot, and both parts must read and fit in a byte, so "2.12" gives 2 and 12
// while "2" and "2.300" fail.
bool ParseVersion(const std::string& text, BYTE& major, BYTE& minor)
{
    const size_t dot = text.find('.');
    uint32_t a = 0, b = 0;
    if (dot == std::string::npos || !ParseNumber(text.substr(0, dot), a) ||
        !ParseNumber(text.substr(dot + 1), b) || a > 255 || b > 255)
        return false;
    major = static_cast<BYTE>(a);
    minor = static_cast<BYTE>(b);
    return true;
}

bool ParseBool(const std::string& text, bool& value)
{
    // Matching is exact, so "Yes" or "TRUE" fail.
    if (text == "yes" || text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "no" || text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

// Each word's index is its SimSyncEntry value, so ParseSync returns the position and FormatState
// writes the word back by entry.
const char* const kSyncWords[kSimSyncEntryCount] = {"firewire", "external", "internal", "syt"};

bool ParseSync(const std::string& text, uint32_t& entry)
{
    for (uint32_t i = 0; i < kSimSyncEntryCount; ++i) {
        if (text == kSyncWords[i]) {
            entry = i;
            return true;
        }
    }
    return false;
}

bool ParseStream(const std::string& text, SimStream& stream)
{
    if (text == "running") stream = SimStream::Running;
    else if (text == "stopped") stream = SimStream::Stopped;
    else if (text == "unlocked") stream = SimStream::Unlocked;
    else return false;
    return true;
}

// Needs exactly three numbers: depth, minimum and step. "10000 1000 500" passes, while "10000 1000
// 300" fails because 10000 is not a multiple of 300. The buffer is overwritten even when the rule
// then fails.
bool ParseBufferTriple(const std::string& text, SimBuffer& buffer)
{
    std::vector<uint32_t> v;
    if (!ParseNumbers(text, v) || v.size() != 3)
        return false;
    buffer = SimBuffer{v[0], v[1], v[2]};
    return SimDriverSetup::ValidBuffer(buffer);
}

// A card's keys, shared by the configuration and (for name and sync) the state.
bool ParseCardKey(const Line& line, SimCardSetup& card)
{
    const std::string& v = line.value;
    // Name and serial take any text here; their lengths are checked by the callers.
    if (line.key == "name")
        card.name = v;
    else if (line.key == "serial")
        card.serial = v;
    else if (line.key == "firmware")
        return ParseNumber(v, card.firmware);
    else if (line.key == "inputs")
        return ParseNumber(v, card.inputPairs) && card.inputPairs <= kSimMaxPairs;
    else if (line.key == "outputs")
        return ParseNumber(v, card.outputPairs) && card.outputPairs <= kSimMaxPairs;
    else if (line.key == "midi")
        return ParseBool(v, card.midi);
    else if (line.key == "sync")
        return ParseSync(v, card.syncEntry);
    else
        return false;
    return true;
}


// Ends the reading of one line: false, with the problem in error, for an unknown key or a
// value that did not read.
bool LineAccepted(const Line& line, bool known, bool ok, std::string& error)
{
    if (!known)
        error = ConfigLineError(line, "unknown key \"" + line.key + "\"");
    else if (!ok)
        error = ConfigLineError(line, "bad value for \"" + line.key + "\"");
    // An unknown key is reported before a bad value, so only one problem is named per line.
    return known && ok;
}

}  // namespace

const char* SimSyncEntryName(uint32_t entry)
{
    static const char* const kNames[kSimSyncEntryCount] = {
        "External - Firewire", "External - Word Clock", "Internal", "SYT"};
    // An entry of 4 or more gets the empty text instead of a read past the table.
    return entry < kSimSyncEntryCount ? kNames[entry] : "";
}

uint32_t SimSyncEntryType(uint32_t entry)
{
    static const uint32_t kTypes[kSimSyncEntryCount] = {2, 4, 1, 3};
    // Same order as the names. kSimSyncSyt (3) gives 3, kSimSyncInternal (2) gives 1, and anything
    // out of range gives 0.
    return entry < kSimSyncEntryCount ? kTypes[entry] : 0;
}

bool SimDriverSetup::ValidBuffer(const SimBuffer& b)
{
    // The step is checked first so that the modulo never divides by zero. {10000, 1000, 500} holds
    // because 1000 <= 10000 <= 40000 and 10000 % 500 is 0.
    return b.step >= 1 && b.minimum >= 1 && b.minimum <= b.depth && b.depth <= kSimMaxBufferDepth &&
           b.depth % b.step == 0;
}

SimDriverSetup SimDriverSetup::Default()
{
    SimDriverSetup s;
    s.rates = {44100, 48000, 88200, 96000};
    s.rate = 48000;
    s.asio = SimBuffer{10000, 1000, 500};
    s.wdm = SimBuffer{20000, 2000, 1000};

    SimCardSetup studio;
    studio.name = "ORV Card - Studio";
    studio.serial = "905A00014711";
    studio.firmware = 0x0020C103;  // 2.12 alpha 3
    studio.inputPairs = 4;
    studio.outputPairs = 4;
    studio.midi = true;
    studio.syncEntry = kSimSyncInternal;

    SimCardSetup stage;
    stage.name = "ORV Card - Stage";
    stage.serial = "905B00023098";
    stage.firmware = 0x00205000;  // 2.05 release
    stage.inputPairs = 2;
    stage.outputPairs = 1;
    stage.midi = false;
    stage.syncEntry = kSimSyncFirewire;

    s.cards = {studio, stage};
    return s;
}

bool SimDriverSetup::ParseConfig(const std::string& text, std::string& error)
{
    std::vector<Line> lines;
    if (!SplitLines(text, lines, error))
        return false;
    SimCardSetup* card = nullptr;
    for (const Line& line : lines) {
        // A "[card]" line opens a card named "ORV Card" until its name key arrives. Driver-wide
        // keys are read only while card is null, so after the first section every line is a card
        // key.
        if (!line.section.empty()) {
            // The 65th "[card]" line fails before anything is added.
            if (cards.size() >= kSimMaxCards) {
                error = ConfigLineError(line, "more than 64 cards");
                return false;
            }
            cards.emplace_back();
            // The pointer into cards is taken again after each emplace_back, so a reallocation
            // never leaves it pointing at freed storage.
            card = &cards.back();
            card->name = "ORV Card";
            continue;
        }
        bool ok = true;
        bool known = true;
        const std::string& v = line.value;
        if (card) {
            ok = ParseCardKey(line, *card);
        } else if (line.key == "version") {
            ok = ParseVersion(v, versionMajor, versionMinor);
        } else if (line.key == "rates") {
            // One to eight rates, none of them zero; duplicates are not rejected.
            ok = ParseNumbers(v, rates) && !rates.empty() && rates.size() <= kSimMaxRates &&
                 std::find(rates.begin(), rates.end(), 0u) == rates.end();
        } else if (line.key == "rate") {
            ok = ParseNumber(v, rate);
        } else if (line.key == "asio") {
            ok = ParseBufferTriple(v, asio);
        } else if (line.key == "wdm") {
            ok = ParseBufferTriple(v, wdm);
        } else if (line.key == "stream") {
            ok = ParseStream(v, stream);
        } else if (line.key == "dropouts") {
            ok = ParseNumber(v, dropouts);
        } else if (line.key == "syncparam") {
            ok = ParseNumber(v, syncParam);
        } else {
            known = false;
        }
        if (!LineAccepted(line, known, ok, error))
            return false;
    }
    // Checked after all lines so that "rate" may come before "rates" in the file.
    if (std::find(rates.begin(), rates.end(), rate) == rates.end()) {
        error = "the current rate is not one of the rates";
        return false;
    }
    // A repeated serial fails the set's insert, so the second card with it is the one named in the
    // error.
    std::set<std::string> serials;
    for (const SimCardSetup& c : cards) {
        if (c.serial.empty() || c.serial.size() > kSimMaxSerialLength ||
            c.name.size() > kSimMaxNameLength || !serials.insert(c.serial).second) {
            error = "card \"" + c.name + "\": needs a unique serial of 1 to 63 bytes and a name "
                    "of at most 39";
            return false;
        }
    }
    return true;
}

bool SimDriverSetup::ApplyState(const std::string& text, std::string& error)
{
    std::vector<Line> lines;
    if (!SplitLines(text, lines, error))
        return false;
    SimDriverSetup next = *this;

    // Card sections are gathered whole first: the serial may come after the values.
    std::vector<std::vector<const Line*>> sections;
    for (const Line& line : lines) {
        if (!line.section.empty()) {
            sections.emplace_back();
            continue;
        }
        // Once a section has opened, every later line belongs to the latest section, including a
        // driver-wide key, which then fails as a card value.
        if (!sections.empty()) {
            sections.back().push_back(&line);
            continue;
        }
        // A value that the configuration no longer allows (another rate list, another
        // minimum) is dropped quietly: the state was right for the set-up it was kept for.
        bool ok = true;
        bool known = true;
        const std::string& v = line.value;
        uint32_t number = 0;
        if (line.key == "rate") {
            ok = ParseNumber(v, number);
            // A rate that reads but is not in the configured list is ignored. For example, a
            // stored 44100 against rates 48000 96000 keeps the configured rate.
            if (ok && std::find(next.rates.begin(), next.rates.end(), number) != next.rates.end())
                next.rate = number;
        } else if (line.key == "asio" || line.key == "wdm") {
            SimBuffer& buffer = line.key == "asio" ? next.asio : next.wdm;
            SimBuffer wanted = buffer;
            // Only the depth is stored, and the minimum and step come from the configuration. A
            // stored 15500 with step 1000 fails ValidBuffer, so the configured depth stays.
            ok = ParseNumber(v, wanted.depth);
            if (ok && ValidBuffer(wanted))
                buffer = wanted;
        } else if (line.key == "syncparam") {
            ok = ParseNumber(v, next.syncParam);
        } else if (line.key == "master") {
            // Taken as written; it is not checked against the cards' serials.
            next.masterSerial = v;
        } else {
            known = false;
        }
        if (!LineAccepted(line, known, ok, error))
            return false;
    }
    // Kept cards are rebuilt from this text alone; entries from an earlier state do not survive.
    next.kept.clear();
    std::unordered_map<std::string, size_t> keptAt;  // serial -> entry of next.kept
    for (const auto& section : sections) {
        SimCardSetup values;
        for (const Line* line : section) {
            const bool known = line->key == "serial" || line->key == "name" || line->key == "sync" ||
                               line->key == "firmware";
            // Card sections allow only these four keys. A bad one, or a name over 39 bytes, fails
            // the whole state, unlike driver-wide values, which are dropped quietly.
            if (!known || !ParseCardKey(*line, values) || values.name.size() > kSimMaxNameLength) {
                error = ConfigLineError(*line, "bad card value \"" + line->key + "\"");
                return false;
            }
        }
        // Remembered whether or not the card is in this set-up: it may come back.
        if (!values.serial.empty() && values.serial.size() <= kSimMaxSerialLength) {
            // emplace keeps the first index for a repeated serial. A later section then overwrites
            // only the fields it names, so one with just "sync = syt" keeps the earlier name.
            const auto found = keptAt.emplace(values.serial, next.kept.size());
            if (found.second) {
                next.kept.emplace_back();
                next.kept.back().serial = values.serial;
            }
            SimKeptCard& kept = next.kept[found.first->second];
            for (const Line* line : section) {
                if (line->key == "name") {
                    kept.hasName = true;
                    kept.name = values.name;
                } else if (line->key == "sync") {
                    kept.hasSync = true;
                    kept.syncEntry = values.syncEntry;
                } else if (line->key == "firmware") {
                    kept.hasFirmware = true;
                    kept.firmware = values.firmware;
                }
            }
        }
        // values starts fresh for each section and only the keys present are copied, so a card
        // keeps its configured firmware when the section has no firmware line.
        for (SimCardSetup& card : next.cards) {
            if (card.serial != values.serial)
                continue;
            for (const Line* line : section) {
                if (line->key == "name")
                    card.name = values.name;
                else if (line->key == "sync")
                    card.syncEntry = values.syncEntry;
                else if (line->key == "firmware")
                    card.firmware = values.firmware;
            }
        }
    }
    *this = next;
    return true;
}

namespace {

// The longest card entry FormatState writes: every byte of the serial and the name escaped.
constexpr size_t kLongestStateCard = sizeof "[card]\n" - 1 + sizeof "serial = \n" - 1 + 4 * kSimMaxSerialLength +
                                     sizeof "name = \n" - 1 + 4 * kSimMaxNameLength + sizeof "sync = external\n" - 1 +
                                     sizeof "firmware = 0x00000000\n" - 1;
// The state the driver writes is one its reader takes: the driver-wide lines before the
// cards are far shorter than 4 KiB.
static_assert(kSimMaxKeptCards * kLongestStateCard + 4096 <= kSimMaxStateBytes,
              "the state's bound holds every card it keeps");

}  // namespace

std::string SimDriverSetup::FormatState() const
{
    std::string out = "# State of the simulated card driver; rewritten whenever a setting changes.\n";
    out += "rate = " + std::to_string(rate) + "\n";
    out += "asio = " + std::to_string(asio.depth) + "\n";
    out += "wdm = " + std::to_string(wdm.depth) + "\n";
    out += "syncparam = " + std::to_string(syncParam) + "\n";
    if (!masterSerial.empty())
        out += "master = " + EscapeConfigValue(masterSerial) + "\n";
    auto putCard = [&out](const std::string& serial, const std::string* name, const uint32_t* sync,
                          const uint32_t* firmwareWord) {
        out += "[card]\n";
        out += "serial = " + EscapeConfigValue(serial) + "\n";
        if (name)
            out += "name = " + EscapeConfigValue(*name) + "\n";
        if (sync)
            out += std::string("sync = ") + kSyncWords[*sync < kSimSyncEntryCount ? *sync : kSimSyncInternal] + "\n";
        if (firmwareWord) {
            char firmware[32];
            // Always eight hex digits, e.g. 0x0020C103, matching the "firmware = 0x00000000"
            // length counted in kLongestStateCard.
            std::snprintf(firmware, sizeof firmware, "firmware = 0x%08X\n", *firmwareWord);
            out += firmware;
        }
    };
    // Plugged cards were written above with their current values, so their kept entries are
    // skipped to avoid a second section per serial.
    std::unordered_set<std::string> present;
    for (const SimCardSetup& card : cards) {
        present.insert(card.serial);
        putCard(card.serial, &card.name, &card.syncEntry, &card.firmware);
    }
    // Absent cards as they were read: nothing of theirs is made up or dropped.
    for (const SimKeptCard& card : kept)
        if (present.count(card.serial) == 0)
            putCard(card.serial, card.hasName ? &card.name : nullptr, card.hasSync ? &card.syncEntry : nullptr,
                    card.hasFirmware ? &card.firmware : nullptr);
    return out;
}
