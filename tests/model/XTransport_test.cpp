/*
 * Tests the transport engine through its public calls. The fixture installs a manual clock, so
 * tick-based idle work is repeatable, and registers a fresh engine's parameters under "transport".
 * Tests then play the audio side by calling CheckForStartStop and AdvancePlaybackState by hand and
 * check the playback state number and play position after each step. Parameters are found by path
 * in a global registry, so an engine must register before any param() lookup, and tests that
 * replace the engine register the new one again. The registry, text, sequence and thread tests run
 * outside the fixture with their own engine or a child process.
 */
#include "model/XTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "model/TimeParam.h"
#include "model/XCoreModule.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "model/XTime.h"
#include "runtime/XMessage.h"
#include "tests/platform/Eventually.h"

namespace {

// An engine that counts its cues, keeps the messages of RecordEnter and, when asked,
// records transport events instead of acting on them.
class Engine : public ITransportEngine
{
public:
    // Counts each cue and then forwards to the base, so cueing still really happens while
    // AStoppedTransportIsCuedAtMostEveryTwoThousandTicks reads the count.
    void CuePlaybackTo(double position) override
    {
        ++cues;
        ITransportEngine::CuePlaybackTo(position);
    }
    // Keeps a copy as it arrives, before the base handles it, so tests can read the flags the
    // engine put on a record entry (playIsDown, isRehearse).
    void RecordEnter(XMessage& message) override
    {
        recordMessages.push_back(message);
        ITransportEngine::RecordEnter(message);
    }
    // With captureEvents set, posted events are only stored and never run, so button tests can see
    // which code a button posts without the transport mode changing under them.
    void PostTransportEvent(XMessage message) override
    {
        if (captureEvents)
            events.push_back(message);
        else
            ITransportEngine::PostTransportEvent(message);
    }

    int cues = 0;
    // Off by default so that events act normally unless a test opts in.
    bool captureEvents = false;
    std::vector<XMessage> events;
    std::vector<XMessage> recordMessages;
};

// A clock whose sleeps let an audio side run one processing cycle, as a real audio
// thread would while the main thread waits.
class AudioCycleClock : public XManualClock
{
public:
    // Tests pass the fixture clock's current time, so ticks carry on from where the fixture clock
    // stood.
    AudioCycleClock(uint64_t start, ITransportEngine& engine) : XManualClock(start), m_Engine(engine) {}
    // Each wait the engine makes, as Stop(true) does, first runs one audio cycle of 480 samples,
    // so the wait sees the playback state move as it would with a live audio thread.
    void DelayUntil(uint64_t deadline) override
    {
        m_Engine.CheckForStartStop();
        m_Engine.AdvancePlaybackState(480);
        ++cycles;
        XManualClock::DelayUntil(deadline);
    }
    int cycles = 0;

private:
    ITransportEngine& m_Engine;
};

// Samples per hand-run cycle; in the sequence tests each moving Advance raises the position by
// exactly 100.
constexpr unsigned int kCycle = 100;

class TransportTest : public ::testing::Test
{
protected:
    // The two static tick stamps outlive any engine, so they are reset to now each time; otherwise
    // idle cues and loop refreshes could fire early from an earlier test. useClock is a member, so
    // the manual clock is already installed and XGetTicks reads it here.
    void SetUp() override
    {
        SetSampleRate(48000.0f);
        ITransportEngine::s_LastIdleCueTicks = XGetTicks();
        ITransportEngine::lastUpdateLoopPoints = XGetTicks();
        engine.reset(new Engine);
        engine->RegisterParams("transport");
    }

    XParam* param(char const* name)
    {
        // A missing name is recorded as a test failure that carries the name.
        XParam* found = FindParam("transport\\%s", name);
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    double value(char const* name) { return param(name)->GetValue(); }
    void set(char const* name, double v) { param(name)->SetValue(v, false); }

    // One processing cycle of the audio side.
    void cycle(unsigned int samples = kCycle)
    {
        // Check comes before Advance, the same order the audio thread in TransportThreadTest uses.
        engine->CheckForStartStop();
        engine->AdvancePlaybackState(samples);
    }
    // Trace, from PlayStartsOverTwoCyclesAndThenMoves: cycle one checks 0 -> 1 and advances 1 ->
    // 2, cycle two advances 2 -> 3; the position is still 0 at the end.
    void runToRunning()
    {
        engine->Play();
        cycle();
        cycle();
        ASSERT_EQ(kPlaybackRunning, engine->GetPlaybackState());
    }
    // Moves the clock until exactly ticks have passed since from (ticks move in 17s).
    void advanceTicksTo(uint32_t from, uint32_t ticks)
    {
        // Ticks move only in steps of 17, so 1 ms at a time stops at the first step at or past the
        // target; the ASSERT then needs the target to be a multiple of 17, as 1989 = 117 * 17 and
        // 2006 = 118 * 17 are.
        while (XTicksSince(XGetTicks(), from) < ticks)
            clock.AdvanceMilliseconds(1);
        ASSERT_EQ(ticks, XTicksSince(XGetTicks(), from));
    }
    // May overshoot by up to one tick step, which is why callers ask for 510 and 2010 to get
    // safely past limits of 500 and 2000.
    void advanceTicks(uint32_t ticks)
    {
        const uint32_t from = XGetTicks();
        while (XTicksSince(XGetTicks(), from) < ticks)
            clock.AdvanceMilliseconds(1);
    }
    // Reserved defaults to 0, the value from ordinary controls; the button tests pass 1 or 2 to
    // stand for other sources.
    static XParamEvent event(int32_t type, float v, int32_t reserved = 0) { return XParamEvent{type, v, 0, reserved}; }

    // The engine member is declared after the clock and useClock, so it is destroyed first, while
    // the manual clock is still installed.
    XManualClock clock{1000000000ull};
    XScopedClock useClock{&clock};
    std::unique_ptr<Engine> engine;
};

} // namespace

// ---- Set-up ---------------------------------------------------------------------------------

TEST_F(TransportTest, ANewEngineStandsStoppedAtZero)
{
    // Not registered, so the engine owns no parameters yet.
    ITransportEngine fresh;
    EXPECT_EQ(kTransportStop, fresh.GetTransportMode());
    EXPECT_EQ(kPlaybackStopped, fresh.GetPlaybackState());
    EXPECT_FALSE(fresh.IsTransporting());
    EXPECT_FALSE(fresh.IsRunning());
    EXPECT_EQ(0.0, fresh.GetPlayPosition());
    EXPECT_EQ(0, fresh.GetParamGroup().CountParams());
}

TEST_F(TransportTest, RegisteringCreatesTheTransportParameters)
{
    EXPECT_EQ(32, engine->GetParamGroup().CountParams());
    // Walks the table up to its entry with an empty name and checks that each named parameter can
    // be found under "transport".
    for (int i = 0; gTransportParams[i].name[0] != '\0'; ++i)
        EXPECT_NE(nullptr, FindParam("transport\\%s", gTransportParams[i].name)) << gTransportParams[i].name;
    EXPECT_EQ(1.0, value("Stop"));
    EXPECT_STREQ("00:00:00:00", param("ChaseOffset")->GetStr());
    EXPECT_STREQ("On", param("Auto Input")->GetStr());
    EXPECT_STREQ("5 frames", param("ChaseFreewheel")->GetStr());
    EXPECT_STREQ("Play Once & Cue", param("LoopMode")->GetStr());
    EXPECT_NE(nullptr, dynamic_cast<TimeParam*>(param("engineTime")));
}

TEST_F(TransportTest, ADestroyedEngineLeavesNoParametersBehind)
{
    // Destroying the engine should unregister its parameters, and the free IsRunning and
    // GetPlayPosition should fall back to stopped at 0.
    engine.reset();
    EXPECT_EQ(nullptr, FindParam("transport\\Stop"));
    EXPECT_EQ(nullptr, FindParam("transport\\engineTime"));
    EXPECT_FALSE(IsRunning());
    EXPECT_EQ(0.0, GetPlayPosition());
    // A new engine takes the same paths.
    engine.reset(new Engine);
    engine->RegisterParams("transport");
    EXPECT_NE(nullptr, FindParam("transport\\Stop"));
}

TEST(TransportRegistryTest, ADestroyedEngineTakesItsGroupOutOfTheGroupRegistry)
{
    // The "threadsafe" style starts the child from a fresh run of the test binary rather than
    // forking a process that may hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the application object leaves the process exiting behind it.
    EXPECT_EXIT(
        {
            VelCore_Register();
            XApplication app("TransportTest");
            auto* engine = new ITransportEngine;
            engine->RegisterParams("transport");
            const bool registered = gParamGroupRegistry.Find("transport") == &engine->GetParamGroup();
            delete engine;
            const bool gone = gParamGroupRegistry.Find("transport") == nullptr;
            std::_Exit(registered && gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct StrProcCase
{
    XParamStrProc proc;
    double value;
    char const* text;
};

TEST(TransportTextTest, NumberedSettingsReadAsTheirNames)
{
    // Out-of-range numbers are expected to read differently per setting: LoopMode 1.7 reads as 1
    // and -4 as "Play Repeatedly", ChaseFreewheel 4 and ChaseRelock 3 read "Error", and AutoInput
    // 3 or 1e300 read "Off".
    StrProcCase const cases[] = {
        {LoopModeStrProc, 0, "Play Once & Cue"},         {LoopModeStrProc, 1.7, "Play Once & Stop"},
        {LoopModeStrProc, 2, "Play Repeatedly"},         {LoopModeStrProc, -4, "Play Repeatedly"},
        {ChaseFreewheelStrProc, 0, "0 frames"},          {ChaseFreewheelStrProc, 1, "5 frames"},
        {ChaseFreewheelStrProc, 2, "10 frames"},         {ChaseFreewheelStrProc, 3, "20 frames"},
        {ChaseFreewheelStrProc, 4, "Error"},             {ChaseRelockStrProc, 0, "Off if recording"},
        {ChaseRelockStrProc, 1, "Off"},                  {ChaseRelockStrProc, 2, "On"},
        {ChaseRelockStrProc, 3, "Error"},                {AutoInputStrProc, 0, "Off"},
        {AutoInputStrProc, 1, "On"},                     {AutoInputStrProc, 2, "ADR"},
        {AutoInputStrProc, 3, "Off"},                    {AutoInputStrProc, 1e300, "Off"},
    };
    for (StrProcCase const& c : cases)
        EXPECT_STREQ(c.text, c.proc(nullptr, c.value, 0)) << c.value;
}

// ---- The state sequence ---------------------------------------------------------------------

enum class Step
{
    Check,   // CheckForStartStop
    Advance, // AdvancePlaybackState(kCycle)
    Start,   // StartPlayback
    Stop,    // StopPlayback
};

struct SequenceStep
{
    Step step;
    int32_t state;
    double position;
};

namespace {
// Runs each step and then checks state and position; the step index in the message points at the
// first step that went wrong.
void runSequence(ITransportEngine& engine, std::vector<SequenceStep> const& steps)
{
    int index = 0;
    for (SequenceStep const& s : steps)
    {
        switch (s.step)
        {
        case Step::Check: engine.CheckForStartStop(); break;
        case Step::Advance: engine.AdvancePlaybackState(kCycle); break;
        case Step::Start: engine.StartPlayback(); break;
        case Step::Stop: engine.StopPlayback(); break;
        }
        EXPECT_EQ(s.state, engine.GetPlaybackState()) << "step " << index;
        // Exact equality on doubles holds because every position here is a whole number of
        // samples.
        EXPECT_EQ(s.position, engine.GetPlayPosition()) << "step " << index;
        ++index;
    }
}
} // namespace

TEST_F(TransportTest, PlayStartsOverTwoCyclesAndThenMoves)
{
    engine->Play();
    EXPECT_EQ(1.0, value("Play"));
    EXPECT_EQ(0.0, value("Stop"));
    EXPECT_EQ(1.0, value("IsRunning"));
    EXPECT_EQ(kTransportPlay, engine->GetTransportMode());
    EXPECT_TRUE(engine->IsTransporting());
    // Trace: an Advance before any Check does nothing (state 0); Check takes 0 -> 1; Advances take
    // 1 -> 2 -> 3 without moving; only Advances in state 3 move by 100; a Check while running
    // changes nothing.
    runSequence(*engine, {{Step::Advance, 0, 0},
                          {Step::Check, 1, 0},
                          {Step::Advance, 2, 0},
                          {Step::Advance, 3, 0},
                          {Step::Advance, 3, 100},
                          {Step::Check, 3, 100},
                          {Step::Advance, 3, 200}});
    EXPECT_TRUE(engine->IsRunning());
}

TEST_F(TransportTest, StopWindsDownOverTwoCyclesThatStillMove)
{
    runToRunning();
    engine->SetCurrentPos(1000);
    engine->Stop(false);
    EXPECT_EQ(1.0, value("Stop"));
    EXPECT_EQ(0.0, value("Play"));
    EXPECT_EQ(0.0, value("IsRunning"));
    EXPECT_EQ(kTransportStop, engine->GetTransportMode());
    // Trace from 1000: Check takes 3 -> 4 without moving, Advance takes 4 -> 5 and moves to 1100,
    // the next Advance takes 5 -> 0 and moves to 1200; after that nothing moves.
    runSequence(*engine, {{Step::Check, 4, 1000},
                          {Step::Advance, 5, 1100},
                          {Step::Advance, 0, 1200},
                          {Step::Advance, 0, 1200},
                          {Step::Check, 0, 1200}});
    EXPECT_FALSE(engine->IsTransporting());
}

TEST_F(TransportTest, AStartAskedForWhileStoppingWaitsForTheStop)
{
    runToRunning();
    engine->SetCurrentPos(0);
    // StopPlayback changes nothing until the next Check (3 -> 4). A StartPlayback made in state 4
    // is held through 5 and 0, and the next Check after the stop completes begins the start (0 ->
    // 1).
    runSequence(*engine, {{Step::Stop, 3, 0},
                          {Step::Check, 4, 0},
                          {Step::Start, 4, 0},
                          {Step::Check, 4, 0},
                          {Step::Advance, 5, 100},
                          {Step::Check, 5, 100},
                          {Step::Advance, 0, 200},
                          {Step::Check, 1, 200}});
}

TEST_F(TransportTest, AStopAskedForWhileStartingWaitsForTheStart)
{
    // A stop asked for in state 1 is held; states run 1 -> 2 -> 3, and only the Check made in
    // state 3 begins the stop (3 -> 4).
    runSequence(*engine, {{Step::Start, 0, 0},
                          {Step::Check, 1, 0},
                          {Step::Stop, 1, 0},
                          {Step::Check, 1, 0},
                          {Step::Advance, 2, 0},
                          {Step::Check, 2, 0},
                          {Step::Advance, 3, 0},
                          {Step::Check, 4, 0}});
}

// ---- Looping --------------------------------------------------------------------------------

struct LoopCase
{
    double active;
    double a, b; // given to SetLoopRange
    double position;
    unsigned int samples;
    double next;
};

TEST_F(TransportTest, ARunningCyclePastTheLoopEndWrapsToTheLoopStart)
{
    // Traces: 1990 + 20 = 2010 passes the end 2000 by 10 and lands at 1010, whichever order the
    // range is given in; inactive, it stays 2010; 1980 + 20 lands exactly on 2000 and does not
    // wrap; with start equal to end no loop applies; 50 + 500 = 550 loses one loop length of 100
    // and lands at 450, past the end.
    LoopCase const cases[] = {
        {1, 1000, 2000, 1990, 20, 1010}, {1, 2000, 1000, 1990, 20, 1010}, {0, 1000, 2000, 1990, 20, 2010},
        {1, 1000, 2000, 1980, 20, 2000}, {1, 2000, 2000, 1990, 20, 2010}, {1, 0, 100, 50, 500, 450},
    };
    runToRunning();
    for (LoopCase const& c : cases)
    {
        set("Loop Active", c.active);
        engine->SetLoopRange(c.a, c.b);
        engine->SetCurrentPos(c.position);
        engine->AdvancePlaybackState(c.samples);
        EXPECT_EQ(c.next, engine->GetPlayPosition()) << c.a << ".." << c.b << " from " << c.position;
        // Looping needs both "Loop Active" above 0 and an end strictly after the start.
        EXPECT_EQ(c.active > 0 && engine->GetLoopEnd() > engine->GetLoopStart(), engine->IsLooping());
    }
}

TEST_F(TransportTest, LoopRangesAreWholeSamplesInOrder)
{
    // Both points are floored and put in order: 2000.9 and 1000.1 give 1000..2000, and -5.5 floors
    // to -6.
    struct { double a, b, start, end; } const cases[] = {
        {1000.7, 2000.2, 1000, 2000}, {2000.9, 1000.1, 1000, 2000}, {-5.5, 3, -6, 3}, {7, 7, 7, 7},
    };
    for (auto const& c : cases)
    {
        engine->SetLoopRange(c.a, c.b);
        EXPECT_EQ(c.start, engine->GetLoopStart());
        EXPECT_EQ(c.end, engine->GetLoopEnd());
    }
}

TEST_F(TransportTest, IdlePassesTakeTheLoopPointsFromTheirParametersWithTheRolls)
{
    set("Loop Start", 48000);
    set("Loop End", 96000);
    // Reading the parameters at idle time, not at set time, is why the loop end is still 0 after
    // this pass.
    engine->IdleTransport(); // less than 500 ticks since the last refresh
    EXPECT_EQ(0.0, engine->GetLoopEnd());

    // Past the 500-tick refresh interval, with one tick step of margin.
    advanceTicks(510);
    engine->IdleTransport();
    EXPECT_EQ(48000.0, engine->GetLoopStart());
    EXPECT_EQ(96000.0, engine->GetLoopEnd());

    set("UsePreRoll", 1);
    set("Pre-Roll", 1000);
    set("Post-Roll", 500);
    advanceTicks(510);
    engine->IdleTransport();
    // With UsePreRoll set, the pre-roll is taken off the start (48000 - 1000) and the post-roll
    // added to the end (96000 + 500).
    EXPECT_EQ(47000.0, engine->GetLoopStart());
    EXPECT_EQ(96500.0, engine->GetLoopEnd());

    set("Pre-Roll", 60000);
    advanceTicks(510);
    engine->IdleTransport();
    // 48000 - 60000 would be negative; the start is expected to stop at 0.
    EXPECT_EQ(0.0, engine->GetLoopStart());
}

// ---- Speed ------------------------------------------------------------------------------------

TEST_F(TransportTest, SpeedScalesTheSamplesACycleMoves)
{
    // Set before running, the speed takes effect in full: 100 samples at 0.5 move 50.
    engine->SetPlaybackSpeed(0.5f, 1.0f);
    runToRunning();
    engine->SetCurrentPos(0);
    engine->AdvancePlaybackState(100);
    EXPECT_EQ(50.0, engine->GetPlayPosition());

    // A change while running ramps across the next cycle, then the ramp factor applies.
    engine->SetPlaybackSpeed(1.0f, 1.0f);
    engine->SetPlaybackSpeed(2.0f, 0.5f);
    float from = 0, to = 0;
    engine->GetPlaybackSpeedRampThisCycle(from, to);
    EXPECT_EQ(0.5f, from);
    EXPECT_EQ(2.0f, to);
    // The second query reports the ramp as starting at 2.0, so a ramp covers one cycle only.
    engine->GetPlaybackSpeedRampThisCycle(from, to);
    EXPECT_EQ(2.0f, from);
}

TEST_F(TransportTest, ASpeedRampEndsAtStandstill)
{
    runToRunning();
    engine->SetCurrentPos(0);
    engine->SetPlaybackSpeed(2.0f, 0.5f); // from 1 to 2 over 4 samples: 1 + 1.25 + 1.5 + 1.75
    engine->AdvancePlaybackState(4);
    EXPECT_EQ(5.0, engine->GetPlayPosition());
    // A second cycle of 4 samples moves 4, i.e. at speed 1.
    engine->AdvancePlaybackState(4); // the ramp made it 1.0 again
    EXPECT_EQ(9.0, engine->GetPlayPosition());

    // A ramped speed below a hundredth becomes standstill; one more cycle ramps down to it.
    engine->SetPlaybackSpeed(0.015f, 0.5f);
    engine->AdvancePlaybackState(4);
    engine->AdvancePlaybackState(4000);
    const double stopped = engine->GetPlayPosition();
    // Once at standstill a further 4000-sample cycle leaves the position unchanged, and the
    // reported ramp target is 0.
    engine->AdvancePlaybackState(4000);
    EXPECT_EQ(stopped, engine->GetPlayPosition());
    float from = 1, to = 1;
    engine->GetPlaybackSpeedRampThisCycle(from, to);
    EXPECT_EQ(0.0f, to);
}

// ---- Lights ---------------------------------------------------------------------------------

TEST_F(TransportTest, EachModeLightsItsOwnButton)
{
    // Record mode lights none of the five buttons checked; with the second flag set the lit button
    // reads 2 instead of 1.
    struct { int32_t mode; char const* lit; } const cases[] = {
        {kTransportPlay, "Play"},         {kTransportStop, "Stop"},   {kTransportRewind, "Rewind"},
        {kTransportFForward, "FForward"}, {kTransportRecord, nullptr},
    };
    char const* buttons[] = {"RTZ", "Play", "Stop", "Rewind", "FForward"};
    for (auto const& c : cases)
    {
        for (bool second : {false, true})
        {
            engine->SetTransportMode(c.mode, second);
            EXPECT_EQ(c.mode, engine->GetTransportMode());
            for (char const* button : buttons)
            {
                const bool lit = c.lit != nullptr && std::string(c.lit) == button;
                EXPECT_EQ(lit ? (second ? 2.0 : 1.0) : 0.0, value(button)) << c.mode << " " << button;
            }
        }
    }
}

TEST_F(TransportTest, RecordAndRehearseLightsAtTheSecondLevelSurviveAModeChange)
{
    // Cases: Record or Rehearse at 2 stays through Stop and Rewind, while at 1 it is cleared by
    // Stop but kept by Play.
    struct { double before; int32_t mode; double after; } const cases[] = {
        {2, kTransportStop, 2}, {1, kTransportStop, 0}, {1, kTransportPlay, 1}, {2, kTransportRewind, 2},
    };
    for (auto const& c : cases)
    {
        for (char const* light : {"Record", "Rehearse"})
        {
            set(light, c.before);
            engine->SetTransportMode(c.mode, false);
            EXPECT_EQ(c.after, value(light)) << light << " " << c.before << " " << c.mode;
        }
    }
}

TEST_F(TransportTest, TheRecordLightShowsTheRecordState)
{
    // State 7 is expected to light Record at 2, the same as state 2, and any call here clears a
    // lit Rehearse.
    struct { int32_t state; double record; } const cases[] = {{1, 1}, {2, 2}, {7, 2}, {0, 0}};
    set("Rehearse", 1);
    for (auto const& c : cases)
    {
        engine->SetRecordLED(c.state);
        EXPECT_EQ(c.record, value("Record")) << c.state;
    }
    EXPECT_EQ(0.0, value("Rehearse"));
}

TEST_F(TransportTest, MissingParametersAreSkippedWithoutHarm)
{
    // With nothing registered the light setters have nothing to update, yet the mode and start
    // sequence still work.
    ITransportEngine bare; // nothing registered
    bare.SetTransportMode(kTransportPlay, true);
    EXPECT_EQ(kTransportPlay, bare.GetTransportMode());
    bare.SetRecordLED(2);
    bare.Play();
    bare.CheckForStartStop();
    EXPECT_EQ(kPlaybackStarting1, bare.GetPlaybackState());
    EXPECT_FALSE(bare.IsLooping());
}

// ---- Commands and events --------------------------------------------------------------------

TEST_F(TransportTest, TransportEventsRunTheirCommands)
{
    // Record and Rehearse both switch to Play with recording on and the Record light at 2; the
    // unknown code 42 leaves the engine stopped.
    struct { unsigned int code; int32_t mode; bool recording; bool starting; } const cases[] = {
        {kTransportRewind, kTransportRewind, false, false},
        {kTransportFForward, kTransportFForward, false, false},
        {kTransportStop, kTransportStop, false, false},
        {kTransportPlay, kTransportPlay, false, true},
        {kTransportRecord, kTransportPlay, true, true},
        {kTransportRehearse, kTransportPlay, true, true},
        {42, kTransportStop, false, false},
    };
    for (auto const& c : cases)
    {
        // The old engine is destroyed first so its parameters leave the registry before the new
        // one registers under the same paths.
        engine.reset();
        engine.reset(new Engine);
        engine->RegisterParams("transport");
        engine->PostTransportEvent(XMessage(c.code));
        EXPECT_EQ(c.mode, engine->GetTransportMode()) << c.code;
        EXPECT_EQ(c.recording, engine->IsRecording()) << c.code;
        EXPECT_EQ(c.recording ? 2.0 : 0.0, value("Record")) << c.code;
        engine->CheckForStartStop();
        EXPECT_EQ(c.starting ? kPlaybackStarting1 : kPlaybackStopped, engine->GetPlaybackState()) << c.code;
    }
}

TEST_F(TransportTest, PlayWhileRunningOnlyEndsRecording)
{
    runToRunning();
    XMessage record(kTransportRecord);
    engine->RecordEnter(record);
    EXPECT_TRUE(engine->IsRecording());
    EXPECT_EQ(2.0, value("Record"));
    // Play while running ends recording and clears the Record light but leaves playback running.
    engine->Play();
    EXPECT_FALSE(engine->IsRecording());
    EXPECT_EQ(0.0, value("Record"));
    EXPECT_EQ(kPlaybackRunning, engine->GetPlaybackState());
}

struct ButtonCase
{
    char const* held;   // a button held down first (begin event), or null
    char const* button;
    int32_t type;
    float value;
    int32_t reserved;
    unsigned int code;  // 0: nothing posted
};

TEST_F(TransportTest, ButtonInputBecomesTransportEvents)
{
    // Cases: a Value of 1 posts the button's code, while a Value of 0, Begin or End posts nothing.
    // Record posts only with reserved 1, unless Play is held down, and a held Record or Rehearse
    // turns a Play press into that code.
    ButtonCase const cases[] = {
        {nullptr, "Rewind", kParamEventValue, 1, 0, kTransportRewind},
        {nullptr, "FForward", kParamEventValue, 1, 0, kTransportFForward},
        {nullptr, "Stop", kParamEventValue, 1, 0, kTransportStop},
        {nullptr, "Play", kParamEventValue, 1, 0, kTransportPlay},
        {nullptr, "Play", kParamEventBegin, 0, 0, 0},
        {nullptr, "Play", kParamEventEnd, 0, 0, 0},
        {nullptr, "Play", kParamEventValue, 0, 0, 0},
        {nullptr, "Record", kParamEventValue, 1, 0, 0},
        {nullptr, "Record", kParamEventValue, 1, 1, kTransportRecord},
        {nullptr, "Rehearse", kParamEventValue, 1, 0, kTransportRehearse},
        {"Record", "Play", kParamEventValue, 1, 0, kTransportRecord},
        {"Rehearse", "Play", kParamEventValue, 1, 0, kTransportRehearse},
        {"Play", "Record", kParamEventValue, 1, 0, kTransportRecord},
    };
    for (ButtonCase const& c : cases)
    {
        engine.reset();
        engine.reset(new Engine);
        engine->RegisterParams("transport");
        engine->captureEvents = true;
        if (c.held)
        {
            // Pressing the held button down posts nothing, so the one event checked below comes
            // from the second button.
            EXPECT_FALSE(param(c.held)->ReadInputEvent(event(kParamEventBegin, 0)));
        }
        const double before = value(c.button);
        EXPECT_FALSE(param(c.button)->ReadInputEvent(event(c.type, c.value, c.reserved)));
        // ReadInputEvent returns false and the button's own value stays put; the press only posts
        // an event.
        EXPECT_EQ(before, value(c.button)) << "a button never takes the value itself";
        // Placed after the calls so the trace is attached only to the event checks that follow.
        SCOPED_TRACE(std::string(c.held ? c.held : "-") + " " + c.button + " type " + std::to_string(c.type));
        if (c.code == 0)
        {
            EXPECT_TRUE(engine->events.empty());
        }
        else
        {
            ASSERT_EQ(1u, engine->events.size());
            EXPECT_EQ(c.code, engine->events[0].GetCode());
        }
    }
}

TEST_F(TransportTest, OneButtonRecordRecordsWithoutPlay)
{
    engine->captureEvents = true;
    set("One Button Record", 1);
    EXPECT_TRUE(engine->IsOneButtonRecording());
    param("Record")->ReadInputEvent(event(kParamEventValue, 1));
    ASSERT_EQ(1u, engine->events.size());
    EXPECT_EQ(unsigned(kTransportRecord), engine->events[0].GetCode());
}

TEST_F(TransportTest, RehearseTellsWhetherPlayIsDown)
{
    // Events are not captured here, so the Rehearse press runs and reaches RecordEnter; Play is
    // not held, so playIsDown is false, and the mode becomes Play.
    param("Rehearse")->ReadInputEvent(event(kParamEventValue, 1));
    ASSERT_EQ(1u, engine->recordMessages.size());
    EXPECT_FALSE(engine->recordMessages[0].GetBool("playIsDown"));
    EXPECT_TRUE(engine->recordMessages[0].GetBool("isRehearse"));
    EXPECT_EQ(kTransportPlay, engine->GetTransportMode());

    // Ends the first record entry so the second Rehearse makes a fresh one; the Begin event on
    // Play marks Play as held.
    engine->RecordExit();
    param("Play")->ReadInputEvent(event(kParamEventBegin, 0));
    param("Rehearse")->ReadInputEvent(event(kParamEventValue, 1));
    ASSERT_EQ(2u, engine->recordMessages.size());
    EXPECT_TRUE(engine->recordMessages[1].GetBool("playIsDown"));
}

TEST_F(TransportTest, PlayThroughItsParameterStartsTheTransport)
{
    // Writing 1 to Play through ReadValue is expected to start the transport just like Play().
    EXPECT_FALSE(param("Play")->ReadValue(1.0, true));
    EXPECT_EQ(kTransportPlay, engine->GetTransportMode());
    EXPECT_EQ(1.0, value("Play"));
    engine->CheckForStartStop();
    EXPECT_EQ(kPlaybackStarting1, engine->GetPlaybackState());
}

struct AutoInputCase
{
    double start;
    int32_t type;
    float value;
    int32_t reserved;
    double end;
};

TEST_F(TransportTest, AutoInputButtonsToggleBetweenOffAndOn)
{
    // Traced cases: with reserved 1 the value flips between 0 and 1 for a Value event and for a
    // step of 1. With reserved 2 it ends at 1 in all three cases shown, including from 2 (ADR).
    AutoInputCase const cases[] = {
        {1, kParamEventValue, 2.0f, 1, 0}, {0, kParamEventValue, 0.5f, 1, 1}, {1, kParamEventValue, 0.5f, 2, 1},
        {1, kParamEventSteps, 1.0f, 1, 0}, {0, kParamEventSteps, 1.0f, 2, 1}, {2, kParamEventSteps, -1.0f, 2, 1},
        // Events from ordinary controls (reserved 0) pass to the parameter.
        {1, kParamEventValue, 2.0f, 0, 2},
    };
    XParam* autoInput = param("Auto Input");
    for (AutoInputCase const& c : cases)
    {
        autoInput->SetValue(c.start, false);
        autoInput->ReadInputEvent(event(c.type, c.value, c.reserved));
        EXPECT_EQ(c.end, autoInput->GetValue()) << c.start << " type " << c.type << " " << c.value;
    }
    // With no parameter given the handler returns false.
    EXPECT_FALSE(ITransportEngine::AutoInputEventProc(nullptr, event(kParamEventValue, 1, 1), 0));
}

// ---- Winding --------------------------------------------------------------------------------

struct WindCase
{
    uint32_t elapsed; // ticks since the wind began (ticks move in steps of 17)
    double step;
};

TEST_F(TransportTest, WindingSpeedsUpWithTime)
{
    // The step grows from 6000 to 24000 once 2000 ticks have passed and to 48000 once 4000 have;
    // each pair sits one tick step either side of a bound.
    WindCase const cases[] = {{0, 6000}, {1989, 6000}, {2006, 24000}, {3995, 24000}, {4012, 48000}};
    for (bool forward : {false, true})
    {
        // Starting at 480000 keeps rewinding clear of 0: the five passes take at most 6000 + 6000
        // + 24000 + 24000 + 48000 = 108000.
        engine->SetCurrentPos(480000);
        forward ? engine->FForward() : engine->Rewind();
        EXPECT_EQ(forward ? kTransportFForward : kTransportRewind, engine->GetTransportMode());
        EXPECT_TRUE(engine->IsTransporting());
        const uint32_t began = XGetTicks();
        for (WindCase const& c : cases)
        {
            advanceTicksTo(began, c.elapsed);
            const double before = engine->GetPlayPosition();
            engine->IdleTransport();
            EXPECT_EQ(before + (forward ? c.step : -c.step), engine->GetPlayPosition()) << c.elapsed;
        }
    }
}

TEST_F(TransportTest, RewindingToTheStartStopsAtZero)
{
    engine->SetCurrentPos(7000);
    engine->Rewind();
    engine->IdleTransport(); // 7000 - 6000
    EXPECT_EQ(1000.0, engine->GetPlayPosition());
    // 1000 left is not above the 6000 step, so the rewind lands on 0 and switches the mode to
    // Stop.
    engine->IdleTransport(); // not above the step: stop at 0
    EXPECT_EQ(0.0, engine->GetPlayPosition());
    EXPECT_EQ(kTransportStop, engine->GetTransportMode());
    EXPECT_EQ(1.0, value("Stop"));
    EXPECT_EQ(0.0, value("Rewind"));
}

TEST_F(TransportTest, WindingWhileRunningStopsFirst)
{
    runToRunning();
    engine->FForward();
    // No audio side ran, so the stop could only be asked for.
    EXPECT_EQ(0.0, value("IsRunning"));
    EXPECT_EQ(kTransportFForward, engine->GetTransportMode());
}

// ---- Stop and wait ----------------------------------------------------------------------------

TEST_F(TransportTest, StopAndWaitGivesUpWhenNoAudioSideRuns)
{
    runToRunning();
    const uint32_t before = XGetTicks();
    // No audio cycles run, so the wait can only end by the limit; the 60 extra ticks allow for the
    // clock's step overshoot.
    engine->Stop(true);
    const uint32_t waited = XTicksSince(XGetTicks(), before);
    EXPECT_GE(waited, ITransportEngine::kStopWaitLimitTicks);
    EXPECT_LT(waited, ITransportEngine::kStopWaitLimitTicks + 60);
    EXPECT_EQ(kTransportStop, engine->GetTransportMode());
    EXPECT_EQ(1.0, value("Stop"));
    // The stop is still asked for: an audio side that comes back finishes it.
    cycle();
    cycle();
    cycle();
    EXPECT_EQ(kPlaybackStopped, engine->GetPlaybackState());
}

TEST_F(TransportTest, StopAndWaitReturnsOnceTheAudioSideHasStopped)
{
    runToRunning();
    engine->SetCurrentPos(0);
    // Installed over the fixture clock for this test only, so each wait inside Stop(true) runs an
    // audio cycle.
    AudioCycleClock audio(clock.Now(), *engine);
    XScopedClock useAudio(&audio);
    engine->Stop(true);
    EXPECT_EQ(kPlaybackStopped, engine->GetPlaybackState());
    EXPECT_EQ(2, audio.cycles); // 3 -> 4 -> 5, then 5 -> 0
    // Both wind-down cycles move, 4 -> 5 and 5 -> 0, each by 480 samples: 2 * 480 = 960.
    EXPECT_EQ(960.0, engine->GetPlayPosition());
}

TEST_F(TransportTest, StopWhenStoppedOnlyLightsStop)
{
    engine->Stop(true);
    EXPECT_EQ(kPlaybackStopped, engine->GetPlaybackState());
    EXPECT_EQ(1.0, value("Stop"));
    engine->CheckForStartStop();
    EXPECT_EQ(kPlaybackStopped, engine->GetPlaybackState());
}

// ---- Idle work --------------------------------------------------------------------------------

TEST_F(TransportTest, IdlePassesPublishThePlayPosition)
{
    runToRunning();
    engine->SetCurrentPos(1234);
    engine->IdleTransport();
    EXPECT_EQ(1234.0, value("engineTime"));
    EXPECT_EQ(1234.0, GetPlayPosition());
    EXPECT_TRUE(IsRunning());
    EXPECT_TRUE(IsTransporting());

    // A far-off position checks that the published engineTime is capped.
    engine->SetCurrentPos(1e13);
    engine->IdleTransport();
    EXPECT_EQ(4147199999.0, value("engineTime")); // a day at most
}

TEST_F(TransportTest, AStoppedTransportIsCuedAtMostEveryTwoThousandTicks)
{
    engine->SetCurrentPos(5000);
    const int before = engine->cues;
    // SetUp reset the cue stamp to now, so fewer than 2000 ticks have passed and no cue happens
    // yet.
    engine->IdleTransport();
    EXPECT_EQ(before, engine->cues);
    advanceTicks(2010);
    engine->IdleTransport();
    EXPECT_EQ(before + 1, engine->cues);
    engine->IdleTransport();
    advanceTicks(2010);
    // The position has not changed since the last cue, so it is not cued again.
    engine->IdleTransport(); // cued there already
    EXPECT_EQ(before + 1, engine->cues);
    // ForceReCue makes the next due idle pass cue even though the position is unchanged.
    engine->ForceReCue();
    advanceTicks(2010);
    engine->IdleTransport();
    EXPECT_EQ(before + 2, engine->cues);

    engine->SetTransportMode(kTransportPlay, false); // moving: no idle cue
    engine->SetCurrentPos(9000);
    advanceTicks(2010);
    engine->IdleTransport();
    EXPECT_EQ(before + 2, engine->cues);
}

// ---- Threads ----------------------------------------------------------------------------------

TEST(TransportThreadTest, AnAudioThreadAndTheMainThreadMeetThroughRequests)
{
    // No fixture here, so there is no manual clock; Eventually bounds the wait by time.
    SetSampleRate(48000.0f);
    ITransportEngine engine;
    engine.RegisterParams("transport");
    std::atomic<bool> quit{false};
    std::thread audio([&] {
        while (!quit.load())
        {
            engine.CheckForStartStop();
            engine.AdvancePlaybackState(64);
            float from = 0, to = 0;
            engine.GetPlaybackSpeedRampThisCycle(from, to);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 3; ++round)
    {
        engine.Play();
        // Bounded by time, not by a count of turns: on a loaded machine the audio thread
        // may wait long for its turn.
        ASSERT_TRUE(Eventually([&] { return engine.IsRunning(); }));
        engine.SetLoopRange(0, 1e9);
        // Stop(true) returns only after the audio thread has finished the stop, so the stopped
        // state can be checked at once.
        engine.Stop(true);
        EXPECT_EQ(kPlaybackStopped, engine.GetPlaybackState());
    }
    quit = true;
    audio.join();
    // Playback ran in each round, so the position must have moved past 0.
    EXPECT_GT(engine.GetPlayPosition(), 0.0);
}
