/*
 * Tests a parameter that holds a time position as a sample count. Times given as time code or as
 * bars are converted to samples, and each parameter shows its value in its own format. At 48000
 * samples per second, one frame is 1600 samples and a day is 4147200000 samples, so values cap at
 * 4147199999. The file also checks the nesting play lock count, including across threads. It also
 * checks the transport queries, which find the switches and the engine time by their registered
 * transport paths.
 */
#include "model/TimeParam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/FloatParam.h"
#include "model/XParamRegistry.h"
#include "ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

XParamInfo timeRecord(char const* name, double defaultValue = 0.0)
{
    return ParamRecord(7, name, kUnitsTime, 0.0, 1.0, 1, 0, defaultValue);
}

// Every test runs at 48000 samples per second and 30 frames per second.
class TimeParamTest : public ::testing::Test
{
protected:
    // Conversions between time code and samples depend on this rate, so it is set before each
    // test.
    void SetUp() override { SetSampleRate(48000.0f); }
};

} // namespace

// ---- Construction -------------------------------------------------------------------------

TEST_F(TimeParamTest, UnitsOfTimeMakeATimeParameterFromItsDefault)
{
    XParamInfo info = timeRecord("Loop Start", 96000.0);
    // kUnitsTime makes the factory build a TimeParam, and its default of 96000 samples is kept
    // even though the record's max is 1.
    std::unique_ptr<XParam> made(CreateParam(&info, nullptr, 0, false));
    ASSERT_NE(nullptr, dynamic_cast<TimeParam*>(made.get()));
    EXPECT_EQ(kParamClassTime, made->GetParamClass());
    EXPECT_EQ(96000.0, made->GetValue());
    EXPECT_STREQ("96000", made->GetStr());
    EXPECT_EQ(7, made->GetPID());

    XParamInfo huge = timeRecord("Far", 1e13);
    TimeParam capped(&huge);
    // 1e13 caps at 24 × 3600 × 48000 − 1 = 4147199999 samples.
    EXPECT_EQ(4147199999.0, capped.GetValue());
}

TEST_F(TimeParamTest, EachConstructorHoldsItsOwnFormat)
{
    // Time code 00:00:01:00 is 48000 samples and two seconds is 96000, unreadable text gives zero,
    // and bars-beats keeps its text with 0 samples.
    struct { TimeParam* param; TimeFormatType format; char const* text; double samples; } cases[] = {
        {new TimeParam("00:00:01:00", kTimeFormatSMPTE), kTimeFormatSMPTE, "00:00:01:00", 48000},
        {new TimeParam("garbage", kTimeFormatSMPTE), kTimeFormatSMPTE, "00:00:00:00", 0},
        {new TimeParam(SMPTE{0, 0, 2, 0, 0}), kTimeFormatSMPTE, "00:00:02:00", 96000},
        {new TimeParam(BBT{2, 3, 4}), kTimeFormatBBT, "2:3:4", 0},
        {new TimeParam(kTimeFormatSMPTE), kTimeFormatSMPTE, "00:00:00:00", 0},
        {new TimeParam(1600.0), kTimeFormatSamples, "1600", 1600},
    };
    for (auto& c : cases)
    {
        // Each parameter is deleted at the end of its own pass.
        std::unique_ptr<TimeParam> owned(c.param);
        EXPECT_EQ(c.format, owned->GetTimeFormat()) << c.text;
        EXPECT_STREQ(c.text, owned->GetStr());
        EXPECT_STREQ(c.text, owned->GetDisplayStr());
        EXPECT_EQ(c.samples, owned->GetValue()) << c.text;
    }
}

// ---- Setting ------------------------------------------------------------------------------

TEST_F(TimeParamTest, SettingTheSameSampleCountChangesNothingAndSendsNothing)
{
    NoticeRecorder watcher; // outlives the parameter, which tells it that it goes away
    TimeParam param(0.0);
    param.AddWatcher(&watcher, 3, false);
    // Zero given as samples, as time code or as input is no change, so each call returns false
    // without a notice.
    EXPECT_FALSE(param.SetValue(0.0, true));
    EXPECT_FALSE(param.SetValueTime(XTime(SMPTE{0, 0, 0, 0, 0}), true));
    EXPECT_FALSE(param.ReadValue(0.0, true));
    EXPECT_EQ(0u, watcher.Count());
}

TEST_F(TimeParamTest, ValuesEnterAsSamplesOrTimesWithTheirNotices)
{
    NoticeRecorder watcher; // outlives the parameter, which tells it that it goes away
    TimeParam param(0.0);
    param.AddWatcher(&watcher, 3, false);

    EXPECT_TRUE(param.SetValue(48000.0, true));
    EXPECT_TRUE(param.ReadValue(96000.0, true));
    EXPECT_TRUE(param.SetValueTime(XTime(SMPTE{0, 0, 3, 0, 0}), true));
    EXPECT_TRUE(param.ReadValueTime(XTime(192000.0), true));
    EXPECT_TRUE(param.SetValue(10.0, false));
    // There are four codes for five changes: only ReadValue gives an input notice, ReadValueTime
    // reports a plain change, and the last change was silent.
    EXPECT_EQ((std::vector<unsigned int>{kParamChanged, kParamInputChanged, kParamChanged, kParamChanged}),
              watcher.Codes());
    EXPECT_EQ(10.0, param.GetValue());

    EXPECT_TRUE(param.SetValue(1e13, true));
    EXPECT_EQ(4147199999.0, param.GetValue());
}

TEST_F(TimeParamTest, ATimeCodeParameterShowsSamplesAsTimeCode)
{
    TimeParam param(kTimeFormatSMPTE);
    EXPECT_TRUE(param.SetValue(48000.0, true));
    EXPECT_STREQ("00:00:01:00", param.GetStr());
    EXPECT_EQ(kTimeFormatSMPTE, param.GetTimeFormat());
    EXPECT_EQ(48000.0, param.GetValue());
}

TEST_F(TimeParamTest, TextAutomationResetAndInputEventsAreRefused)
{
    NoticeRecorder watcher;
    TimeParam param(1600.0);
    param.AddWatcher(&watcher, 0, false);
    XParamEvent event{kParamEventValue, 5.0f, 0, 0};
    // Text, automation, reset and input events all leave the value at 1600 and send nothing.
    EXPECT_FALSE(param.SetValue("00:00:01:00", true));
    EXPECT_FALSE(param.ReadValue("3200", true));
    EXPECT_FALSE(param.SetValueAutomated(3200.0, true));
    EXPECT_FALSE(param.Reset());
    EXPECT_FALSE(param.ReadInputEvent(event));
    EXPECT_EQ(1600.0, param.GetValue());
    EXPECT_EQ(0u, watcher.Count());

    // The conversions for a given number report "error" or 0, and the default reads 0 although the
    // parameter was built with 1600.
    EXPECT_STREQ("error", param.GetStr(5.0));
    EXPECT_STREQ("error", param.GetDisplayStr(5.0));
    EXPECT_EQ(0.0, param.StepToVal(4));
    EXPECT_EQ(0u, param.ValToStep(4.0));
    EXPECT_EQ(0.0, param.GetDefaultValue());
}

struct DeltaCase
{
    TimeFormatType format;
    double start;
    int32_t steps;
    bool changed;
    double end;
};

TEST_F(TimeParamTest, StepsMoveByWholeFramesWithinADay)
{
    // One step is one frame of 1600 samples. So 30 steps from 0 reach 48000, −1 from 1000 clamps
    // to 0, and +1 near the cap clamps to 4147199999. Steps that end where they began, such as −5
    // from 0 or 0 steps, return false.
    DeltaCase const cases[] = {
        {kTimeFormatSamples, 0, -5, false, 0},
        {kTimeFormatSamples, 0, 30, true, 48000},
        {kTimeFormatSamples, 48000, -10, true, 32000},
        {kTimeFormatSamples, 1000, -1, true, 0},
        {kTimeFormatSamples, 4147199000.0, 1, true, 4147199999.0},
        {kTimeFormatSMPTE, 0, 1, true, 1600},
        {kTimeFormatSMPTE, 48000, -30, true, 0},
        {kTimeFormatSamples, 1600, 0, false, 1600},
    };
    for (DeltaCase const& c : cases)
    {
        NoticeRecorder watcher;
        TimeParam param(c.format);
        // The start is set silently before the watcher joins, so its count holds only the step's
        // notice.
        param.SetValue(c.start, false);
        param.AddWatcher(&watcher, 0, false);
        EXPECT_EQ(c.changed, param.DeltaSteps(c.steps, true)) << c.start << " " << c.steps;
        EXPECT_EQ(c.end, param.GetValue()) << c.start << " " << c.steps;
        EXPECT_EQ(c.changed ? 1u : 0u, watcher.Count());
        EXPECT_EQ(c.format, param.GetTimeFormat());
    }
}

// ---- Play lock ----------------------------------------------------------------------------

TEST(PlayLockTest, PlaybackIsLockedWhileAnyLockLives)
{
    EXPECT_FALSE(IsPlayLocked());
    {
        XPlayLock outer;
        EXPECT_TRUE(IsPlayLocked());
        {
            XPlayLock inner;
            EXPECT_TRUE(IsPlayLocked());
        }
        // Locks count up while they live, so the inner one ending leaves the outer one still
        // locking.
        EXPECT_TRUE(IsPlayLocked());
    }
    EXPECT_FALSE(IsPlayLocked());
}

TEST(PlayLockTest, LocksTakenOnManyThreadsBalanceOut)
{
    std::vector<std::thread> threads;
    // Four threads each take and drop 2000 locks, and afterwards the shared count must be back at
    // 0.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i)
            {
                XPlayLock lock;
                if (!IsPlayLocked())
                    ADD_FAILURE() << "unlocked while a lock lives";
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(IsPlayLocked());
    EXPECT_EQ(0, gPlayLockCount);
}

// ---- Transport queries ------------------------------------------------------------------

namespace {

// The five transport switches and the engine time, registered for the test's lifetime.
class TransportParams
{
public:
    explicit TransportParams(bool withFForward = true)
    {
        // Each switch is a whole-number parameter from 0 to 2, registered by path. The vector owns
        // the switches, so they go away with the object, and the last test relies on that for
        // nothing to outlast its scope.
        char const* names[] = {"IsRunning", "Play", "Rewind", "Record", "FForward"};
        for (char const* name : names)
        {
            // Leaving FForward out lets a test see the queries with one switch missing.
            if (!withFForward && std::string(name) == "FForward")
                continue;
            XParamInfo info = ParamRecord(0, "", kUnitsWhole, 0.0, 2.0, 1);
            auto* param = new FloatParam(&info);
            EXPECT_TRUE(param->Register("transport\\%s", name));
            m_Switches.emplace_back(param);
        }
        EXPECT_TRUE(m_Time.Register("transport\\engineTime"));
    }
    void Set(char const* name, double value)
    {
        // The switch is looked up by path rather than kept, and an ASSERT here only leaves this
        // helper, not the test.
        XParam* param = FindParam("transport\\%s", name);
        ASSERT_NE(nullptr, param) << name;
        param->SetValue(value, false);
    }
    TimeParam& Time() { return m_Time; }

private:
    std::vector<std::unique_ptr<FloatParam>> m_Switches;
    TimeParam m_Time{kTimeFormatSamples};
};

} // namespace

TEST(TransportQueryTest, WithoutTransportParametersTheTransportIsStopped)
{
    // With nothing registered, the queries report a stopped transport at position 0.
    EXPECT_FALSE(IsRunning());
    EXPECT_FALSE(IsTransporting());
    EXPECT_EQ(0.0, GetPlayPosition());
}

TEST(TransportQueryTest, AnyLitSwitchMeansTheTransportMoves)
{
    // Lighting IsRunning makes both queries true, while any other switch makes only IsTransporting
    // true.
    struct { char const* lit; bool running; bool transporting; } const cases[] = {
        {nullptr, false, false},     {"IsRunning", true, true}, {"Play", false, true},
        {"Rewind", false, true},     {"Record", false, true},   {"FForward", false, true},
    };
    for (auto const& c : cases)
    {
        TransportParams params;
        if (c.lit)
            params.Set(c.lit, 1.0);
        EXPECT_EQ(c.running, IsRunning()) << (c.lit ? c.lit : "none");
        EXPECT_EQ(c.transporting, IsTransporting()) << (c.lit ? c.lit : "none");
    }
}

TEST(TransportQueryTest, ASwitchMissingMeansTheTransportDoesNotMove)
{
    TransportParams params(false);
    params.Set("IsRunning", 1.0);
    EXPECT_TRUE(IsRunning());
    // One missing switch makes IsTransporting false even with IsRunning lit.
    EXPECT_FALSE(IsTransporting());
}

TEST(TransportQueryTest, PlayPositionIsTheEngineTimeInSamples)
{
    SetSampleRate(48000.0f);
    {
        TransportParams params;
        // The play position follows each new engine time directly, in samples.
        params.Time().SetValue(12345.0, true);
        EXPECT_EQ(12345.0, GetPlayPosition());
        params.Time().SetValue(54321.0, true);
        EXPECT_EQ(54321.0, GetPlayPosition());
    }
    // The parameters are gone: nothing remembered outlives them.
    EXPECT_EQ(0.0, GetPlayPosition());
    EXPECT_FALSE(IsRunning());
}
