/*
 * Keeps a message's named, typed arrays of elements as XDataArray slots in m_Arrays, where a
 * higher slot comes earlier in list order, so the newest or most recently grown array is found
 * first. Adders go through addElement, finders through findArray and findElement, replacers
 * through replaceElement, and m_FlattenedSize is adjusted at each step. Once 32 or more arrays are
 * live, an open-addressing hash table (m_Index) finds names; a lazily built set of counts (Ranks)
 * then finds the k-th array overall or of one type. Removal leaves holes that compactIfSparse
 * squeezes out, and pointers are stored as 1-based references into m_Pointers.
 */
#include "runtime/XMessage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "foundation/XString.h"

namespace {

// Every array size and the flattened size must fit 32 bits; sums are checked in 64 bits against
// this before they are narrowed.
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// Below this many arrays a walk of the list finds a name sooner than hashing it would.
constexpr size_t kIndexFrom = 32;

// Hash of a name as HasName compares it: ASCII letters folded to lower case.
uint32_t nameHash(char const* name, uint32_t length)
{
    // FNV-1a style: each folded byte is xored in and then multiplied, so "Width" and "width" hash
    // alike while bytes above 127 are used unchanged.
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < length; ++i)
    {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + ('a' - 'A'));
        hash = (hash ^ c) * 16777619u;
    }
    // The table takes the low bits, which the multiplications above mix the least.
    hash ^= hash >> 16;
    // The final mixing spreads the high bits into the low ones, since a 64-entry table keeps only
    // the low 6 bits of this value.
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    return hash ^ (hash >> 16);
}

// The name's length, or a value over 255 for a name that cannot be stored.
uint32_t nameLength(char const* name)
{
    // The name must not be null; callers check that first. Clamping also keeps a huge size_t from
    // wrapping into a small, storable length.
    size_t const n = std::strlen(name);
    return n > XDataArray::kMaxNameLength ? XDataArray::kMaxNameLength + 1 : static_cast<uint32_t>(n);
}

template<class T>
T readValue(unsigned char const* at)
{
    // Element bytes may sit at any alignment inside an array buffer, so they are copied out
    // instead of read through a cast pointer.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void packRect(XRect const& r, unsigned char* out)
{
    // Stored as four native-order int32 values in this order, which is the order FindRect reads
    // them back.
    int32_t const v[4] = {r.left, r.top, r.right, r.bottom};
    std::memcpy(out, v, sizeof v);
}

void packPoint(XPoint const& p, unsigned char* out)
{
    // x then y, as FindPoint reads them.
    int32_t const v[2] = {p.x, p.y};
    std::memcpy(out, v, sizeof v);
}

// Which slots of a list hold an array, counted so that the k-th such slot is found in
// O(log n): a binary indexed tree over the slots, which grows at the end as the list does.
class LiveCounts
{
public:
    // Called with the slot count before a bulk build, so that Append does not reallocate each
    // time.
    void Reserve(size_t slots) { m_Tree.reserve(slots); }
    // Adds the slot after the last. Throws bad_alloc.
    void Append(bool live)
    {
        // Node i covers slots (i - lowest bit, i], so its sum is its own value plus the nodes just
        // below it. For i = 8 that is nodes 7, 6 and 4, covering slots 1 to 7.
        size_t const i = m_Tree.size() + 1; // the tree counts from 1
        uint32_t sum = live ? 1 : 0;
        // i & (~i + 1) is the lowest set bit of i; for 12 it is 4.
        size_t const lowest = i & (~i + 1);
        for (size_t step = 1; step < lowest; step <<= 1)
            sum += m_Tree[i - step - 1];
        m_Tree.push_back(sum);
        m_Live += live ? 1 : 0;
    }
    // The slot at position, which held an array, holds none now.
    void Drop(size_t position)
    {
        // Walks up through every node that covers the slot; a 0-based position of 2 touches nodes
        // 3, 4, 8 and so on. The count must not already be zero.
        for (size_t i = position + 1; i <= m_Tree.size(); i += i & (~i + 1))
            --m_Tree[i - 1];
        --m_Live;
    }
    size_t Live() const { return m_Live; }
    // Position of the k-th slot holding an array, counting from 1 at the start; k is 1 to
    // Live().
    size_t Select(size_t k) const
    {
        // Binary lifting: start from the largest power of two no greater than n, and take a node
        // whenever the slots it covers hold fewer than k arrays.
        size_t const n = m_Tree.size();
        size_t bit = 1;
        while (bit * 2 <= n)
            bit *= 2;
        size_t position = 0;
        for (; bit != 0; bit >>= 1)
        {
            // Example: live pattern 1,0,1,1 and k = 2. Node 4 holds 3, so it is not taken; node 2
            // holds 1, so position becomes 2 and k becomes 1; node 3 holds 1, not below 1. The
            // result 2 is the 0-based slot of the second array.
            if (position + bit <= n && m_Tree[position + bit - 1] < k)
            {
                position += bit;
                k -= m_Tree[position - 1];
            }
        }
        // position counts the slots before the k-th array, which as a 0-based index is that
        // array's slot.
        return position;
    }

private:
    std::vector<uint32_t> m_Tree; // entry i - 1 counts the slots (i - lowest bit of i, i]
    // Kept beside the tree so Live() needs no walk.
    size_t m_Live = 0;
};

} // namespace

// The slots of every array and of each type's arrays, counted (see LiveCounts).
struct XMessage::Ranks
{
    // One type's arrays: slots grows in ascending order, because arrays are only ever appended at
    // the last slot, which lets Drop find an entry by binary search.
    struct OfType
    {
        std::vector<uint32_t> slots; // ascending; a slot stays listed when it turns empty
        LiveCounts counts;           // over the entries of slots
    };
    LiveCounts all; // over every slot of m_Arrays
    // Keyed by type code; entries are made by Of and never erased, so an empty type reports 0
    // live.
    std::unordered_map<uint32_t, OfType> types;

    // The last type asked for is cached so that a run of same-typed arrays skips the hash. The
    // pointer stays valid because rehashing an unordered_map does not move its elements.
    OfType& Of(uint32_t type) // throws bad_alloc
    {
        if (last && lastType == type)
            return *last;
        last = &types[type];
        lastType = type;
        return *last;
    }
    OfType const* Find(uint32_t type) const
    {
        // Unlike Of, inserts nothing, so it is usable on const counts.
        auto const found = types.find(type);
        return found == types.end() ? nullptr : &found->second;
    }
    void Append(uint32_t slot, uint32_t type) // throws bad_alloc
    {
        // all must already count one entry for every slot below this one, holes included, so that
        // the new entry lands at this slot's position.
        all.Append(true);
        OfType& of = Of(type);
        of.slots.push_back(slot);
        of.counts.Append(true);
    }
    void Drop(uint32_t slot, uint32_t type)
    {
        // The slot must hold a counted array of that type: its map entry must exist and slot must
        // be listed in slots.
        all.Drop(slot);
        OfType& of = types.find(type)->second;
        auto const at = std::lower_bound(of.slots.begin(), of.slots.end(), slot);
        of.counts.Drop(static_cast<size_t>(at - of.slots.begin()));
    }

private:
    // Cache for Of; empty until the first lookup.
    OfType* last = nullptr;
    uint32_t lastType = 0;
};

// ---- Construction and copying --------------------------------------------------------------

XMessage::XMessage(unsigned int code) : m_Code(code) {}

// The param pointer is stored as given; the message neither copies nor frees it here.
XMessage::XMessage(unsigned int code, XParam* param) : m_Code(code), m_Pointer(param) {}

XMessage::XMessage(XMessage const& other)
    : m_Code(other.m_Code),
      m_Pointer(other.m_Pointer),
      m_TargetToken(other.m_TargetToken),
      m_ReplyToken(other.m_ReplyToken),
      m_ReplyPort(other.m_ReplyPort),
      m_Flags(other.m_Flags),
      m_FlattenedSize(other.m_FlattenedSize),
      m_IsFlat(other.m_IsFlat),
      m_ReplySlot(other.m_ReplySlot),
      m_Pointers(other.m_Pointers)
{
    // The copy lists the arrays in the reverse of the source's order.
    m_Arrays.reserve(other.liveCount());
    // Walking from the last slot skips holes, so the copy starts with no holes and numbers its
    // slots afresh.
    for (auto it = other.m_Arrays.rbegin(); it != other.m_Arrays.rend(); ++it)
    {
        if (!it->IsValid())
            continue;
        m_Arrays.push_back(it->Copy());
        // An array copy that fails comes back invalid; throwing here lets the half-built copy's
        // members unwind instead of yielding a message with arrays missing.
        if (!m_Arrays.back().IsValid())
            throw std::bad_alloc();
    }
    // Builds the name index only when the copy has 32 or more arrays; the source's index is not
    // reused because slot numbers differ.
    reindex();
}

XMessage& XMessage::operator=(XMessage const& other)
{
    // Copy-and-swap: every step that can fail happens in the local copy before this message
    // changes.
    if (this != &other)
    {
        XMessage copy(other); // a failed copy leaves this message as it was
        m_Code = copy.m_Code;
        m_Pointer = copy.m_Pointer;
        m_TargetToken = copy.m_TargetToken;
        m_ReplyToken = copy.m_ReplyToken;
        m_ReplyPort = copy.m_ReplyPort;
        m_Flags = copy.m_Flags;
        m_FlattenedSize = copy.m_FlattenedSize;
        m_IsFlat = copy.m_IsFlat;
        m_Arrays.swap(copy.m_Arrays);
        std::swap(m_Holes, copy.m_Holes);
        m_Index.swap(copy.m_Index);
        dropRanks(); // the copy has none yet
        // Queue membership is not copied; this message is linked into no queue after assignment.
        m_QueueLink = nullptr;
        m_ReplySlot = copy.m_ReplySlot;
        m_Pointers.swap(copy.m_Pointers);
        copy.m_Flags = 0; // the sender waits for this message now, not for the spent copy
    }
    return *this;
}

XMessage::~XMessage()
{
    // Ranks are heap-owned through the atomic pointer and must be freed here along with the rest.
    releaseSender();
    dropRanks();
}

// ---- Array list ----------------------------------------------------------------------------

int XMessage::findArray(char const* name, XTypeCode type) const
{
    // A null name or one too long to store can match no array.
    if (!name)
        return -1;
    uint32_t const length = nameLength(name);
    if (length > XDataArray::kMaxNameLength)
        return -1;
    auto matches = [&](XDataArray const& array) {
        // kXAnyType matches an array of any type, so the name alone decides.
        return (type == kXAnyType || array.Type() == type) && array.HasName(name, length);
    };
    // Without an index, walking down from the last slot makes the first match the front-most
    // array.
    if (m_Index.empty())
    {
        for (int slot = lastSlot(); slot >= 0; --slot)
            if (m_Arrays[slot].IsValid() && matches(m_Arrays[slot]))
                return slot;
        return -1;
    }
    // Every array of that name is in the run that starts at its hash; the highest slot is
    // the first in list order.
    size_t const mask = m_Index.size() - 1;
    int found = -1;
    // Entries hold slot + 1, so 0 marks an empty entry and ends the run. The table is kept at
    // least half empty, so an empty entry is always reached.
    for (size_t at = nameHash(name, length) & mask; m_Index[at] != 0; at = (at + 1) & mask)
    {
        int const slot = static_cast<int>(m_Index[at]) - 1;
        // Runs are not in slot order once entries have been shifted by unindex, so the highest
        // matching slot is tracked rather than taking the first hit.
        if (slot > found && matches(m_Arrays[slot]))
            found = slot;
    }
    return found;
}

int XMessage::findArrayAt(XTypeCode type, unsigned int index) const
{
    // Counts exist only while the name index does and memory allowed making them.
    if (Ranks const* const counted = ranks())
    {
        // Counted from the back of the slots, which is the front of the list.
        if (type == kXAnyType)
        {
            size_t const live = counted->all.Live();
            // Index 0 is the highest live slot: with 5 live arrays, index 0 selects the 5th and
            // index 4 the 1st.
            return index < live ? static_cast<int>(counted->all.Select(live - index)) : -1;
        }
        Ranks::OfType const* of = counted->Find(type);
        if (!of || index >= of->counts.Live())
            return -1;
        // Select ranks among the type's own entries; slots maps that rank back to a slot of
        // m_Arrays.
        return static_cast<int>(of->slots[of->counts.Select(of->counts.Live() - index)]);
    }
    // Fewer than 32 arrays, or no counts: count matching arrays down from the front of the list.
    for (int slot = lastSlot(); slot >= 0; --slot)
    {
        XDataArray const& array = m_Arrays[slot];
        if (!array.IsValid() || (type != kXAnyType && array.Type() != type))
            continue;
        if (index == 0)
            return slot;
        --index;
    }
    return -1;
}

void XMessage::indexNewest()
{
    // Rebuilds when there is no index yet (reindex makes one only at 32 arrays) or when more than
    // half the table would be used. With a 64-entry table and 33 arrays, 66 exceeds 64 and the
    // rebuild makes 256 entries.
    if (m_Index.empty() || liveCount() * 2 > m_Index.size())
    {
        reindex();
        return;
    }
    XDataArray const& array = m_Arrays.back();
    size_t const mask = m_Index.size() - 1;
    size_t at = nameHash(array.Name(), array.NameLength()) & mask;
    // Linear probing from the name's home to the first empty entry.
    while (m_Index[at] != 0)
        at = (at + 1) & mask;
    // The new array sits in the last slot, so slot + 1 equals the array count.
    m_Index[at] = static_cast<uint32_t>(m_Arrays.size());
    rankAppended();
}

void XMessage::reindex()
{
    m_Index.clear();
    // Counts are tied to the index: ranks() makes none without one, and they are made again on
    // demand.
    dropRanks();
    size_t const live = liveCount();
    if (live < kIndexFrom)
        return;
    // A power of two, at least 64 and at least four times the live count, so that hash & mask
    // picks an entry and the table starts no more than a quarter full. 32 arrays give 128 entries.
    size_t size = 64;
    while (size < live * 4)
        size *= 2;
    try
    {
        m_Index.assign(size, 0);
    }
    catch (std::bad_alloc const&)
    {
        m_Index.clear(); // names are found by walking the list instead
        return;
    }
    size_t const mask = size - 1;
    // Holes are skipped; entries name slots as they stand, so the index must be rebuilt whenever
    // slots shift.
    for (size_t slot = 0; slot < m_Arrays.size(); ++slot)
    {
        XDataArray const& array = m_Arrays[slot];
        if (!array.IsValid())
            continue;
        size_t at = nameHash(array.Name(), array.NameLength()) & mask;
        while (m_Index[at] != 0)
            at = (at + 1) & mask;
        m_Index[at] = static_cast<uint32_t>(slot + 1);
    }
}

// Takes the slot's entry out of the index, moving later entries of its run back into the
// gap so that every entry stays reachable from where its name hashes to.
void XMessage::unindex(int slot)
{
    size_t const mask = m_Index.size() - 1;
    // Reads the name of the entry's array, so the slot being removed must still hold its array
    // when this runs.
    auto home = [&](uint32_t entry) {
        XDataArray const& array = m_Arrays[entry - 1];
        return nameHash(array.Name(), array.NameLength()) & mask;
    };
    // The slot's own entry is somewhere in the run that starts at its home.
    size_t gap = home(static_cast<uint32_t>(slot) + 1);
    while (m_Index[gap] != static_cast<uint32_t>(slot) + 1)
        gap = (gap + 1) & mask;
    for (size_t at = (gap + 1) & mask; m_Index[at] != 0; at = (at + 1) & mask)
    {
        size_t const wanted = home(m_Index[at]);
        // An entry may stay where it is when its home lies cyclically in (gap, at]; otherwise a
        // probe from its home would stop at the gap, so it moves into it. With mask 7, gap 2 and
        // the entry at 4: a home of 3 stays, a home of 1 moves to 2.
        bool const reachable = gap <= at ? (gap < wanted && wanted <= at) : (gap < wanted || wanted <= at);
        if (!reachable)
        {
            m_Index[gap] = m_Index[at];
            gap = at;
        }
    }
    // The last gap left behind becomes the run's new end.
    m_Index[gap] = 0;
}

XMessage::Ranks const* XMessage::ranks() const
{
    // Const readers may call this at the same time, so the pointer is atomic and built counts are
    // published with release ordering.
    Ranks* counted = m_Ranks.load(std::memory_order_acquire);
    if (counted || m_Index.empty())
        return counted;
    try
    {
        auto made = std::make_unique<Ranks>();
        // One entry per slot, holes included (as not live), which Ranks::Append relies on later.
        made->all.Reserve(m_Arrays.size());
        for (size_t slot = 0; slot < m_Arrays.size(); ++slot)
        {
            XDataArray const& array = m_Arrays[slot];
            made->all.Append(array.IsValid());
            if (!array.IsValid())
                continue;
            Ranks::OfType& of = made->Of(array.Type());
            of.slots.push_back(static_cast<uint32_t>(slot));
            of.counts.Append(true);
        }
        // Another reader may have made them meanwhile; then its counts serve.
        if (m_Ranks.compare_exchange_strong(counted, made.get(), std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            return made.release();
        // The counts this call built are freed by the unique_ptr, and the winner's counts are
        // returned.
        return counted;
    }
    catch (std::bad_alloc const&)
    {
        return nullptr; // arrays by index are found by walking the list instead
    }
}

void XMessage::dropRanks()
{
    // Deleting a null pointer does nothing, so this is fine when no counts exist.
    delete m_Ranks.exchange(nullptr, std::memory_order_relaxed);
}

// The counts, when made, learn of the array just put in the last slot.
void XMessage::rankAppended()
{
    // No counts made: nothing to keep up to date; ranks() builds fresh ones from the slots when
    // asked.
    Ranks* const counted = m_Ranks.load(std::memory_order_relaxed);
    if (!counted)
        return;
    try
    {
        counted->Append(static_cast<uint32_t>(lastSlot()), m_Arrays.back().Type());
    }
    catch (std::bad_alloc const&)
    {
        dropRanks(); // made again when next asked for
    }
}

// The counts, when made, learn that the array in slot is about to leave it.
void XMessage::rankHole(int slot)
{
    // Must run while the array is still in slot, since its type is read from there.
    if (Ranks* const counted = m_Ranks.load(std::memory_order_relaxed))
        counted->Drop(static_cast<uint32_t>(slot), m_Arrays[slot].Type());
}

// The slot a growing array moves to must be there before the array grows, so that a grown
// array always reaches the front.
bool XMessage::roomToMove()
{
    // Only reached with an array at the position, so size is at least 1 and doubling does grow the
    // capacity; 8 full slots reserve 16.
    if (m_Arrays.size() < m_Arrays.capacity())
        return true;
    try
    {
        m_Arrays.reserve(m_Arrays.size() * 2);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    return true;
}

void XMessage::moveToFront(int position)
{
    // Already at the front: no move, no hole.
    if (position == lastSlot())
        return;
    XDataArray& array = m_Arrays[position];
    // The name is hashed before the move, because the slot no longer holds it afterwards.
    uint32_t const hash = nameHash(array.Name(), array.NameLength());
    rankHole(position);
    XDataArray moving = std::move(array);
    // The old slot is left behind and is counted as a hole below.
    m_Arrays.push_back(std::move(moving)); // roomToMove made the room: no allocation
    ++m_Holes;
    if (!m_Index.empty())
    {
        // The name still hashes to the same run; only the slot its entry names changes.
        size_t const mask = m_Index.size() - 1;
        size_t at = hash & mask;
        // The entry is found by its old slot + 1 and rewritten to the new slot + 1, which is the
        // array count after the push.
        while (m_Index[at] != static_cast<uint32_t>(position) + 1)
            at = (at + 1) & mask;
        m_Index[at] = static_cast<uint32_t>(m_Arrays.size());
    }
    rankAppended();
    // Each move adds a hole, so repeated growth triggers compaction once holes outnumber arrays.
    compactIfSparse();
}

void XMessage::removeArray(int position)
{
    // m_FlattenedSize carries each array's Used bytes, the same amount addElement added for it.
    m_FlattenedSize -= m_Arrays[position].Used();
    // unindex reads this slot's name, so it must run before the slot is cleared.
    if (!m_Index.empty())
        unindex(position);
    rankHole(position);
    m_Arrays[position] = XDataArray();
    ++m_Holes;
    // Below 32 arrays the index is dropped and names are found by walking the list again.
    if (!m_Index.empty() && liveCount() < kIndexFrom)
    {
        m_Index.clear();
        dropRanks();
    }
    compactIfSparse();
}

// Squeezes the holes out once they outnumber the arrays, keeping the arrays' order: each
// hole is passed over a bounded number of times before it goes.
void XMessage::compactIfSparse()
{
    // Example: 10 arrays and 11 holes compact; 10 and 10 do not.
    if (m_Holes <= liveCount())
        return;
    // remove_if keeps the surviving arrays in their order, so list order is unchanged.
    auto const end = std::remove_if(m_Arrays.begin(), m_Arrays.end(),
                                    [](XDataArray const& array) { return !array.IsValid(); });
    m_Arrays.erase(end, m_Arrays.end());
    m_Holes = 0;
    // Slots have shifted, so index entries would name wrong slots; reindex rebuilds them and drops
    // the counts.
    if (!m_Index.empty())
        reindex();
}

void XMessage::deleteArrays()
{
    m_Arrays.clear();
    m_Holes = 0;
    m_Index.clear();
    dropRanks();
}

bool XMessage::findElement(char const* name, XTypeCode type, uint32_t size, int index, unsigned char const** data,
                           uint32_t* elementSize) const
{
    // The front-most array of that name and type answers, even when an array further back also
    // matches.
    int const position = findArray(name, type);
    if (position < 0 || index < 0)
        return false;
    unsigned char* at = nullptr;
    uint32_t actual = 0;
    if (!m_Arrays[position].Element(static_cast<uint32_t>(index), &at, &actual))
        return false;
    // An array filled with other-sized elements (raw data, damaged input) is not read as
    // this type.
    if (size != 0 && actual != size)
        return false;
    *data = at;
    // elementSize is optional; callers asking for one fixed size pass null.
    if (elementSize)
        *elementSize = actual;
    return true;
}

// ---- Adding --------------------------------------------------------------------------------

XStatus XMessage::addElement(char const* name, XTypeCode type, void const* data, uint32_t size, bool fixedSize,
                             int reserveCount)
{
    // A null name or data, kXAnyType or a zero fixed size is refused before anything changes.
    if (!name || !data || type == kXAnyType || (fixedSize && size == 0))
        return kXErrRefused;
    uint32_t const length = nameLength(name);
    if (length > XDataArray::kMaxNameLength)
        return kXErrRefused;
    // An element size of 0 marks an array of variable-sized elements.
    uint32_t const elementSize = fixedSize ? size : 0;
    // A variable element costs 4 bytes more than its data: a string "hi" with its NUL is 3 bytes
    // and costs 7.
    uint64_t const cost = fixedSize ? uint64_t(size) : uint64_t(size) + 4;

    // Only an array of this exact name and type is appended to; the same name under another type
    // gets an array of its own.
    int position = findArray(name, type);
    if (position >= 0)
    {
        XDataArray& array = m_Arrays[position];
        // A fixed array does not take variable elements, nor fixed ones of another size.
        if (array.ElementSize() != elementSize)
            return kXErrRefused;
        uint64_t const need = uint64_t(array.Used()) + cost;
        // Checked in 64 bits so that neither the array nor the whole message passes 32 bits.
        if (need > kMax32 || m_FlattenedSize + cost > kMax32)
            return kXErrRefused;
        if (need > array.Allocated())
        {
            // Grown arrays get exactly the room they need and move to the front.
            if (!roomToMove() || !m_Arrays[position].Resize(static_cast<uint32_t>(need)))
                return kXErrRefused;
            moveToFront(position);
            // The array now sits in the last slot.
            position = lastSlot();
        }
        m_Arrays[position].Append(data, size);
        m_FlattenedSize += static_cast<uint32_t>(cost);
        return kXNoErr;
    }

    // used is what the new array adds to the flattened size; allocated also holds reserveCount
    // elements, at least one. Name "x" with an int32 gives used = kHeaderSize + 1 + 4.
    uint64_t const used = XDataArray::kHeaderSize + length + cost;
    uint64_t const reserve = std::max(reserveCount, 1);
    uint64_t allocated = XDataArray::kHeaderSize + length + reserve * cost;
    if (used > kMax32 || m_FlattenedSize + used > kMax32)
        return kXErrRefused;
    // When the reserve would overflow 32 bits, exactly one element's room is allocated.
    if (allocated > kMax32)
        allocated = used;
    XDataArray array = XDataArray::Create(name, length, type, elementSize, static_cast<uint32_t>(allocated));
    if (!array.IsValid())
        return kXErrRefused;
    array.Append(data, size);
    // When push_back throws, the new array is discarded and the message is as before.
    try
    {
        m_Arrays.push_back(std::move(array));
    }
    catch (std::bad_alloc const&)
    {
        return kXErrRefused;
    }
    // Index and size are updated only after the array is in place.
    indexNewest();
    m_FlattenedSize += static_cast<uint32_t>(used);
    return kXNoErr;
}

XStatus XMessage::AddBool(char const* name, bool value)
{
    // Stored as one byte, 0 or 1; FindBool reads any nonzero byte as true.
    unsigned char const byte = value ? 1 : 0;
    return addElement(name, kXBoolType, &byte, 1, true, 1);
}

XStatus XMessage::AddInt8(char const* name, signed char value)
{
    return addElement(name, kXInt8Type, &value, 1, true, 1);
}

XStatus XMessage::AddInt16(char const* name, short value)
{
    return addElement(name, kXInt16Type, &value, 2, true, 1);
}

XStatus XMessage::AddInt32(char const* name, int value)
{
    // Copied to a fixed-width value so that exactly 4 bytes are stored.
    int32_t const v = value;
    return addElement(name, kXInt32Type, &v, 4, true, 1);
}

XStatus XMessage::AddInt64(char const* name, long long value)
{
    int64_t const v = value;
    return addElement(name, kXInt64Type, &v, 8, true, 1);
}

XStatus XMessage::AddFloat(char const* name, float value)
{
    return addElement(name, kXFloatType, &value, 4, true, 1);
}

XStatus XMessage::AddDouble(char const* name, double value)
{
    return addElement(name, kXDoubleType, &value, 8, true, 1);
}

XStatus XMessage::AddPointer(char const* name, void const* pointer)
{
    // The element holds a 4-byte reference into m_Pointers, not the pointer. Null stores 0, which
    // reads back as null.
    uint32_t const ref = pointerRef(pointer);
    if (pointer && ref == 0)
        return kXErrRefused;
    return addElement(name, kXPointerType, &ref, 4, true, 1);
}

XStatus XMessage::AddRect(char const* name, XRect const& rect)
{
    unsigned char bytes[16];
    packRect(rect, bytes);
    return addElement(name, kXRectType, bytes, 16, true, 1);
}

XStatus XMessage::AddPoint(char const* name, XPoint const& point)
{
    unsigned char bytes[8];
    packPoint(point, bytes);
    return addElement(name, kXPointType, bytes, 8, true, 1);
}

XStatus XMessage::AddColor(char const* name, XRGB const& color)
{
    // Stored as four bytes r, g, b, a, the order FindColor reads back.
    unsigned char const bytes[4] = {color.r, color.g, color.b, color.a};
    return addElement(name, kXColorType, bytes, 4, true, 1);
}

XStatus XMessage::AddColor(char const* name, unsigned char r, unsigned char g, unsigned char b)
{
    // These three channels get an alpha of 255.
    return AddColor(name, XRGB(r, g, b, 255));
}

XStatus XMessage::AddString(char const* name, char const* text)
{
    if (!text)
        return kXErrRefused;
    // The stored element includes the terminating NUL, which FindString checks for.
    size_t const length = std::strlen(text) + 1;
    if (length > kMax32)
        return kXErrRefused;
    return addElement(name, kXStringType, text, static_cast<uint32_t>(length), false, 1);
}

XStatus XMessage::AddRawData(char const* name, XTypeCode type, void const* data, unsigned int size, bool fixedSize,
                             int reserveCount)
{
    // A kXAnyType type is refused inside addElement.
    return addElement(name, type, data, size, fixedSize, reserveCount);
}

// ---- Pointers ------------------------------------------------------------------------------

uint32_t XMessage::pointerRef(void const* pointer)
{
    if (!pointer)
        return 0;
    void* const p = const_cast<void*>(pointer);
    // The same pointer added twice gets the same reference, found by a linear search of the table.
    auto const found = std::find(m_Pointers.begin(), m_Pointers.end(), p);
    if (found != m_Pointers.end())
        return static_cast<uint32_t>(found - m_Pointers.begin()) + 1;
    // Limited so that size + 1 still fits 32 bits and a reference never wraps to 0, which means
    // null.
    if (m_Pointers.size() >= kMax32 - 1)
        return 0;
    try
    {
        m_Pointers.push_back(p);
    }
    catch (std::bad_alloc const&)
    {
        return 0;
    }
    return static_cast<uint32_t>(m_Pointers.size());
}

void* XMessage::pointerAt(uint32_t ref) const
{
    // 0 and references past the table both read as null.
    if (ref == 0 || ref > m_Pointers.size())
        return nullptr;
    return m_Pointers[ref - 1];
}

// ---- Finding and getting -------------------------------------------------------------------

XStatus XMessage::FindBool(char const* name, bool* value, int index) const
{
    unsigned char const* at = nullptr;
    // Passing the type's size makes an element of any other size a miss. A null value turns the
    // call into a presence test.
    if (!findElement(name, kXBoolType, 1, index, &at))
        return kXErrFailed;
    if (value)
        *value = *at != 0;
    return kXNoErr;
}

XStatus XMessage::FindInt8(char const* name, signed char* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXInt8Type, 1, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<signed char>(at);
    return kXNoErr;
}

XStatus XMessage::FindInt16(char const* name, short* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXInt16Type, 2, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<int16_t>(at);
    return kXNoErr;
}

XStatus XMessage::FindInt32(char const* name, int* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXInt32Type, 4, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<int32_t>(at);
    return kXNoErr;
}

XStatus XMessage::FindInt64(char const* name, long long* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXInt64Type, 8, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<int64_t>(at);
    return kXNoErr;
}

XStatus XMessage::FindFloat(char const* name, float* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXFloatType, 4, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<float>(at);
    return kXNoErr;
}

XStatus XMessage::FindDouble(char const* name, double* value, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXDoubleType, 8, index, &at))
        return kXErrFailed;
    if (value)
        *value = readValue<double>(at);
    return kXNoErr;
}

XStatus XMessage::FindPointer(char const* name, void** pointer, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXPointerType, 4, index, &at))
        return kXErrFailed;
    if (pointer)
        *pointer = pointerAt(XDataArray::Read32(at));
    return kXNoErr;
}

XStatus XMessage::FindRect(char const* name, XRect& rect, int index) const
{
    unsigned char const* at = nullptr;
    // On a miss rect is left unchanged, unlike FindPoint.
    if (!findElement(name, kXRectType, 16, index, &at))
        return kXErrFailed;
    rect = XRect(readValue<int32_t>(at), readValue<int32_t>(at + 4), readValue<int32_t>(at + 8),
                 readValue<int32_t>(at + 12));
    return kXNoErr;
}

XStatus XMessage::FindPoint(char const* name, XPoint& point, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXPointType, 8, index, &at))
    {
        // A miss also resets point to 0,0.
        point = XPoint(0, 0);
        return kXErrFailed;
    }
    point = XPoint(readValue<int32_t>(at), readValue<int32_t>(at + 4));
    return kXNoErr;
}

XStatus XMessage::FindColor(char const* name, XRGB& color, int index) const
{
    unsigned char const* at = nullptr;
    if (!findElement(name, kXColorType, 4, index, &at))
        return kXErrFailed;
    color = XRGB(at[0], at[1], at[2], at[3]);
    return kXNoErr;
}

XStatus XMessage::FindString(char const* name, char const** text, int index) const
{
    unsigned char const* at = nullptr;
    uint32_t size = 0;
    // A string element ends with its NUL; one that does not (damaged input) is not text.
    if (!findElement(name, kXStringType, 0, index, &at, &size) || size == 0 || at[size - 1] != 0)
        return kXErrFailed;
    if (text)
        *text = reinterpret_cast<char const*>(at);
    return kXNoErr;
}

XStatus XMessage::FindRawData(char const* name, XTypeCode type, void const** data, unsigned int* size,
                              int index) const
{
    unsigned char const* at = nullptr;
    uint32_t actual = 0;
    // Any element size is accepted here, and kXAnyType matches an array of any type.
    if (!findElement(name, type, 0, index, &at, &actual))
        return kXErrFailed;
    if (data)
        *data = at;
    if (size)
        *size = actual;
    return kXNoErr;
}

bool XMessage::GetBool(char const* name, int index) const
{
    bool value = false;
    // A miss leaves the initial value, so a missing bool reads as false; the other getters
    // likewise fall back to their starting value.
    FindBool(name, &value, index);
    return value;
}

signed char XMessage::GetInt8(char const* name, int index) const
{
    signed char value = 0;
    FindInt8(name, &value, index);
    return value;
}

short XMessage::GetInt16(char const* name, int index) const
{
    short value = 0;
    FindInt16(name, &value, index);
    return value;
}

int XMessage::GetInt32(char const* name, int index) const
{
    int value = 0;
    FindInt32(name, &value, index);
    return value;
}

long long XMessage::GetInt64(char const* name, int index) const
{
    long long value = 0;
    FindInt64(name, &value, index);
    return value;
}

float XMessage::GetFloat(char const* name, int index) const
{
    float value = 0.0f;
    FindFloat(name, &value, index);
    return value;
}

double XMessage::GetDouble(char const* name, int index) const
{
    double value = 0.0;
    FindDouble(name, &value, index);
    return value;
}

void* XMessage::GetPointer(char const* name, int index) const
{
    void* value = nullptr;
    FindPointer(name, &value, index);
    return value;
}

char const* XMessage::GetString(char const* name, int index) const
{
    char const* text = "";
    FindString(name, &text, index);
    return text;
}

XPoint XMessage::GetPoint(char const* name, int index) const
{
    XPoint point;
    FindPoint(name, point, index);
    return point;
}

XRect XMessage::GetRect(char const* name, int index) const
{
    // A miss gives an all-zero rect, since FindRect leaves it unchanged.
    XRect rect(0, 0, 0, 0);
    FindRect(name, rect, index);
    return rect;
}

XRGB XMessage::GetColor(char const* name, int index) const
{
    // A miss gives black with alpha 255.
    XRGB color(0, 0, 0, 255);
    FindColor(name, color, index);
    return color;
}

// ---- Replacing -----------------------------------------------------------------------------

XStatus XMessage::replaceElement(char const* name, XTypeCode type, void const* data, uint32_t size,
                                 bool fixedSize, int index)
{
    // Only name and data are checked here; other refusals happen in addElement or below.
    if (!name || !data)
        return kXErrRefused;
    int const position = findArray(name, type);
    // A missing array or an index past the end appends instead: replacing index 5 of a 2-element
    // int32 array adds the value as a third element.
    if (position < 0 || index < 0 || static_cast<uint32_t>(index) >= m_Arrays[position].Count())
        return addElement(name, type, data, size, fixedSize, 1);

    XDataArray& array = m_Arrays[position];
    unsigned char* at = nullptr;
    uint32_t oldSize = 0;
    if (!array.Element(static_cast<uint32_t>(index), &at, &oldSize))
        return kXErrRefused;
    // A fixed-size element is overwritten in place, only with data of its own size; the flattened
    // size does not change.
    if (!array.IsVariable())
    {
        if (oldSize != size)
            return kXErrRefused;
        std::memcpy(at, data, size);
        return kXNoErr;
    }
    // The new size is the old size minus the old element plus the new one, checked in 64 bits for
    // both the array and the message.
    if (uint64_t(array.Used()) - oldSize + size > kMax32 || uint64_t(m_FlattenedSize) - oldSize + size > kMax32)
        return kXErrRefused;
    if (!array.ReplaceVariable(static_cast<uint32_t>(index), data, size))
        return kXErrRefused;
    // Adjusted by the same difference the array's Used changed by.
    m_FlattenedSize = m_FlattenedSize - oldSize + size;
    return kXNoErr;
}

XStatus XMessage::ReplaceBool(char const* name, bool value, int index)
{
    unsigned char const byte = value ? 1 : 0;
    return replaceElement(name, kXBoolType, &byte, 1, true, index);
}

XStatus XMessage::ReplaceInt8(char const* name, signed char value, int index)
{
    return replaceElement(name, kXInt8Type, &value, 1, true, index);
}

XStatus XMessage::ReplaceInt16(char const* name, short value, int index)
{
    return replaceElement(name, kXInt16Type, &value, 2, true, index);
}

XStatus XMessage::ReplaceInt32(char const* name, int value, int index)
{
    int32_t const v = value;
    return replaceElement(name, kXInt32Type, &v, 4, true, index);
}

XStatus XMessage::ReplaceInt64(char const* name, long long value, int index)
{
    int64_t const v = value;
    return replaceElement(name, kXInt64Type, &v, 8, true, index);
}

XStatus XMessage::ReplaceFloat(char const* name, float value, int index)
{
    return replaceElement(name, kXFloatType, &value, 4, true, index);
}

XStatus XMessage::ReplaceDouble(char const* name, double value, int index)
{
    return replaceElement(name, kXDoubleType, &value, 8, true, index);
}

XStatus XMessage::ReplacePointer(char const* name, void const* pointer, int index)
{
    uint32_t const ref = pointerRef(pointer);
    if (pointer && ref == 0)
        return kXErrRefused;
    return replaceElement(name, kXPointerType, &ref, 4, true, index);
}

XStatus XMessage::ReplaceRect(char const* name, XRect const& rect, int index)
{
    unsigned char bytes[16];
    packRect(rect, bytes);
    return replaceElement(name, kXRectType, bytes, 16, true, index);
}

XStatus XMessage::ReplacePoint(char const* name, XPoint const& point, int index)
{
    unsigned char bytes[8];
    packPoint(point, bytes);
    return replaceElement(name, kXPointType, bytes, 8, true, index);
}

XStatus XMessage::ReplaceColor(char const* name, XRGB const& color, int index)
{
    unsigned char const bytes[4] = {color.r, color.g, color.b, color.a};
    return replaceElement(name, kXColorType, bytes, 4, true, index);
}

XStatus XMessage::ReplaceRawData(char const* name, XTypeCode type, void const* data, unsigned int size, int index)
{
    if (type == kXAnyType)
        return kXErrRefused;
    // The fixed flag matters only when replaceElement appends; an existing variable array is still
    // replaced through ReplaceVariable.
    return replaceElement(name, type, data, size, true, index);
}

XStatus XMessage::ReplaceString(char const* name, char const* text, int index)
{
    if (!name || !text)
        return kXErrRefused;
    // Only the string array of that name is touched: another array sharing the name keeps
    // its elements.
    int const position = findArray(name, kXStringType);
    if (position >= 0)
    {
        XDataArray& array = m_Arrays[position];
        // A bad index on an existing string array is refused; with no string array at all, the
        // string is simply added.
        if (index < 0 || static_cast<uint32_t>(index) >= array.Count())
            return kXErrRefused;
        // The last element goes with its whole array, so no empty array is left.
        if (array.Count() == 1)
        {
            removeArray(position);
        }
        else
        {
            unsigned char* at = nullptr;
            uint32_t size = 0;
            // The element's size is read before removal so that its cost can be taken off the
            // flattened size.
            array.Element(static_cast<uint32_t>(index), &at, &size);
            array.Remove(static_cast<uint32_t>(index));
            m_FlattenedSize -= array.CostOf(size);
        }
    }
    // The new string is appended rather than put back at index, so it ends up as the array's last
    // element.
    return AddString(name, text);
}

// ---- Removing and inspecting ---------------------------------------------------------------

XStatus XMessage::RemoveName(char const* name)
{
    // Removes only the front-most array of that name, whatever its type; arrays of other types
    // sharing the name stay.
    int const position = findArray(name, kXAnyType);
    if (position < 0)
        return kXErrRefused;
    removeArray(position);
    return kXNoErr;
}

XStatus XMessage::RemoveData(char const* name, int index)
{
    int const position = findArray(name, kXAnyType);
    // A missing name counts as done, while a bad index on an existing array is refused.
    if (position < 0)
        return kXNoErr;
    XDataArray& array = m_Arrays[position];
    unsigned char* at = nullptr;
    uint32_t size = 0;
    if (index < 0 || !array.Element(static_cast<uint32_t>(index), &at, &size))
        return kXErrRefused;
    // As in ReplaceString, the last element takes its array with it.
    if (array.Count() == 1)
    {
        removeArray(position);
        return kXNoErr;
    }
    array.Remove(static_cast<uint32_t>(index));
    m_FlattenedSize -= array.CostOf(size);
    return kXNoErr;
}

void XMessage::Clear()
{
    // The code, target, reply fields and flags are kept; arrays, pointer references and the size
    // go back to an empty message.
    deleteArrays();
    m_Pointers.clear();
    m_FlattenedSize = kXMsgHeaderSize;
    m_QueueLink = nullptr;
    m_ReplySlot = nullptr;
}

XStatus XMessage::MakeEmpty()
{
    Clear();
    return kXNoErr;
}

int XMessage::CountNames(XTypeCode type) const
{
    // The live count covers every type, so no walk or counts are needed.
    if (type == kXAnyType)
        return static_cast<int>(liveCount());
    if (Ranks const* const counted = ranks())
    {
        Ranks::OfType const* of = counted->Find(type);
        return of ? static_cast<int>(of->counts.Live()) : 0;
    }
    // Without counts every slot is checked, holes skipped.
    return static_cast<int>(std::count_if(m_Arrays.begin(), m_Arrays.end(), [type](XDataArray const& a) {
        return a.IsValid() && a.Type() == type;
    }));
}

void XMessage::GetName(XTypeCode type, unsigned int index, XString& name) const
{
    // Index 0 is the front of the list, the highest slot.
    int const position = findArrayAt(type, index);
    if (position < 0)
    {
        // A miss yields an empty name.
        name = XString();
        return;
    }
    XDataArray const& array = m_Arrays[position];
    name = XString(array.Name(), static_cast<int>(array.NameLength()));
}

int XMessage::GetArraySize(XTypeCode type, unsigned int index) const
{
    int const position = findArrayAt(type, index);
    // An index past the arrays returns the number of arrays of that type, not an element count.
    if (position < 0)
        return CountNames(type);
    return static_cast<int>(m_Arrays[position].Count());
}

int XMessage::GetArraySize(XTypeCode type, char const* name) const
{
    int const position = findArray(name, type);
    // A missing name or type gives 0.
    return position < 0 ? 0 : static_cast<int>(m_Arrays[position].Count());
}
