/*
 * Tests for XProxyParam, a parameter that forwards values, ranges, text and input to a target
 * parameter and re-sends the target's notices to its own watchers as coming from itself. The
 * target is set directly with SetTarget, or picked by index from a list of source parameters,
 * where a selector parameter's value can supply that index. The fixture watches the proxy with a
 * NoticeRecorder, so each test can check which notice codes reached the proxy's watchers. Other
 * tests cover what happens when a target, source, selector or the proxy itself is destroyed, as
 * well as chains of proxies and the proxy's own input procedure.
 */
#include "model/XProxyParam.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

using Codes = std::vector<unsigned int>;

// Builds an unnamed parameter description with id 0 covering min..max in the given number of
// steps. For example, range(0.0, 10.0, 11) gives steps of 1.0.
XParamInfo range(double min, double max, uint32_t steps, int32_t units = kUnitsPlain)
{
    return ParamRecord(0, "", units, min, max, steps);
}

class XProxyParamTest : public ::testing::Test
{
protected:
    // The info members are declared before the FloatParams that point at them, so each one is
    // initialized before it is used.
    XParamInfo gainInfo = range(0.0, 10.0, 11);
    FloatParam gainA{&gainInfo};
    FloatParam gainB{&gainInfo};
    // Four whole-number steps over 0..3. A selector value of 3 is therefore one index past the two
    // sources that the selector tests add.
    XParamInfo selectorInfo = range(0.0, 3.0, 4, kUnitsWhole);
    FloatParam selector{&selectorInfo};
    XProxyParam proxy;
    NoticeRecorder watcher;

    // The watcher is declared after the proxy, so it is destroyed first. TearDown unregisters it
    // so that the proxy never holds a dangling watcher.
    void SetUp() override { proxy.AddWatcher(&watcher, 0, false); }
    void TearDown() override { proxy.RemoveWatcher(&watcher); }
};

} // namespace

// With no target, every getter is expected to return a neutral value, every setter to report
// failure, and no notice to be sent.
TEST_F(XProxyParamTest, WithoutATargetEverythingIsNeutral)
{
    EXPECT_EQ(proxy.GetUnits(), kUnitsProxy);
    EXPECT_EQ(proxy.GetMin(), 0.0);
    EXPECT_EQ(proxy.GetMax(), 1.0);
    EXPECT_EQ(proxy.GetNumSteps(), 1u);
    EXPECT_EQ(proxy.GetValue(), 0.0);
    EXPECT_EQ(proxy.GetDefaultValue(), 0.0);
    EXPECT_STREQ(proxy.GetStr(), "");
    EXPECT_STREQ(proxy.GetDisplayStr(2.0), "");
    EXPECT_FALSE(proxy.IsSwitch());
    EXPECT_EQ(proxy.StepToVal(3), 0.0);
    EXPECT_EQ(proxy.ValToStep(3.0), 0u);
    EXPECT_EQ(proxy.GetProxyTarget(), nullptr);
    EXPECT_FALSE(proxy.SetValue(0.5, true));
    EXPECT_FALSE(proxy.SetValue("1", true));
    EXPECT_FALSE(proxy.ReadValue(0.5, true));
    EXPECT_FALSE(proxy.ReadValue("1", true));
    EXPECT_FALSE(proxy.SetValueAutomated(0.5, true));
    EXPECT_FALSE(proxy.Reset());
    EXPECT_FALSE(proxy.DeltaSteps(1, true));
    EXPECT_FALSE(proxy.ReadInputEvent({kParamEventValue, 1.0f, 0, 0}));
    EXPECT_EQ(proxy.GetParamClass(), kParamClassProxy);
    EXPECT_EQ(proxy.GetInfo(), nullptr);
    EXPECT_EQ(proxy.GetPID(), -1);
    EXPECT_STREQ(proxy.GetName(), "");
    EXPECT_EQ(watcher.Count(), 0u);
}

TEST_F(XProxyParamTest, TargetValuesRangesAndTextsAreForwarded)
{
    gainA.SetValue(4.0, false);
    proxy.SetTarget(&gainA);
    // Going from no target to a target counts as a change that the watchers can see, so exactly
    // one kParamChanged is expected.
    EXPECT_EQ(watcher.Codes(), Codes{kParamChanged}) << "from no target to one";
    EXPECT_EQ(proxy.GetValue(), 4.0);
    EXPECT_EQ(proxy.GetMax(), 10.0);
    EXPECT_EQ(proxy.GetNumSteps(), 11u);
    EXPECT_STREQ(proxy.GetStr(), "4.00");
    EXPECT_EQ(proxy.GetProxyTarget(), &gainA);

    EXPECT_TRUE(proxy.SetValue(6.0, false));
    EXPECT_EQ(gainA.GetValue(), 6.0);
    EXPECT_TRUE(proxy.SetValue("7", false));
    // gainA holds 7 after the text "7" was set. One step on the 0..10 range with 11 steps adds
    // 1.0, giving 8.0.
    EXPECT_TRUE(proxy.DeltaSteps(1, false));
    EXPECT_EQ(gainA.GetValue(), 8.0);
    // Reset acts on the target, and 0.0 is the value expected afterwards.
    EXPECT_TRUE(proxy.Reset());
    EXPECT_EQ(gainA.GetValue(), 0.0);
}

TEST_F(XProxyParamTest, TargetChangesReachTheProxysWatchersWithTheirCode)
{
    proxy.SetTarget(&gainA);
    watcher.Clear();

    gainA.SetValue(2.0, true);
    gainA.ReadValue(3.0, true);
    proxy.ReadValue(4.0, true);

    // A target's SetValue arrives as kParamChanged and its ReadValue as kParamInputChanged. The
    // proxy's own ReadValue goes through the target and comes back with the target's code.
    EXPECT_EQ(watcher.Codes(), (Codes{kParamChanged, kParamInputChanged, kParamInputChanged}));
    EXPECT_EQ(watcher.Notices()[0].param, &proxy);
}

TEST_F(XProxyParamTest, AutomatedTargetChangesReachTheProxysWatchersAsAutomation)
{
    proxy.SetTarget(&gainA);
    watcher.Clear();
    // The automated flag of the notice is kept when it is re-sent, and the notice still names the
    // proxy.
    EXPECT_TRUE(proxy.SetValueAutomated(5.0, true));
    ASSERT_EQ(watcher.Count(), 1u);
    EXPECT_TRUE(watcher.Notices()[0].automated);
    EXPECT_EQ(watcher.Notices()[0].param, &proxy);
}

TEST_F(XProxyParamTest, ChangingTargetNotifiesOnlyWhenWatchersWouldSeeADifference)
{
    struct Case
    {
        char const* what;
        double valueA;
        double valueB;
        bool notified;
    };
    // Both cases switch from gainA to gainB. A notice is expected only when the two values differ,
    // which matches the result of SendNotifyProxy(new, old).
    Case const cases[] = {{"same values", 5.0, 5.0, false}, {"different values", 5.0, 6.0, true}};
    for (Case const& c : cases) {
        XProxyParam switching;
        NoticeRecorder seen;
        gainA.SetValue(c.valueA, false);
        gainB.SetValue(c.valueB, false);
        switching.SetTarget(&gainA);
        // The watcher is added after the first SetTarget, so only the switch to gainB can be
        // counted.
        switching.AddWatcher(&seen, 0, false);

        switching.SetTarget(&gainB);

        EXPECT_EQ(switching.GetTarget(), &gainB) << c.what;
        EXPECT_EQ(seen.Count(), c.notified ? 1u : 0u) << c.what;
        EXPECT_EQ(XProxyParam::SendNotifyProxy(&gainB, &gainA), c.notified) << c.what;
        // Switching to no target always notifies, which adds one more notice in both cases.
        switching.SetTarget(nullptr);
        EXPECT_EQ(seen.Count(), c.notified ? 2u : 1u) << "to no target is always seen";
        switching.RemoveWatcher(&seen);
    }

    XParamInfo otherRange = range(0.0, 5.0, 11);
    FloatParam narrow(&otherRange);
    // narrow spans 0..5 while gainA spans 0..10. The ranges differ, so the parameters count as not
    // similar and a notice is sent.
    EXPECT_TRUE(XProxyParam::SendNotifyProxy(&narrow, &gainA)) << "not similar";
    EXPECT_FALSE(XProxyParam::SendNotifyProxy(&gainA, &gainA));
    EXPECT_TRUE(XProxyParam::SendNotifyProxy(nullptr, &gainA));
    StringParam textA;
    StringParam textB;
    textA.SetValue("x", false);
    textB.SetValue("x", false);
    // String parameters are compared by their text: equal text means no notice, and "x" against
    // "y" means a notice.
    EXPECT_FALSE(XProxyParam::SendNotifyProxy(&textA, &textB));
    textB.SetValue("y", false);
    EXPECT_TRUE(XProxyParam::SendNotifyProxy(&textA, &textB));
}

TEST_F(XProxyParamTest, SelectorChoosesTheTargetAmongTheSources)
{
    struct Case
    {
        double valueB;
        size_t notices;
    };
    // Each case builds a fresh proxy with gainA and gainB as sources 0 and 1. Moving the selector
    // from 0 to 1 should notify only when the two values differ.
    for (Case const c : {Case{5.0, 0}, Case{6.0, 1}}) {
        XProxyParam chooser;
        NoticeRecorder seen;
        selector.SetValue(0.0, false);
        gainA.SetValue(5.0, false);
        gainB.SetValue(c.valueB, false);
        // Sources are added before the selector. SetSelector then picks source 0 at once, because
        // the selector holds 0.
        chooser.AddSrcParam(&gainA);
        chooser.AddSrcParam(&gainB);
        chooser.SetSelector(&selector);
        EXPECT_EQ(chooser.GetTarget(), &gainA);
        chooser.AddWatcher(&seen, 0, false);

        selector.SetValue(1.0, true);

        EXPECT_EQ(chooser.GetTarget(), &gainB);
        EXPECT_EQ(seen.Count(), c.notices) << "values " << 5.0 << " and " << c.valueB;
        // Index 3 is past the two sources, so no target is chosen.
        selector.SetValue(3.0, true);
        EXPECT_EQ(chooser.GetTarget(), nullptr) << "an index past the sources";
        chooser.RemoveWatcher(&seen);
    }
}

TEST_F(XProxyParamTest, SetTargetIsRefusedWhileASelectorOrSourcesAreSet)
{
    proxy.AddSrcParam(&gainA);
    // While sources exist, SetTarget is ignored and gainB does not gain the proxy as a watcher.
    proxy.SetTarget(&gainB);
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    EXPECT_FALSE(gainB.HasWatcher(&proxy, 0));

    // The selector has never been set in this test, and it is expected to pick gainA, the first
    // source. A later SetTarget still has no effect.
    proxy.SetSelector(&selector);
    EXPECT_EQ(proxy.GetTarget(), &gainA);
    proxy.SetTarget(&gainB);
    EXPECT_EQ(proxy.GetTarget(), &gainA);
    EXPECT_FALSE(gainB.HasWatcher(&proxy, 0));
}

TEST_F(XProxyParamTest, SourcesCanBeReplacedAndChosenByIndex)
{
    proxy.AddSrcParam(&gainA);
    // Replacing a slot moves the proxy's watch from the old parameter to the new one.
    proxy.SetSrcParam(0, &gainB);
    EXPECT_FALSE(gainA.HasWatcher(&proxy, 0)) << "the replaced source is no longer watched";
    EXPECT_TRUE(gainB.HasWatcher(&proxy, 0));
    // Index 1 equals the current count, so the call appends. Indexes outside 0..count-1 read as
    // nullptr, and SetSrcParam(-1, ...) leaves the count at 2.
    proxy.SetSrcParam(1, &gainA);
    EXPECT_EQ(proxy.GetSrcParam(1), &gainA);
    EXPECT_EQ(proxy.GetSrcParam(2), nullptr);
    EXPECT_EQ(proxy.GetSrcParam(-1), nullptr);
    proxy.SetSrcParam(-1, &gainA);
    EXPECT_EQ(proxy.CountSrcParams(), 2);

    proxy.SetTargetIndex(1);
    EXPECT_EQ(proxy.GetTarget(), &gainA);
    // A negative index is ignored and the current target stays. An index past the sources clears
    // the target.
    proxy.SetTargetIndex(-1);
    EXPECT_EQ(proxy.GetTarget(), &gainA);
    proxy.SetTargetIndex(5);
    EXPECT_EQ(proxy.GetTarget(), nullptr);
}

TEST_F(XProxyParamTest, ReplacedSourceThatIsTheTargetHandsTheTargetToItsReplacement)
{
    auto* replaced = new FloatParam(&gainInfo);
    proxy.AddSrcParam(replaced);
    proxy.SetTargetIndex(0);
    ASSERT_EQ(proxy.GetTarget(), replaced);

    gainB.SetValue(4.0, false);
    watcher.Clear();
    // The replaced source was the target, so the replacement takes over. Its value of 4.0 differs
    // from what was seen before, which produces one kParamChanged.
    proxy.SetSrcParam(0, &gainB);
    // Deleting the old source only after the swap shows that the proxy no longer refers to it or
    // watches it.
    delete replaced; // no longer watched: the proxy must not be left holding it

    EXPECT_EQ(proxy.GetTarget(), &gainB);
    EXPECT_EQ(proxy.GetValue(), 4.0);
    EXPECT_EQ(watcher.Codes(), Codes{kParamChanged}) << "the value seen through the proxy changed";
}

TEST_F(XProxyParamTest, DestroyedTargetIsDroppedWithoutANoticeToTheProxysWatchers)
{
    auto* target = new FloatParam(&gainInfo);
    proxy.SetTarget(target);
    watcher.Clear();
    // Deleting the target clears it without sending any notice. After that, the proxy falls back
    // to its neutral value of 0.0.
    delete target;
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    EXPECT_EQ(watcher.Count(), 0u);
    EXPECT_EQ(proxy.GetValue(), 0.0);
}

TEST_F(XProxyParamTest, DestroyedSelectorOrSourceIsNeverChosenAgain)
{
    auto* source = new FloatParam(&gainInfo);
    auto* chooser = new FloatParam(&selectorInfo);
    proxy.AddSrcParam(source);
    proxy.AddSrcParam(&gainA);
    proxy.SetSelector(chooser);
    EXPECT_EQ(proxy.GetTarget(), source);

    // A destroyed source leaves a null slot behind. Selecting that index afterwards gives no
    // target.
    delete source;
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    EXPECT_EQ(proxy.GetSrcParam(0), nullptr);
    proxy.SetTargetIndex(0);
    EXPECT_EQ(proxy.GetTarget(), nullptr);

    proxy.SetTargetIndex(1);
    // A destroyed selector is cleared, and so is the target it had chosen.
    delete chooser;
    EXPECT_EQ(proxy.GetSelector(), nullptr);
    EXPECT_EQ(proxy.GetTarget(), nullptr);
}

TEST_F(XProxyParamTest, DestroyedProxyStopsWatchingEverything)
{
    {
        // The proxy watches each source and its selector exactly once. Its destructor must remove
        // all of these watches, including the watch on a directly set target.
        XProxyParam shortLived;
        shortLived.AddSrcParam(&gainA);
        shortLived.SetSelector(&selector);
        EXPECT_EQ(gainA.CountWatchers(), 1);
        EXPECT_EQ(selector.CountWatchers(), 1);
    }
    EXPECT_EQ(gainA.CountWatchers(), 0);
    EXPECT_EQ(selector.CountWatchers(), 0);

    {
        XProxyParam direct;
        direct.SetTarget(&gainB);
    }
    EXPECT_EQ(gainB.CountWatchers(), 0);
}

TEST_F(XProxyParamTest, ChainOfProxiesLeadsToTheLastParameter)
{
    XProxyParam outer;
    proxy.SetTarget(&gainA);
    outer.SetTarget(&proxy);
    // GetProxyTarget follows the chain through the inner proxy to the parameter at the end.
    // Notices from that parameter pass through both proxies.
    EXPECT_EQ(outer.GetProxyTarget(), &gainA);
    NoticeRecorder outerWatcher;
    outer.AddWatcher(&outerWatcher, 0, false);
    gainA.SetValue(9.0, true);
    EXPECT_EQ(outerWatcher.Codes(), Codes{kParamChanged});
    outer.RemoveWatcher(&outerWatcher);
}

TEST_F(XProxyParamTest, OwnInputProcedureVetsEveryInputBeforeTheTarget)
{
    // The procedure is a captureless lambda passed where a plain function is expected, so it
    // records into a static instead of a captured variable. The static is cleared first because it
    // lives across test runs.
    static std::vector<InputState> s_Phases;
    s_Phases.clear();
    proxy.SetTarget(&gainA);
    proxy.SetInputProc(
        [](XParam*, double& value, XParamUserWord, InputState phase) {
            s_Phases.push_back(phase);
            // Returning false vetoes the input. Any value above 8.0 is refused, so ReadValue(9.0)
            // fails and gainA keeps 3.0.
            return value <= 8.0;
        },
        0);

    EXPECT_TRUE(proxy.ReadValue(3.0, true));
    EXPECT_FALSE(proxy.ReadValue(9.0, true));
    proxy.BeginInput();
    // BeginInput is delivered to the procedure as kInputBegin instead of starting the target's
    // switch hold.
    EXPECT_FALSE(gainA.IsSwitchHeld()) << "the procedure stands in for the target's gesture";
    // According to the message, this step event would lead to 10, which is above the limit and so
    // is vetoed.
    EXPECT_TRUE(proxy.ReadInputEvent({kParamEventSteps, 20.0f, 0, 0}) == false) << "10 is vetoed";
    // A fraction of 0.5 over 0..10 gives 5.0. The procedure allows it, and the value reaches
    // gainA.
    EXPECT_TRUE(proxy.ReadInputEvent({kParamEventFraction, 0.5f, 0, 0}));
    EXPECT_EQ(gainA.GetValue(), 5.0);
    proxy.EndInput();
    // Expected order: two ReadValue calls, then Begin, two input events and End, with each value
    // passed to the procedure as kInputValue.
    EXPECT_EQ(s_Phases, (std::vector<InputState>{kInputValue, kInputValue, kInputBegin, kInputValue, kInputValue,
                                                 kInputEnd}));
}

TEST_F(XProxyParamTest, WithoutItsOwnInputProcedureInputGoesToTheTarget)
{
    XParamInfo onOffInfo = range(0.0, 1.0, 2, kUnitsOnOff);
    FloatParam onOff(&onOffInfo);
    proxy.SetTarget(&onOff);
    proxy.BeginInput();
    EXPECT_TRUE(onOff.IsSwitchHeld());
    // On a two-step on/off target that starts at 0, one step down wraps around to 1. This shows
    // that the target's own step rules are applied.
    EXPECT_TRUE(proxy.ReadInputEvent({kParamEventSteps, -1.0f, 0, 0}));
    EXPECT_EQ(onOff.GetValue(), 1.0) << "the target's own wrapping";
    proxy.EndInput();
    EXPECT_FALSE(onOff.IsSwitchHeld());
}

TEST_F(XProxyParamTest, ProceduresOtherThanInputCannotBeSetOnAProxy)
{
    proxy.SetTarget(&gainA);
    // Both procedure setters are expected to have no effect. The strings still come from the
    // target's own formatting, "0.00".
    proxy.SetStrProc(OnOffSwitchProc, 0);
    proxy.SetDisplayStrProc([](XParam*, double, XParamUserWord, XParamUserWord) { return "x"; }, 0, 0);
    EXPECT_STREQ(proxy.GetStr(0.0), "0.00");
    EXPECT_STREQ(proxy.GetDisplayStr(0.0), "0.00");
}
