// The toolkit's loop calls, at each turn, the callback of every descriptor that has
// something to read. A callback may run a loop of its own, as a modal dialog opened by a
// click does, and that loop's turns call callbacks too: they must leave alone the list the
// outer turn is still going through. A list shared between the turns was emptied and
// refilled under the outer turn, which then went on in freed memory (a card panel under a
// window manager, whose display connections are often ready together, ended so).

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace {

// A pipe whose read end the loop watches; its callback empties it and counts the calls.
struct Pipe {
    int fds[2] = {-1, -1};
    int calls = 0;

    bool Open() { return pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0; }
    void Fill() const
    {
        char const byte = 1;
        [[maybe_unused]] auto const written = write(fds[1], &byte, 1);
    }
    void Drain() const
    {
        char buffer[16];
        while (read(fds[0], buffer, sizeof buffer) > 0) {
        }
    }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
};

TEST(ToolkitLoop, LoopRunInsideACallbackLeavesTheOuterTurnsCallbacksAlone)
{
    juce::ScopedJuceInitialiser_GUI const toolkit;
    // More descriptors ready in the inner loop than the outer turn had: a shared list grows
    // into new memory there.
    constexpr int kInner = 64;
    Pipe opener, second;  // ready together at the outer turn, the opener's first
    std::vector<Pipe> inner(kInner);
    ASSERT_TRUE(opener.Open());
    ASSERT_TRUE(second.Open());
    for (Pipe& pipe : inner)
        ASSERT_TRUE(pipe.Open());

    auto allInnerCalled = [&] {
        for (Pipe const& pipe : inner)
            if (pipe.calls == 0)
                return false;
        return true;
    };
    bool innerLoopEnded = false;
    juce::LinuxEventLoop::registerFdCallback(opener.fds[0], [&](int) {
        opener.Drain();
        if (++opener.calls > 1)
            return;
        // The dialog's loop: turns until every inner descriptor has been served.
        for (Pipe const& pipe : inner)
            pipe.Fill();
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!allInnerCalled() && std::chrono::steady_clock::now() < until)
            juce::dispatchNextMessageOnSystemQueue(true);
        innerLoopEnded = true;
    });
    juce::LinuxEventLoop::registerFdCallback(second.fds[0], [&](int) {
        second.Drain();
        ++second.calls;
    });
    for (Pipe& pipe : inner)
        juce::LinuxEventLoop::registerFdCallback(pipe.fds[0], [&pipe](int) {
            pipe.Drain();
            ++pipe.calls;
        });

    opener.Fill();
    second.Fill();
    EXPECT_TRUE(juce::dispatchNextMessageOnSystemQueue(true));
    EXPECT_TRUE(innerLoopEnded);
    EXPECT_TRUE(allInnerCalled());
    EXPECT_GE(second.calls, 1);

    juce::LinuxEventLoop::unregisterFdCallback(opener.fds[0]);
    juce::LinuxEventLoop::unregisterFdCallback(second.fds[0]);
    for (Pipe const& pipe : inner)
        juce::LinuxEventLoop::unregisterFdCallback(pipe.fds[0]);
}

} // namespace
