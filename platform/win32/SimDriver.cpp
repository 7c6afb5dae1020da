/*
 * Simulates a device driver reached through a device file. OpenFile hands out SimDriverFile
 * objects whose Control calls land in SimDriver::Control. There each request's code and buffer
 * sizes are checked against kShapes, Dispatch answers it under the one driver mutex, and session
 * events, the state save and the reply filter follow. State holds the cards, the driver-wide
 * values, the sessions and a generation counter. Raising the generation on a restart, or when the
 * last card goes, makes every open session answer kSimErrorGone. State starts lazily on first use
 * from an optional configuration file and a state file. Changes made through requests are written
 * back by Save through a hidden file renamed over the state.
 */
#include "SimDriver.h"

#include "DeviceNotify.h"
#include "Kernel32.h"
#include "Kernel32Objects.h"
#include "platform/common/ConfigText.h"
#include "platform/common/DamagedFile.h"
#include "platform/common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using orv_kernel::DeviceFileObject;
using orv_kernel::EventObject;

namespace {

// ---- The wire format, as the driver sees it ------------------------------------------
constexpr DWORD kDeviceType = 0x8088;
// For example, Code(0xA01) is 0x80880000 | (0xA01 << 2) = 0x80880000 | 0x2804 = 0x80882804.
constexpr DWORD Code(DWORD function) { return (kDeviceType << 16) | (function << 2); }

enum : DWORD {
    kGetVersion = Code(0xA01),
    kSetEvent = Code(0xA08),
    kGetEvent = Code(0xA0A),
    kGetDeviceIds = Code(0xA18),
    kGetChannelIds = Code(0xA19),
    kSetSync = Code(0xA21),
    kGetSyncParam = Code(0xA22),
    kSetSyncParam = Code(0xA23),
    kGetRates = Code(0xA30),
    kSetRate = Code(0xA31),
    kGetConfig = Code(0xA40),
    kSetConfig = Code(0xA41),
    kGetDevice = Code(0xA48),
    kSetDevice = Code(0xA49),
    kGetChannel = Code(0xA60),
    kEndChange = Code(0xA80),
    kBeginChange = Code(0xA81),
    kGetAsioBuffer = Code(0xAA2),
    kSetAsioBuffer = Code(0xAA3),
    kGetWdmBuffer = Code(0xAA4),
    kSetWdmBuffer = Code(0xAA5),
    kGetStatus = Code(0xAB1),
    kGetCounters = Code(0xAB2),
};

// inSize must match a request's input exactly. outSize is the least output room the caller must
// give, and also the exact size of the reply Dispatch fills.
struct RequestShape {
    DWORD code;
    DWORD inSize;
    DWORD outSize;
};

// Dispatch writes only inside a reply sized from this table. For example, kGetDeviceIds needs 260
// bytes, a 4-byte count plus 64 ids of 4 bytes, and kGetChannelIds needs 2056 bytes, two halves of
// 1028.
constexpr RequestShape kShapes[] = {
    {kGetVersion, 0, 12},     {kSetEvent, 4, 0},        {kGetEvent, 0, 12},
    {kGetDeviceIds, 0, 260},  {kGetChannelIds, 0, 2056}, {kSetSync, 12, 0},
    {kGetSyncParam, 0, 8},    {kSetSyncParam, 8, 0},    {kGetRates, 0, 44},
    {kSetRate, 8, 0},         {kGetConfig, 4, 824},     {kSetConfig, 12, 0},
    {kGetDevice, 4, 432},     {kSetDevice, 432, 0},     {kGetChannel, 4, 92},
    {kEndChange, 0, 0},       {kBeginChange, 0, 0},     {kGetAsioBuffer, 0, 16},
    {kSetAsioBuffer, 16, 0},  {kGetWdmBuffer, 0, 16},   {kSetWdmBuffer, 16, 0},
    {kGetStatus, 0, 3464},    {kGetCounters, 0, 60},
};

// A linear search; nullptr marks a code that Control answers with kSimErrorUnknownRequest.
const RequestShape* ShapeOf(DWORD code)
{
    for (const RequestShape& shape : kShapes)
        if (shape.code == code)
            return &shape;
    return nullptr;
}

constexpr size_t kMaxDeviceIds = 64;
constexpr size_t kMaxChannelIds = 256;
// Each half is a 4-byte count followed by up to kMaxChannelIds ids: 4 + 256 * 4 = 1028.
constexpr size_t kChannelListHalf = 1028;
constexpr size_t kSyncEntrySize = 48;
constexpr size_t kNameRoom = 40;
constexpr size_t kSerialOffset = 48;
constexpr size_t kDeviceRecordSize = 432;
constexpr size_t kSecondStreamBlock = 2116;

// Reads little-endian byte by byte, so neither host byte order nor alignment matters.
uint32_t Get32(const void* bytes, size_t offset)
{
    const BYTE* p = static_cast<const BYTE*>(bytes) + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// There is no bounds check here, so callers keep offset + 4 within the reply's size.
void Put32(std::vector<BYTE>& b, size_t offset, uint32_t v)
{
    b[offset] = BYTE(v);
    b[offset + 1] = BYTE(v >> 8);
    b[offset + 2] = BYTE(v >> 16);
    b[offset + 3] = BYTE(v >> 24);
}

// Zero-terminated text in a field of `room` bytes; longer text is cut to fit.
void PutText(std::vector<BYTE>& b, size_t offset, size_t room, const std::string& text)
{
    // Room must be at least 1. For example, with room 40 and 50 characters of text, 39 bytes are
    // copied and the terminator goes at offset + 39.
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(b.data() + offset, text.data(), n);
    b[offset + n] = 0;
}

// Stops at the first zero byte or after room bytes, whichever comes first.
std::string GetText(const void* bytes, size_t offset, size_t room)
{
    const char* p = static_cast<const char*>(bytes) + offset;
    size_t n = 0;
    while (n < room && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

// ---- The driver's own model ------------------------------------------------------------
struct Channel {
    uint32_t id;
    std::string name;
};

struct Card {
    uint32_t id = 0;
    SimCardSetup setup;
    std::vector<Channel> inputs;
    std::vector<Channel> outputs;
};

// `generation` is the driver generation when the file was opened. `pending` holds event types not
// yet fetched with kGetEvent.
struct Session {
    uint64_t generation = 0;
    std::shared_ptr<EventObject> event;
    std::deque<uint32_t> pending;
};

// What a request did besides its answer; carried out after the driver's lock is released.
struct Effects {
    std::vector<std::shared_ptr<EventObject>> signal;
    bool save = false;
};

// One object per opened file. Destroying it closes its session, which takes the driver lock.
class SimDriverFile : public DeviceFileObject {
public:
    explicit SimDriverFile(uint64_t session) : m_session(session) {}
    ~SimDriverFile() override { SimDriver::Instance().CloseSession(m_session); }

    DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                  DWORD& returned) override
    {
        return SimDriver::Instance().Control(m_session, code, in, inSize, out, outSize, returned);
    }

private:
    const uint64_t m_session;
};

// Names and serials are cut to their maximum lengths and pair counts are clamped. A sync entry out
// of range falls back to kSimSyncInternal.
SimCardSetup CleanCard(SimCardSetup card)
{
    if (card.name.size() > kSimMaxNameLength)
        card.name.resize(kSimMaxNameLength);
    if (card.serial.size() > kSimMaxSerialLength)
        card.serial.resize(kSimMaxSerialLength);
    card.inputPairs = std::min(card.inputPairs, kSimMaxPairs);
    card.outputPairs = std::min(card.outputPairs, kSimMaxPairs);
    if (card.syncEntry >= kSimSyncEntryCount)
        card.syncEntry = kSimSyncInternal;
    return card;
}

void Report(const std::string& message)
{
    std::fprintf(stderr, "tvl_cpl: simulated driver: %s\n", message.c_str());
}

// Reads at most 1 MiB: anything larger (or endless) is not a file of ours.
bool FileExists(const std::string& path)
{
    struct stat st;
    // True whenever stat succeeds, whatever kind of entry the path names.
    return ::stat(path.c_str(), &st) == 0;
}

// Creates each prefix that ends before a '/' and then the whole path, accepting ones that already
// exist. For "/a/b", it makes "/a" and then "/a/b", and starting at 1 skips the lone root "/".
bool MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

// ---- State -------------------------------------------------------------------------------
struct SimDriver::State {
    mutable std::mutex lock;
    bool started = false;
    // Restart clears this card list because the live cards are kept in `cards`.
    SimDriverSetup values;  // driver-wide values and the cards the state kept; its card list is not used
    std::vector<Card> cards;
    std::vector<SimCardSetup> known;  // every card seen this run, with its latest values
    std::string statePath;
    // A damaged state kept aside: the first state saved in its place takes its access.
    std::string damagedAside;
    bool saveFailureReported = false;
    bool keptCutReported = false;
    // Never reset by Restart, so device ids are not reused within one process, and 0 is left free
    // to mean "no card".
    uint32_t nextDeviceId = 1;
    // The id of the sync master card, or 0 for none.
    uint32_t master = 0;
    // Each session records this when opened, and sessions holding an older value are stale.
    uint64_t generation = 1;
    uint64_t nextSession = 1;
    std::map<uint64_t, Session> sessions;
    // `activity` and `locks` are the counters kGetStatus reports and advances.
    uint32_t activity = 0;
    uint32_t locks = 0;
    // Codes of recent requests, oldest first, trimmed in Control.
    std::vector<DWORD> log;
    ReplyFilter filter;
    bool listed = true;  // the cards' interfaces can be enumerated

    void EnsureStarted();
    bool Load(const std::string& configPath, const std::string& path);
    bool Restart(const SimDriverSetup& setup, const std::string& path);
    uint32_t AddCard(const SimCardSetup& setup);
    void Remember(const SimCardSetup& setup);
    void Save();
    void QueueEvent(uint32_t type, Effects& effects);
    Card* FindCard(uint32_t id);
    const Channel* FindChannel(uint32_t id) const;
    DWORD Dispatch(Session& session, DWORD code, const BYTE* in, std::vector<BYTE>& reply,
                   const std::shared_ptr<orv_kernel::KernelObject>& named, Effects& effects);
    DWORD SetBuffer(SimBuffer& buffer, const BYTE* in, Effects& effects);
    void PutBuffer(std::vector<BYTE>& reply, const SimBuffer& buffer) const;
};

// Only the first call loads. With no user state folder the state path stays empty, and Save then
// writes nothing.
void SimDriver::State::EnsureStarted()
{
    if (started)
        return;
    const char* config = std::getenv(ConfigVariable());
    const std::string folder = OrvUserStateFolder("tvl_cpl");
    Load(config ? config : "", folder.empty() ? std::string() : folder + "/simdriver.state");
}

// Returns false when the configuration or the state could not be used, but the driver still starts
// with the values it fell back to.
bool SimDriver::State::Load(const std::string& configPath, const std::string& path)
{
    // A save killed before its rename leaves its hidden file beside the state for good:
    // each start clears those, before the state is read.
    if (const size_t removed = path.empty() ? 0 : RemoveHiddenFilesLeftBeside(path))
        Report("removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
               " left beside \"" + path + "\" by saves that were interrupted");
    SimDriverSetup setup = SimDriverSetup::Default();
    bool ok = true;
    if (!configPath.empty()) {
        std::string text, error;
        SimDriverSetup parsed = SimDriverSetup::Default();
        // A parsed configuration brings only the cards it names; the default cards are used only
        // when there is no configuration or it fails.
        parsed.cards.clear();
        if (!ReadConfigFile(configPath, text, error)) {
            Report("cannot read the configuration \"" + configPath + "\" (" + error +
                   "); using the default set-up");
            ok = false;
        } else if (!parsed.ParseConfig(text, error)) {
            Report("the configuration \"" + configPath + "\" is damaged (" + error +
                   "); using the default set-up");
            ok = false;
        } else {
            setup = parsed;
        }
    }
    return Restart(setup, path) && ok;
}

bool SimDriver::State::Restart(const SimDriverSetup& setup, const std::string& path)
{
    SimDriverSetup next = setup;
    bool ok = true;
    // Set only when a damaged state was moved aside, so a fresh state can be written in its place
    // at once.
    bool replace = false;
    damagedAside.clear();
    if (!path.empty() && FileExists(path)) {
        std::string text, error;
        if (!ReadConfigFile(path, text, error, kSimMaxStateBytes) || !next.ApplyState(text, error)) {
            // Kept aside, never overwritten: it may be all that is left of the user's names.
            std::string why;
            const std::string aside = MoveDamagedFileAside(path, &why);
            Report("the state file \"" + path + "\" is damaged (" + error + "); " +
                   (aside.empty() ? "it could not be moved aside (" + why + ") and is left as it was"
                                  : "it was kept as \"" + aside + "\"") +
                   "; starting from the configured values");
            // Anything ApplyState applied before failing is dropped.
            next = setup;
            ok = false;
            replace = !aside.empty();
            damagedAside = aside;
        }
    }
    started = true;
    listed = true;
    statePath = path;
    saveFailureReported = false;
    keptCutReported = false;
    values = next;  // its kept cards stay, for the state and for cards that come back
    values.cards.clear();
    cards.clear();
    known.clear();
    master = 0;
    // Open sessions stay in the map until their files close, but from now on they answer
    // kSimErrorGone.
    ++generation;  // sessions of the previous run are stale
    for (auto& entry : sessions)
        entry.second.pending.clear();
    activity = 0;
    locks = 0;
    // Cards past kSimMaxCards are dropped, since AddCard then returns 0.
    for (const SimCardSetup& card : next.cards)
        AddCard(card);
    // The master is found again by serial; if no plugged card has that serial, master stays 0.
    for (const Card& card : cards)
        if (card.setup.serial == next.masterSerial)
            master = card.id;
    // The state file now says what the driver runs with, as after any change.
    if (replace)
        Save();
    return ok;
}

uint32_t SimDriver::State::AddCard(const SimCardSetup& setup)
{
    // Returns 0 when the driver already holds kSimMaxCards cards.
    if (cards.size() >= kSimMaxCards)
        return 0;
    Card card;
    card.id = nextDeviceId++;
    card.setup = CleanCard(setup);
    if (card.setup.serial.empty())
        card.setup.serial = "SIM" + std::to_string(card.id);
    // A card that was here before, in this run or an earlier one, comes back with what the
    // panel set on it.
    bool seen = false;
    // Values from this run, in `known`, win over those kept in the state file, and a match here
    // skips the kept list.
    for (const SimCardSetup& old : known) {
        if (old.serial == card.setup.serial) {
            card.setup.name = old.name;
            card.setup.syncEntry = old.syncEntry;
            seen = true;
        }
    }
    for (size_t i = 0; !seen && i < values.kept.size(); ++i) {
        const SimKeptCard& old = values.kept[i];
        if (old.serial != card.setup.serial)
            continue;
        if (old.hasName)
            card.setup.name = old.name;
        if (old.hasSync)
            card.setup.syncEntry = old.syncEntry;
        seen = true;
    }
    // Channel ids are the device id shifted left by 8 with the channel in the low byte. Inputs use
    // 0x00 + pair - 1, outputs 0x80 + pair - 1, and MIDI 0x40 in and 0xC0 out. For card 3 with two
    // input pairs, the inputs are 0x300 "Input1_2" and 0x301 "Input3_4".
    const uint32_t base = card.id << 8;
    for (uint32_t p = 1; p <= card.setup.inputPairs; ++p)
        card.inputs.push_back({base | (p - 1),
                               "Input" + std::to_string(2 * p - 1) + "_" + std::to_string(2 * p)});
    for (uint32_t p = 1; p <= card.setup.outputPairs; ++p)
        card.outputs.push_back({base | 0x80u | (p - 1),
                                "Output" + std::to_string(2 * p - 1) + "_" + std::to_string(2 * p)});
    if (card.setup.midi) {
        card.inputs.push_back({base | 0x40u, "MidiPort1"});
        card.outputs.push_back({base | 0xC0u, "MidiPort1"});
    }
    cards.push_back(card);
    Remember(card.setup);
    return card.id;
}

// Keyed by serial: an existing entry is replaced and a new serial is appended.
void SimDriver::State::Remember(const SimCardSetup& setup)
{
    for (SimCardSetup& old : known) {
        if (old.serial == setup.serial) {
            old = setup;
            return;
        }
    }
    known.push_back(setup);
}

void SimDriver::State::Save()
{
    if (statePath.empty())
        return;
    // The state saved lists every card seen this run, with its latest values, plus kept cards from
    // earlier runs.
    SimDriverSetup state = values;
    state.cards = known;
    // Cards not seen in this run stay as the state gave them, up to the number it keeps;
    // past that the ones absent for longest (last in the file, as the cards of each run
    // are written first) go, and that is said.
    state.kept.clear();
    std::unordered_set<std::string> seenThisRun;
    for (const SimCardSetup& card : known)
        seenThisRun.insert(card.serial);
    // If `known` already holds kSimMaxKeptCards cards or more, room is 0 and every kept card
    // absent this run is cut.
    const size_t room = kSimMaxKeptCards > known.size() ? kSimMaxKeptCards - known.size() : 0;
    size_t cut = 0;
    for (const SimKeptCard& card : values.kept) {
        if (seenThisRun.count(card.serial) != 0)
            continue;
        if (state.kept.size() < room)
            state.kept.push_back(card);
        else
            ++cut;
    }
    if (cut != 0 && !keptCutReported) {
        Report("the state keeps at most " + std::to_string(kSimMaxKeptCards) + " cards; the " + std::to_string(cut) +
               " absent for longest are no longer kept in \"" + statePath + "\"");
        keptCutReported = true;
    }
    // The master is written only if the master card is plugged in now.
    state.masterSerial.clear();
    for (const Card& card : cards)
        if (card.id == master)
            state.masterSerial = card.setup.serial;
    const size_t slash = statePath.rfind('/');
    // A state path with no slash, or one directly under "/", needs no folders made.
    bool ok = slash == std::string::npos || slash == 0 || MakeFolders(statePath.substr(0, slash));
    if (ok) {
        // A file of its own, made here, then renamed over the state: nothing found beside the
        // state (a link to another file above all) is ever written through. It has the
        // state's mode and group (or those of a damaged state just kept aside, whose place it
        // takes), as the framework's saves keep theirs, all within the one state folder.
        HiddenFileSave save(statePath);
        const int fd = save.Create(ReplacementAccess::OfTarget, damagedAside);
        // When fdopen succeeds, fclose later closes the descriptor; when it fails, the descriptor
        // is closed here.
        FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file && fd >= 0)
            close(fd);
        const std::string text = state.FormatState();
        ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose runs even after a short write, and ok stays false if either step failed.
        ok = file && std::fclose(file) == 0 && ok;
        // The hidden file replaces the state only if it was written and closed without error.
        ok = ok && save.PutInPlace(true);
        if (ok)
            damagedAside.clear();
    }
    // A failure is reported once per start, so repeated saves do not flood stderr.
    if (!ok && !saveFailureReported) {
        Report("cannot keep the state in \"" + statePath + "\" (" + std::strerror(errno) + ")");
        saveFailureReported = true;
    }
}

void SimDriver::State::QueueEvent(uint32_t type, Effects& effects)
{
    // Only sessions of the current generation that have an event set are told. Each one's event is
    // collected so it can be set after the lock is released.
    for (auto& entry : sessions) {
        Session& s = entry.second;
        if (!s.event || s.generation != generation)
            continue;
        // A full queue drops its oldest event to make room.
        if (s.pending.size() >= kSimMaxPendingEvents)
            s.pending.pop_front();
        s.pending.push_back(type);
        effects.signal.push_back(s.event);
    }
}

Card* SimDriver::State::FindCard(uint32_t id)
{
    for (Card& card : cards)
        if (card.id == id)
            return &card;
    return nullptr;
}

const Channel* SimDriver::State::FindChannel(uint32_t id) const
{
    for (const Card& card : cards) {
        for (const auto* list : {&card.inputs, &card.outputs})
            for (const Channel& channel : *list)
                if (channel.id == id)
                    return &channel;
    }
    return nullptr;
}

void SimDriver::State::PutBuffer(std::vector<BYTE>& reply, const SimBuffer& buffer) const
{
    Put32(reply, 0, buffer.depth);
    Put32(reply, 4, buffer.minimum);
    Put32(reply, 8, buffer.step);
    // The 64-bit product keeps depth * rate from overflowing. For example, depth 480 at rate 48000
    // gives 480 * 48000 / 1000000 = 23, with integer division.
    Put32(reply, 12, static_cast<uint32_t>(uint64_t(buffer.depth) * values.rate / 1000000u));
}

DWORD SimDriver::State::SetBuffer(SimBuffer& buffer, const BYTE* in, Effects& effects)
{
    // Only the depth comes from the request; minimum and step stay as they were, and the whole
    // buffer is validated before it is stored.
    SimBuffer wanted = buffer;
    wanted.depth = Get32(in, 0);
    if (!SimDriverSetup::ValidBuffer(wanted))
        return kSimErrorBadInput;
    buffer = wanted;
    effects.save = true;
    return ERROR_SUCCESS;
}

// `named` is the object behind the handle value of a SET_EVENT request, looked up before
// the driver's lock was taken (a handle's object may die as it is released, and a dying
// device file calls back into the driver).
DWORD SimDriver::State::Dispatch(Session& session, DWORD code, const BYTE* in,
                                 std::vector<BYTE>& reply,
                                 const std::shared_ptr<orv_kernel::KernelObject>& named,
                                 Effects& effects)
{
    switch (code) {
    case kGetVersion:
        // Only the first two of the twelve reply bytes are filled; the rest stay zero.
        reply[0] = values.versionMajor;
        reply[1] = values.versionMinor;
        return ERROR_SUCCESS;

    case kSetEvent: {
        const uint32_t value = Get32(in, 0);
        // A handle value of 0 clears the session's event; any other value must name an
        // EventObject.
        if (value == 0) {
            session.event.reset();
            return ERROR_SUCCESS;
        }
        auto event = std::dynamic_pointer_cast<EventObject>(named);
        if (!event)
            return ERROR_INVALID_HANDLE;
        session.event = event;
        return ERROR_SUCCESS;
    }

    case kGetEvent:
        // Hands out one event per call, oldest first.
        if (session.pending.empty())
            return kSimErrorNoEvent;
        Put32(reply, 0, session.pending.front());
        session.pending.pop_front();
        return ERROR_SUCCESS;

    case kGetDeviceIds: {
        // At most 64 ids are listed, which is what the 260-byte reply holds.
        const size_t n = std::min(cards.size(), kMaxDeviceIds);
        Put32(reply, 0, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i)
            Put32(reply, 4 + 4 * i, cards[i].id);
        return ERROR_SUCCESS;
    }

    case kGetChannelIds:
        // Inputs fill the half at offset 0 and outputs the half at 1028. Each half lists at most
        // 256 ids, and the count written is the number actually listed.
        for (int half = 0; half < 2; ++half) {
            const size_t base = half * kChannelListHalf;
            size_t n = 0;
            for (const Card& card : cards)
                for (const Channel& channel : half == 0 ? card.inputs : card.outputs)
                    if (n < kMaxChannelIds)
                        Put32(reply, base + 4 + 4 * n++, channel.id);
            Put32(reply, base, static_cast<uint32_t>(n));
        }
        return ERROR_SUCCESS;

    case kSetSync: {
        // The device id sits at offset 8 of the 12-byte input; the first 8 bytes are not read.
        const uint32_t id = Get32(in, 8);
        if (!FindCard(id))
            return kSimErrorUnknownId;
        master = id;
        effects.save = true;
        return ERROR_SUCCESS;
    }

    case kGetSyncParam:
        Put32(reply, 4, values.syncParam);
        return ERROR_SUCCESS;

    case kSetSyncParam:
        values.syncParam = Get32(in, 4);
        effects.save = true;
        return ERROR_SUCCESS;

    case kGetRates: {
        // The current rate goes at 4, the count at 8 and the rates from 12; rates past
        // kSimMaxRates are not listed.
        const size_t n = std::min(values.rates.size(), kSimMaxRates);
        Put32(reply, 4, values.rate);
        Put32(reply, 8, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i)
            Put32(reply, 12 + 4 * i, values.rates[i]);
        return ERROR_SUCCESS;
    }

    case kSetRate: {
        const uint32_t rate = Get32(in, 4);
        // A rate outside the configured list is refused, and the current rate is kept.
        if (std::find(values.rates.begin(), values.rates.end(), rate) == values.rates.end())
            return kSimErrorBadInput;
        values.rate = rate;
        effects.save = true;
        return ERROR_SUCCESS;
    }

    case kGetConfig: {
        const Card* card = FindCard(Get32(in, 0));
        if (!card)
            return kSimErrorUnknownId;
        // Each entry is 48 bytes: type, a zero word, and the name in 40 bytes. The card's own
        // entry spans 4 to 52, the count sits at 52, and the full list starts at 56.
        auto putEntry = [&reply](size_t offset, uint32_t entry) {
            Put32(reply, offset, SimSyncEntryType(entry));
            Put32(reply, offset + 4, 0);
            PutText(reply, offset + 8, kNameRoom, SimSyncEntryName(entry));
        };
        Put32(reply, 0, card->id);
        putEntry(4, card->setup.syncEntry);
        Put32(reply, 52, kSimSyncEntryCount);
        for (uint32_t e = 0; e < kSimSyncEntryCount; ++e)
            putEntry(56 + kSyncEntrySize * e, e);
        return ERROR_SUCCESS;
    }

    case kSetConfig: {
        Card* card = FindCard(Get32(in, 0));
        if (!card)
            return kSimErrorUnknownId;
        const uint32_t type = Get32(in, 4);
        // The request names a sync entry by its type, and the first entry with that type is
        // chosen.
        for (uint32_t e = 0; e < kSimSyncEntryCount; ++e) {
            if (SimSyncEntryType(e) == type) {
                card->setup.syncEntry = e;
                Remember(card->setup);
                effects.save = true;
                return ERROR_SUCCESS;
            }
        }
        return kSimErrorBadInput;
    }

    case kGetDevice: {
        const Card* card = FindCard(Get32(in, 0));
        if (!card)
            return kSimErrorUnknownId;
        Put32(reply, 0, card->id);
        PutText(reply, 8, kNameRoom, card->setup.name);
        // The serial runs from offset 48 to the end of the 432-byte record.
        PutText(reply, kSerialOffset, kDeviceRecordSize - kSerialOffset, card->setup.serial);
        return ERROR_SUCCESS;
    }

    case kSetDevice: {
        Card* card = FindCard(Get32(in, 0));
        if (!card)
            return kSimErrorUnknownId;
        // The name field may come without its terminator: it is never read past its room.
        std::string name = GetText(in, 8, kNameRoom);
        if (name.size() > kSimMaxNameLength)
            name.resize(kSimMaxNameLength);
        card->setup.name = name;
        Remember(card->setup);
        effects.save = true;
        return ERROR_SUCCESS;
    }

    case kGetChannel: {
        const uint32_t id = Get32(in, 0);
        const Channel* channel = FindChannel(id);
        if (!channel)
            return kSimErrorUnknownId;
        // This works because channel ids carry their device id above the low byte, as AddCard
        // builds them.
        Put32(reply, 4, id >> 8);  // the owning device's id
        PutText(reply, 52, kNameRoom, channel->name);
        return ERROR_SUCCESS;
    }

    case kBeginChange:
        // Beginning a change does nothing; only kEndChange tells sessions.
        return ERROR_SUCCESS;

    case kEndChange:
        // Every current session is told, including the one that made the change.
        QueueEvent(kSimEventSetupChanged, effects);
        return ERROR_SUCCESS;

    case kGetAsioBuffer:
        PutBuffer(reply, values.asio);
        return ERROR_SUCCESS;
    case kSetAsioBuffer:
        return SetBuffer(values.asio, in, effects);
    case kGetWdmBuffer:
        PutBuffer(reply, values.wdm);
        return ERROR_SUCCESS;
    case kSetWdmBuffer:
        return SetBuffer(values.wdm, in, effects);

    case kGetStatus: {
        // Each status poll while active advances the counters, so reading the status changes what
        // the next read returns; `locks` advances only while the stream is running.
        const bool active = values.stream != SimStream::Stopped && !cards.empty();
        if (active) {
            ++activity;
            if (values.stream == SimStream::Running)
                ++locks;
        }
        // Both stream blocks carry the same values.
        for (size_t block : {size_t(0), kSecondStreamBlock}) {
            Put32(reply, block, active ? 1 : 0);
            Put32(reply, block + 16, activity);
            Put32(reply, block + 20, locks);
            Put32(reply, block + 24, locks);
        }
        return ERROR_SUCCESS;
    }

    case kGetCounters:
        Put32(reply, 52, values.dropouts);
        return ERROR_SUCCESS;

    default:
        // Control already turns away codes missing from kShapes, and every code in that table has
        // a case above.
        return kSimErrorUnknownRequest;
    }
}

// ---- SimDriver ---------------------------------------------------------------------------
SimDriver& SimDriver::Instance()
{
    // Never destroyed: sessions may be closed by static destructors at exit.
    static SimDriver* driver = new SimDriver;
    return *driver;
}

// The driver keeps all its data in State behind `m`.
SimDriver::SimDriver() : m(new State) {}
SimDriver::~SimDriver() = default;

const char* SimDriver::DevicePath()
{
    return "\\\\.\\{45078460-bb3d-11d9-9669-0800200c9a66}";
}

const GUID& SimDriver::CardInterfaceClass()
{
    static const GUID kClass = {0x006902CB, 0xE626, 0x45B4,
                                {0x8A, 0x62, 0x2E, 0xAA, 0xD6, 0x3F, 0x8D, 0x12}};
    return kClass;
}

const char* SimDriver::ConfigVariable()
{
    return "TVL_SIM_CONFIG";
}

// Starts over from the given set-up and state path, without reading a configuration file.
void SimDriver::Reset(const SimDriverSetup& setup, const std::string& statePath)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->Restart(setup, statePath);
}

// Returns Load's result: false if the configuration or the state could not be used.
bool SimDriver::StartFromFiles(const std::string& configPath, const std::string& statePath)
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->Load(configPath, statePath);
}

namespace {

DeviceInterfaceEvent CardEvent(const std::string& serial, DeviceChange change)
{
    // Anything but ASCII letters and digits becomes '_', so for example the serial "AB-12 x" gives
    // "AB_12_x" in the path.
    std::string clean;
    for (char c : serial)
        clean += ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? c : '_';
    DeviceInterfaceEvent event;
    event.interfaceClass = SimDriver::CardInterfaceClass();
    event.devicePath = "\\\\?\\1394#TVL&905#" + clean + "#" +
                       DeviceNotify::GuidToString(SimDriver::CardInterfaceClass());
    event.change = change;
    return event;
}

// Runs after the driver lock is released, so no event is set while it is held.
void Signal(const Effects& effects)
{
    for (const auto& event : effects.signal)
        event->Set();
}

}  // namespace

uint32_t SimDriver::PlugCard(const SimCardSetup& setup)
{
    Effects effects;
    DeviceInterfaceEvent event;
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->EnsureStarted();
        // When no cards are present, no session can be live: OpenFile refuses without cards, and
        // the generation was raised when the last card went. Only the first card's arrival
        // therefore goes unqueued.
        const bool others = !m->cards.empty();
        id = m->AddCard(setup);
        // A full driver adds nothing and announces nothing.
        if (id == 0)
            return 0;
        if (others)
            m->QueueEvent(kSimEventCardsChanged, effects);
        event = CardEvent(m->FindCard(id)->setup.serial, DeviceChange::Arrival);
    }
    Signal(effects);
    DeviceNotify::Announce(event);
    return id;
}

bool SimDriver::UnplugCard(uint32_t deviceId)
{
    Effects effects;
    DeviceInterfaceEvent event;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->EnsureStarted();
        auto it = std::find_if(m->cards.begin(), m->cards.end(),
                               [deviceId](const Card& c) { return c.id == deviceId; });
        if (it == m->cards.end())
            return false;
        event = CardEvent(it->setup.serial, DeviceChange::Removal);
        m->cards.erase(it);
        // Removing the last card raises the generation, so the open sessions answer kSimErrorGone
        // instead of getting an event.
        if (m->cards.empty())
            ++m->generation;  // the driver's device is gone: its open files are dead
        else
            m->QueueEvent(kSimEventCardsChanged, effects);
    }
    Signal(effects);
    DeviceNotify::Announce(event);
    return true;
}

std::vector<SimCardState> SimDriver::Cards() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    std::vector<SimCardState> list;
    for (const Card& card : m->cards)
        list.push_back({card.id, card.setup});
    return list;
}

std::vector<SimCardState> SimDriver::ListedCards() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    std::vector<SimCardState> list;
    // When listing is off, the cards still exist and still answer requests; they are only left out
    // of this list.
    if (m->listed)
        for (const Card& card : m->cards)
            list.push_back({card.id, card.setup});
    return list;
}

void SimDriver::SetCardsListed(bool listed)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    m->listed = listed;
}

void SimDriver::RaiseEvent(uint32_t type)
{
    Effects effects;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->EnsureStarted();
        m->QueueEvent(type, effects);
    }
    Signal(effects);
}

SimDriverSetup SimDriver::Current() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    SimDriverSetup setup = m->values;
    for (const Card& card : m->cards) {
        setup.cards.push_back(card.setup);
        if (card.id == m->master)
            setup.masterSerial = card.setup.serial;
    }
    return setup;
}

void SimDriver::SetVersion(BYTE major, BYTE minor)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    m->values.versionMajor = major;
    m->values.versionMinor = minor;
}

void SimDriver::SetStream(SimStream stream)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    m->values.stream = stream;
}

void SimDriver::SetDropouts(uint32_t count)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    m->values.dropouts = count;
}

bool SimDriver::SetFirmware(uint32_t deviceId, uint32_t firmware)
{
    Effects effects;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->EnsureStarted();
        Card* card = m->FindCard(deviceId);
        if (!card)
            return false;
        card->setup.firmware = firmware;
        m->Remember(card->setup);
        // A card that restarts on new firmware changes what the panel shows of it, and
        // a real driver says so; the new version also outlives the panel.
        m->QueueEvent(kSimEventSetupChanged, effects);
        // Saved at once, since no request marks this change for saving.
        m->Save();
    }
    Signal(effects);
    return true;
}

void SimDriver::SetReplyFilter(ReplyFilter filter)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->filter = std::move(filter);
}

std::vector<DWORD> SimDriver::RequestLog() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->log;
}

void SimDriver::ClearRequestLog()
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->log.clear();
}

size_t SimDriver::OpenSessionCount() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->sessions.size();
}

std::shared_ptr<DeviceFileObject> SimDriver::OpenFile(const std::string& path, DWORD& error)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->EnsureStarted();
    // The path is compared without regard to case, and the file cannot be opened while no cards
    // are present.
    if (strcasecmp(path.c_str(), DevicePath()) != 0 || m->cards.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const uint64_t id = m->nextSession++;
    // Stamps the new session with the current generation; Control refuses it once the generation
    // moves on.
    m->sessions[id].generation = m->generation;
    error = ERROR_SUCCESS;
    return std::make_shared<SimDriverFile>(id);
}

void SimDriver::CloseSession(uint64_t session)
{
    // Declared before the lock guard so it is destroyed after the guard unlocks, and dropping the
    // last reference to the event never happens under the driver lock.
    std::shared_ptr<EventObject> event;  // released after the lock
    std::lock_guard<std::mutex> guard(m->lock);
    auto it = m->sessions.find(session);
    if (it == m->sessions.end())
        return;
    event = std::move(it->second.event);
    m->sessions.erase(it);
}

DWORD SimDriver::Control(uint64_t session, DWORD code, const void* in, DWORD inSize, void* out,
                         DWORD outSize, DWORD& returned)
{
    returned = 0;
    Effects effects;
    ReplyFilter filter;
    DWORD error = ERROR_SUCCESS;
    DWORD replySize = 0;
    std::shared_ptr<orv_kernel::KernelObject> named;
    // The handle value is the 32-bit input word, resolved before the lock is taken.
    if (code == kSetEvent && inSize == 4 && in)
        named = orv_kernel::FromHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Get32(in, 0))));
    {
        std::lock_guard<std::mutex> guard(m->lock);
        // The panel polls for as long as it runs and nothing clears the log outside
        // tests: keep only the latest requests.
        if (m->log.size() >= kSimMaxRequestLog)
            m->log.erase(m->log.begin(), m->log.begin() + kSimMaxRequestLog / 2);
        m->log.push_back(code);
        filter = m->filter;
        auto it = m->sessions.find(session);
        const RequestShape* shape = ShapeOf(code);
        // Checks run in order: stale or unknown session, unknown code, input size, then output
        // room.
        if (it == m->sessions.end() || it->second.generation != m->generation) {
            error = kSimErrorGone;
        } else if (!shape) {
            error = kSimErrorUnknownRequest;
        } else if (inSize != shape->inSize || (inSize != 0 && !in)) {
            error = kSimErrorBadInput;
        } else if (outSize < shape->outSize || (shape->outSize != 0 && !out)) {
            error = kSimErrorSmallOutput;
        } else {
            // The zero-filled reply leaves fields no case writes at 0. It is copied out only on
            // success, so the caller's buffer is untouched on failure.
            std::vector<BYTE> reply(shape->outSize, 0);
            error = m->Dispatch(it->second, code, static_cast<const BYTE*>(in), reply, named,
                                effects);
            if (error == ERROR_SUCCESS && !reply.empty()) {
                std::memcpy(out, reply.data(), reply.size());
                replySize = shape->outSize;
            }
        }
        // Only successful changing requests set `save`, and the save happens while the lock is
        // still held.
        if (effects.save)
            m->Save();
    }
    Signal(effects);
    // The filter was copied under the lock and is called after it, so it may call back into the
    // driver.
    if (filter)
        filter(code, in, inSize, out, outSize, error);
    // The byte count is reported only for a successful request.
    returned = error == ERROR_SUCCESS ? replySize : 0;
    return error;
}
