/*
 * Tests XABGroup, which keeps two snapshots, A and B, of the parameters added to it. It swaps them
 * when the selector parameter it watches changes, and it glides from one to the other over the
 * morph time when the trigger is set. Time comes from an XManualClock installed through
 * XScopedClock. Each test sets the tick count exactly before calling IdleMorphing, and each call
 * makes one step. PrepareSnapshots fixes the setup order: the values set before SetABParam become
 * B, then A is applied, and the values set afterwards are the live A values.
 */
#include "model/XABGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "foundation/XClock.h"
#include "model/FloatParam.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "tests/model/ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

XParamInfo Record(char const* name, int32_t units, double min, double max)
{
    return ParamRecord(-1, name, units, min, max, 101);
}

// Moves the process's tick count (XGetTicks) to an exact value of the 60 Hz tick times 17.
void SetTickCount(XManualClock& clock, uint64_t sixtiethsOfASecond)
{
    // Turns sixtieths of a second into nanoseconds, rounding up: (n * 50000000 + 2) / 3 is the
    // ceiling of n * 16666666.67. For 1 sixtieth it gives 16666667 ns, so the clock never sits
    // just short of the tick it asks for.
    clock.SetNanoseconds((sixtiethsOfASecond * 50000000u + 2u) / 3u);
}

// A group of two parameters with a selector, a trigger and a morph time, all outside it.
class ABFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        first = new FloatParam(&valueInfo);
        second = new FloatParam(&valueInfo);
        // The two parameters take record indices 0 and 1, which are the second argument of
        // GetSnapshotValue.
        group.AddParam(first, 0, true);
        group.AddParam(second, 1, true);
    }

    // Snapshot B gets b1 and b2, then the parameters hold a1 and a2 with A active.
    void PrepareSnapshots(double a1, double a2, double b1, double b2)
    {
        first->SetValue(b1, false);
        second->SetValue(b2, false);
        group.SetABParam(&selector); // selector at 0: present values go into B, A applied
        first->SetValue(a1, false);
        second->SetValue(a2, false);
    }

    XManualClock clock{1};
    XScopedClock useClock{&clock};
    NoticeRecorder log; // outlives the parameters it watches
    XParamInfo valueInfo = Record("Value", kUnitsPlain, 0.0, 10.0);
    XParamInfo switchInfo = Record("AB", kUnitsOnOff, 0.0, 1.0);
    XParamInfo timeInfo = Record("MorphTime", kUnitsSeconds, 0.0, 100.0);
    // Declared before group, so the group is destroyed first and stops watching them while they
    // still exist.
    FloatParam selector{&switchInfo};
    FloatParam trigger{&switchInfo};
    FloatParam morphTime{&timeInfo};
    XABGroup group;
    FloatParam* first = nullptr;
    FloatParam* second = nullptr;
};

} // namespace

TEST_F(ABFixture, SelectorSwapsSnapshots)
{
    PrepareSnapshots(1.0, 2.0, 5.0, 6.0);

    // Switching to B applies 5 and 6 and stores the live values 1 and 2 into snapshot A; switching
    // back does the reverse.
    selector.SetValue(1.0, true);
    EXPECT_EQ(first->GetValue(), 5.0);
    EXPECT_EQ(second->GetValue(), 6.0);
    EXPECT_EQ(group.GetSnapshotValue(0, 0), 1.0f);
    EXPECT_EQ(group.GetSnapshotValue(0, 1), 2.0f);

    selector.SetValue(0.0, true);
    EXPECT_EQ(first->GetValue(), 1.0);
    EXPECT_EQ(second->GetValue(), 2.0);
    EXPECT_EQ(group.GetSnapshotValue(1, 0), 5.0f);
    EXPECT_EQ(group.GetSnapshotValue(1, 1), 6.0f);
}

TEST_F(ABFixture, AppliedSnapshotValuesArriveAsUserInput)
{
    PrepareSnapshots(1.0, 2.0, 5.0, 6.0);
    first->AddWatcher(&log, 0, false);

    selector.SetValue(1.0, true);
    // Applying B sends exactly one notice to first's watcher, with the user-input code rather than
    // the plain change code.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Codes()[0], kParamInputChanged);
}

TEST_F(ABFixture, SecondSelectorAndNullSelectorAreRefused)
{
    FloatParam other(&switchInfo);
    // A null selector is refused and makes no snapshots; once a selector is set, a second one is
    // not watched.
    group.SetABParam(nullptr);
    EXPECT_EQ(group.GetSnapshotCount(), 0);
    group.SetABParam(&selector);
    group.SetABParam(&other);
    EXPECT_TRUE(selector.HasWatcher(&group, 0));
    EXPECT_FALSE(other.HasWatcher(&group, 0));
}

TEST_F(ABFixture, SetABParamKeepsSnapshotsLongEnoughForTheRecords)
{
    FloatParam firstSelector(&switchInfo);
    XABGroup reused;
    FloatParam* only = new FloatParam(&valueInfo);
    reused.AddParam(only, 0, true);
    only->SetValue(3.0, false);
    reused.SetABParam(&firstSelector); // B = 3, A (0) applied
    ASSERT_EQ(reused.GetSnapshotCount(), 1);
    // One snapshot entry per record: B took the 3 that was present, and applying A reset the value
    // to 0.
    EXPECT_EQ(reused.GetSnapshotValue(1, 0), 3.0f);
    EXPECT_EQ(only->GetValue(), 0.0);
}

TEST_F(ABFixture, MorphGlidesThenLandsOnTheOtherSnapshot)
{
    PrepareSnapshots(0.0, 10.0, 4.0, 2.0);
    selector.AddWatcher(&log, 0, false);
    morphTime.SetValue(3.4, false); // 3400 ticks, 200 sixtieths of a second
    group.SetMorphParams(&trigger, &morphTime);

    // Morph from tick 1000 to 1200 sixtieths; at 1100, (1100 - 1000) * 17 = 1700 of 3400 ticks is
    // half.
    SetTickCount(clock, 1000);
    trigger.SetValue(1.0, true);

    SetTickCount(clock, 1100); // halfway
    group.IdleMorphing();
    // Halfway: 0 to 4 gives 2 and 10 to 2 gives 6, while the selector and trigger keep their
    // values during the glide.
    EXPECT_FLOAT_EQ(first->GetValue(), 2.0);
    EXPECT_FLOAT_EQ(second->GetValue(), 6.0);
    EXPECT_EQ(trigger.GetValue(), 1.0);
    EXPECT_EQ(selector.GetValue(), 0.0);

    // At 1200 the full 3400 ticks have passed: the values land on B, the selector flips to 1 with
    // one kParamChanged, and the trigger goes back to 0.
    SetTickCount(clock, 1200);
    group.IdleMorphing();
    EXPECT_EQ(first->GetValue(), 4.0);
    EXPECT_EQ(second->GetValue(), 2.0);
    EXPECT_EQ(selector.GetValue(), 1.0);
    EXPECT_EQ(trigger.GetValue(), 0.0);
    EXPECT_EQ(log.Codes(), std::vector<unsigned int>{kParamChanged});
    // The flip went past the group: A still holds what the glide started from.
    EXPECT_EQ(group.GetSnapshotValue(0, 0), 0.0f);
    EXPECT_EQ(group.GetSnapshotValue(0, 1), 10.0f);

    // Once the morph has ended, another idle call changes nothing.
    group.IdleMorphing(); // the morph is over
    EXPECT_EQ(first->GetValue(), 4.0);
}

TEST_F(ABFixture, IdleMorphingMakesOneStepPerCall)
{
    PrepareSnapshots(0.0, 0.0, 10.0, 10.0);
    // One second is 60 sixtieths, or 1020 of the 10200 ticks, so from 0 toward 10 the calls give
    // 1, 2 and 3.
    morphTime.SetValue(10.2, false); // 10200 ticks: a tenth of the way per second
    group.SetMorphParams(&trigger, &morphTime);
    first->AddWatcher(&log, 0, false);

    SetTickCount(clock, 60);
    trigger.SetValue(1.0, true);
    for (uint64_t step = 1; step <= 3; ++step)
    {
        SetTickCount(clock, 60 + step * 60); // one second per call
        group.IdleMorphing();
        // Every call sends one notice, and the trigger stays on while the morph runs.
        EXPECT_EQ(log.Count(), step);
        EXPECT_FLOAT_EQ(first->GetValue(), static_cast<double>(step));
        EXPECT_EQ(trigger.GetValue(), 1.0);
    }
}

TEST_F(ABFixture, MorphSurvivesTheTickCounterWrapping)
{
    PrepareSnapshots(0.0, 0.0, 10.0, 10.0);
    morphTime.SetValue(2.04, false); // 2040 ticks, 120 sixtieths of a second
    group.SetMorphParams(&trigger, &morphTime);

    const uint64_t wrapAt = (uint64_t{1} << 32) / 17 + 1; // 17 * wrapAt passes 2^32
    SetTickCount(clock, wrapAt - 30);
    // The morph starts 30 sixtieths before the wrap, and its 120 sixtieths end 90 after it.
    trigger.SetValue(1.0, true);

    SetTickCount(clock, wrapAt + 30); // halfway, the counter has wrapped
    // Confirms that the tick count has wrapped to a small value before the halfway check.
    ASSERT_LT(XGetTicks(), 17u * 60u);
    group.IdleMorphing();
    EXPECT_FLOAT_EQ(first->GetValue(), 5.0);
    EXPECT_EQ(trigger.GetValue(), 1.0);

    SetTickCount(clock, wrapAt + 90);
    group.IdleMorphing();
    EXPECT_EQ(first->GetValue(), 10.0);
    EXPECT_EQ(trigger.GetValue(), 0.0);
}

TEST_F(ABFixture, OnOffParamsTakeTheFloorOfTheGlide)
{
    struct Case
    {
        double from;
        double to;
        double midway;
    } const cases[] = {
        {0.0, 1.0, 0.0}, // stays off until the end
        {1.0, 0.0, 0.0}, // drops at the first step
    };
    for (auto const& c : cases)
    {
        FloatParam ab(&switchInfo);
        FloatParam go(&switchInfo);
        FloatParam seconds(&timeInfo);
        XABGroup switches;
        auto* power = new FloatParam(&switchInfo);
        switches.AddParam(power, 0, true);
        // A 1-second morph is 1000 ticks, with 17 ticks per sixtieth.
        seconds.SetValue(1.0, false);
        power->SetValue(c.to, false);
        switches.SetABParam(&ab); // B = to, A (default 0) applied
        power->SetValue(c.from, false);
        switches.SetMorphParams(&go, &seconds);

        SetTickCount(clock, 600);
        go.SetValue(1.0, true);
        SetTickCount(clock, 601);
        switches.IdleMorphing();
        EXPECT_EQ(power->GetValue(), c.midway) << c.from << " to " << c.to;
        // 58 sixtieths is 986 ticks, still short of 1000; 59 is 1003, which ends the morph and
        // lands on the target.
        SetTickCount(clock, 658); // 986 of 1000 ticks
        switches.IdleMorphing();
        EXPECT_EQ(power->GetValue(), c.midway) << c.from << " to " << c.to;
        SetTickCount(clock, 659);
        switches.IdleMorphing();
        EXPECT_EQ(power->GetValue(), c.to) << c.from << " to " << c.to;
    }
}

TEST_F(ABFixture, TriggerResetFromOutsideEndsTheMorphWithoutFinalValues)
{
    PrepareSnapshots(0.0, 0.0, 10.0, 10.0);
    morphTime.SetValue(1.0, false);
    group.SetMorphParams(&trigger, &morphTime);
    SetTickCount(clock, 60);
    trigger.SetValue(1.0, true);
    // Resetting the trigger from outside straight after the start ends the morph.
    trigger.SetValue(0.0, true);

    // Long after the morph time has passed, neither the B values nor the selector flip are
    // applied.
    SetTickCount(clock, 600);
    group.IdleMorphing();
    EXPECT_EQ(first->GetValue(), 0.0);
    EXPECT_EQ(selector.GetValue(), 0.0);
}

TEST_F(ABFixture, NoticesWaitWhileSnapshotsDoNotMatchTheRecords)
{
    PrepareSnapshots(1.0, 2.0, 5.0, 6.0);
    // The third parameter has a record but no snapshot entry, so the swap applies nothing and the
    // A values stay.
    group.AddParam(new FloatParam(&valueInfo), 2, true); // now three records, two entries

    selector.SetValue(1.0, true);
    EXPECT_EQ(first->GetValue(), 1.0);
    EXPECT_EQ(second->GetValue(), 2.0);
}

TEST(XABGroup, DestroyedGroupStopsWatching)
{
    XParamInfo info = Record("AB", kUnitsOnOff, 0.0, 1.0);
    FloatParam selector(&info);
    FloatParam trigger(&info);
    FloatParam seconds(&info);
    {
        XABGroup group;
        group.SetABParam(&selector);
        group.SetMorphParams(&trigger, &seconds);
        // Each of the three parameters has the group as its one watcher.
        EXPECT_EQ(selector.CountWatchers(), 1);
        EXPECT_EQ(trigger.CountWatchers(), 1);
        EXPECT_EQ(seconds.CountWatchers(), 1);
    }
    EXPECT_EQ(selector.CountWatchers(), 0);
    EXPECT_EQ(trigger.CountWatchers(), 0);
    EXPECT_EQ(seconds.CountWatchers(), 0);
    selector.SetValue(1.0, true); // no notice reaches the group that is gone
}

TEST(XABGroup, WatchedParamsThatGoAwayAreDropped)
{
    XParamInfo info = Record("AB", kUnitsOnOff, 0.0, 1.0);
    XABGroup group;
    {
        FloatParam selector(&info);
        FloatParam trigger(&info);
        FloatParam seconds(&info);
        group.SetABParam(&selector);
        group.SetMorphParams(&trigger, &seconds);
        trigger.SetValue(1.0, true);
    }
    group.IdleMorphing(); // ASan reports a use of a destroyed parameter here or below
    FloatParam next(&info);
    group.SetABParam(&next); // the place is free again
    EXPECT_TRUE(next.HasWatcher(&group, 0));
}
