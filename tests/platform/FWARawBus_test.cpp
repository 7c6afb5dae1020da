// The real bus on a stand-in FireWire stack: nodes that answer late or never cost a bounded
// wait, and a node that keeps one reference waiting never holds up the others.

#include "platform/firewire/FWARawBus.h"

#include "tests/platform/StandInRawStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each case gives a label, the stack node at index 1, the expected status and name, and an upper
// bound on the reads the stack records for that node.
struct RawBusNames {
    const char* what;
    StandInNode node;
    FWAStatus status;
    const char* name;
    size_t mostReads;
};

TEST(FWARawBus, ANodeThatAnswersLateOrNeverCostsABoundedWait)
{
    // If a node answers each read after 80 ms, then as many reads fit in kFWANameTime as whole 80
    // ms steps, plus the one that runs past it. That number is the bound on reads.
    const RawBusNames cases[] = {
        {"answers", {StandInROM("V905 Studio")}, kFWANoErr, "V905 Studio", 13},
        {"never answers", {StandInROM("V905 Studio"), StandInNode::Answer::Never}, kFWAErrTimeout, "", 1},
        // Each read in time, but the name as a whole too slow.
        {"answers each read after 80 ms",
         {StandInROM("V905 Studio"), StandInNode::Answer::Slowly, std::chrono::milliseconds(80)}, kFWAErrTimeout,
         "", static_cast<size_t>(kFWANameTime / std::chrono::milliseconds(80)) + 1},
    };
    for (const RawBusNames& c : cases) {
        // Node 0 is a bare StandInNode. The case's node sits at index 1, which is the index opened
        // below.
        auto stack = std::make_shared<StandInRawStack>(std::vector<StandInNode>{StandInNode{}, c.node});
        FWARawBus bus(stack);
        FWARef ref = nullptr;
        ASSERT_EQ(bus.Open(1, ref), kFWANoErr) << c.what;
        // The name starts as "stale" and is compared only on success, so what a failed read leaves
        // in it is not checked.
        std::string name = "stale";
        const auto start = FWAClock::now();
        EXPECT_EQ(bus.GetDeviceName(ref, name), c.status) << c.what;
        // The whole read must stay within kFWANameTime plus 500 ms of slack, even for a node that
        // never answers.
        EXPECT_LT(FWAClock::now() - start, kFWANameTime + std::chrono::milliseconds(500)) << c.what;
        if (c.status == kFWANoErr) {
            EXPECT_EQ(name, c.name) << c.what;
        }
        const StandInRawStack::Record record = stack->For(1);
        EXPECT_LE(record.reads.size(), c.mostReads) << c.what;
        // Besides the count of reads, no single read may have waited longer than kFWAReadWait.
        EXPECT_LE(record.longestWait, kFWAReadWait) << c.what;
        EXPECT_EQ(bus.Close(ref), kFWANoErr) << c.what;
    }
}

TEST(FWARawBus, ACommandWaitingForOneNodeHoldsUpNoOtherReference)
{
    StandInNode silent{StandInROM("V905 Silent")};
    StandInNode card{StandInROM("V905 Studio")};
    // The card answers every FCP command with one three-byte reply. The silent node has no
    // handler, so its commands get no answer.
    card.fcp = [](const std::vector<uint32_t>&) {
        return std::vector<std::pair<uint16_t, std::vector<uint8_t>>>{{2, {0x09, 0x01, 0x01}}};
    };
    auto stack = std::make_shared<StandInRawStack>(std::vector<StandInNode>{StandInNode{}, silent, card});
    FWARawBus bus(stack);
    FWARef waiting = nullptr, other = nullptr;
    ASSERT_EQ(bus.Open(1, waiting), kFWANoErr);
    ASSERT_EQ(bus.Open(2, other), kFWANoErr);

    std::atomic<bool> finished{false};
    FWAStatus waitedStatus = kFWANoErr;
    // The command on the silent node runs on its own thread. `finished` turns true only when
    // ExecuteAVC returns.
    std::thread command([&] {
        uint8_t response[3] = {};
        uint32_t received = 0;
        waitedStatus = bus.ExecuteAVC(waiting, {0x0F, 0x01, 0x01}, response, 3, received);
        finished = true;
    });
    // This spins until the stack has recorded the silent node's first command, so that its wait is
    // already under way when the other reference is used.
    while (stack->For(1).commands == 0)
        std::this_thread::yield();

    // The silent node's command goes on for at least two answer waits meanwhile.
    std::string name;
    EXPECT_EQ(bus.GetDeviceName(other, name), kFWANoErr);
    EXPECT_EQ(name, "V905 Studio");
    uint8_t response[3] = {};
    uint32_t received = 0;
    EXPECT_EQ(bus.ExecuteAVC(other, {0x0F, 0x01, 0x01}, response, 3, received), kFWANoErr);
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(bus.Close(other), kFWANoErr);
    // If the silent command were still holding the bus, the name read and command above could not
    // have finished while `finished` was still false.
    EXPECT_FALSE(finished.load()) << "the other reference waited for the silent node";

    // Closed while its command waits: the command ends by itself, with its handle.
    EXPECT_EQ(bus.Close(waiting), kFWANoErr);
    command.join();
    EXPECT_EQ(waitedStatus, kFWAErrTimeout);
    // The command timed out only after making all kFWAAVCAttempts attempts; closing the reference
    // did not cut them short.
    EXPECT_EQ(stack->For(1).commands, kFWAAVCAttempts);
}

TEST(FWARawBus, OnlyTheRemoteNodesOfTheStackAreDevices)
{
    // The second argument, 1, singles out node 1. The devices counted are nodes 0 and 2, and node
    // 1 is left out.
    auto stack = std::make_shared<StandInRawStack>(
        std::vector<StandInNode>{StandInNode{StandInROM("a")}, StandInNode{}, StandInNode{StandInROM("c")}}, 1);
    FWARawBus bus(stack);
    uint16_t indexes[kFWAMaxDevices] = {};
    uint16_t count = 0;
    ASSERT_EQ(bus.CountDevices(indexes, count), kFWANoErr);
    EXPECT_EQ(std::vector<uint16_t>(indexes, indexes + count), (std::vector<uint16_t>{0, 2}));
    FWARef ref = nullptr;
    // Index 3 lies past the stack's nodes. The ref stays null, and closing a null ref reports
    // kFWAErrBadRef.
    EXPECT_EQ(bus.Open(3, ref), kFWAErrNoDevice);
    EXPECT_EQ(bus.Close(ref), kFWAErrBadRef);
}

}  // namespace
