#pragma once
// A FireWire stack of nodes played by a test, put under the real bus in place of Linux's:
// a node may answer with a configuration ROM of any shape, with errors, slowly, or not at
// all, and its AV/C answers are whatever the test says. The stack records every read and
// every wait it was given, so a test sees what the bus asked and how long it would wait.

#include "platform/firewire/FWARawBus.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct StandInNode {
    enum class Answer { Normally, Never, Slowly };
    std::vector<uint32_t> rom;         // quadlets in host order; reads past it fail
    Answer reads = Answer::Normally;
    std::chrono::milliseconds delay{0};  // how long a slow node takes per read
    // The frames (with the node that writes each) that arrive after a command; empty: none.
    std::function<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>(const std::vector<uint32_t>&)> fcp;
};

class StandInRawStack : public FWARawStack {
public:
    // One controller; node `local` is the controller's own.
    explicit StandInRawStack(std::vector<StandInNode> nodes, int local = 0) : m_Nodes(std::move(nodes)), m_Local(local) {}

    struct Record {
        std::vector<uint32_t> reads;      // ROM quadlet indexes asked for, in order
        std::chrono::milliseconds longestWait{0};
        int commands = 0;
    };
    Record For(int node) const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        auto it = m_Records.find(node);
        return it == m_Records.end() ? Record{} : it->second;
    }
    void SetNode(int node, StandInNode replacement)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Nodes[static_cast<size_t>(node)] = std::move(replacement);
    }

    FWAStatus CountPorts(int& ports) override
    {
        ports = 1;
        return kFWANoErr;
    }
    FWAStatus OpenPort(int port, std::unique_ptr<FWARawPort>& out) override
    {
        if (port != 0)
            return kFWAErrNoDevice;
        out = std::make_unique<Port>(*this);
        return kFWANoErr;
    }

private:
    class Port : public FWARawPort {
    public:
        explicit Port(StandInRawStack& stack) : m_Stack(stack) {}
        int NodeCount() override { return static_cast<int>(m_Stack.m_Nodes.size()); }
        int LocalNode() override { return m_Stack.m_Local; }

        FWAStatus ReadQuadlet(uint16_t nodeId, uint64_t address, uint32_t& quadlet, FWADeadline until) override
        {
            const int number = nodeId & 0x3F;
            StandInNode node;
            {
                std::lock_guard<std::mutex> hold(m_Stack.m_Lock);
                node = m_Stack.m_Nodes.at(static_cast<size_t>(number));
                Record& record = m_Stack.m_Records[number];
                record.reads.push_back(static_cast<uint32_t>((address - 0xFFFFF0000400ull) / 4));
                record.longestWait = std::max(
                    record.longestWait, std::chrono::duration_cast<std::chrono::milliseconds>(until - FWAClock::now()));
            }
            if (node.reads == StandInNode::Answer::Never) {
                std::this_thread::sleep_until(until);
                return kFWAErrTimeout;
            }
            if (node.reads == StandInNode::Answer::Slowly) {
                if (FWAClock::now() + node.delay > until) {
                    std::this_thread::sleep_until(until);
                    return kFWAErrTimeout;
                }
                std::this_thread::sleep_for(node.delay);
            }
            const uint64_t index = (address - 0xFFFFF0000400ull) / 4;
            if (address < 0xFFFFF0000400ull || index >= node.rom.size())
                return kFWAErrIO;
            quadlet = node.rom[index];
            return kFWANoErr;
        }

        FWAStatus SendFCP(uint16_t nodeId, const std::vector<uint32_t>& quadlets, FWADeadline) override
        {
            std::lock_guard<std::mutex> hold(m_Stack.m_Lock);
            const int number = nodeId & 0x3F;
            ++m_Stack.m_Records[number].commands;
            const StandInNode& node = m_Stack.m_Nodes.at(static_cast<size_t>(number));
            if (node.fcp)
                for (auto& frame : node.fcp(quadlets))
                    m_Frames.push_back(frame);
            return kFWANoErr;
        }

        FWAStatus ReceiveFCP(FWADeadline until, uint16_t& nodeId, std::vector<uint8_t>& frame) override
        {
            if (m_Frames.empty()) {
                std::this_thread::sleep_until(until);
                return kFWAErrTimeout;
            }
            nodeId = static_cast<uint16_t>(0xFFC0 | m_Frames.front().first);
            frame = m_Frames.front().second;
            m_Frames.erase(m_Frames.begin());
            return kFWANoErr;
        }

    private:
        StandInRawStack& m_Stack;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> m_Frames;
    };

    mutable std::mutex m_Lock;
    std::vector<StandInNode> m_Nodes;
    int m_Local;
    std::map<int, Record> m_Records;
};

// The quadlets of a small ROM that names its model: bus information block, a root
// directory with the model and its name leaf.
inline std::vector<uint32_t> StandInROM(const std::string& model)
{
    std::vector<uint32_t> rom = {0x04040000, 0x31333934, 0xE0FF8112, 0x00129200, 0x0000AB01,  // 0-4 bus info
                                 0x00020000, 0x17000905, 0x81000001};                          // 5-7 root
    std::vector<uint32_t> text;
    for (size_t i = 0; i < model.size(); i += 4) {
        uint32_t q = 0;
        for (size_t k = 0; k < 4; ++k)
            q |= static_cast<uint32_t>(i + k < model.size() ? static_cast<uint8_t>(model[i + k]) : 0) << (24 - 8 * k);
        text.push_back(q);
    }
    if (model.size() % 4 == 0)
        text.push_back(0);
    rom.push_back(static_cast<uint32_t>(text.size() + 2) << 16);  // 8: the leaf
    rom.push_back(0);
    rom.push_back(0);
    rom.insert(rom.end(), text.begin(), text.end());
    return rom;
}
