#pragma once
// What each bus behind the FWA calls provides. Only the buses themselves and the calls'
// front end include this.

#include "platform/firewire/FWAMonitor.h"
#include "platform/firewire/FWAUserLib.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The calls' front end checks every pointer and length and clears the outputs before it
// asks a bus, and cuts names to the caller's buffer, so the buses do neither.
class FWABackend {
public:
    virtual ~FWABackend() = default;
    virtual FWAStatus CountDevices(uint16_t* indexes, uint16_t& count) = 0;
    virtual FWAStatus Open(uint16_t index, FWARef& ref) = 0;
    virtual FWAStatus GetDeviceName(FWARef ref, std::string& name) = 0;
    // command is not empty; received is at most capacity.
    virtual FWAStatus ExecuteAVC(FWARef ref, const std::vector<uint8_t>& command, uint8_t* response,
                                 uint32_t capacity, uint32_t& received) = 0;
    virtual FWAStatus Close(FWARef ref) = 0;
    virtual std::unique_ptr<FWAMonitor> OpenMonitor() = 0;
    virtual std::string Describe() = 0;
};

// Opaque references for one bus: serial numbers tagged with the bus, so that a stale
// reference or one of the other bus is refused instead of reaching freed memory. Not
// locked: each bus guards its table with its own lock.
template <class Record>
class FWARefTable {
public:
    explicit FWARefTable(uintptr_t busTag) : m_Tag(busTag) {}

    FWARef Add(Record record)
    {
        const uintptr_t key = (++m_Serial << 1) | m_Tag;
        m_Records.emplace(key, std::move(record));
        return reinterpret_cast<FWARef>(key);
    }
    Record* Find(FWARef ref)
    {
        auto it = m_Records.find(reinterpret_cast<uintptr_t>(ref));
        return it == m_Records.end() ? nullptr : &it->second;
    }
    bool Remove(FWARef ref) { return m_Records.erase(reinterpret_cast<uintptr_t>(ref)) != 0; }
    size_t Count() const { return m_Records.size(); }
    void Clear() { m_Records.clear(); }

private:
    uintptr_t m_Tag;
    uintptr_t m_Serial = 0;
    std::map<uintptr_t, Record> m_Records;
};

FWABackend& FWASimulatedBackend();
FWABackend& FWARealBackend();
