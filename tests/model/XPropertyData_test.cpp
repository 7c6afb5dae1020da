/*
 * Tests the property data layer. This covers number-to-text helpers with thousands separators and
 * the IPropertyData base class. It also covers the proxy that answers for one active target,
 * chosen directly or by a selector parameter, and the server that passes messages to handler
 * clients. Source reports four properties whose type code equals their index and returns values
 * the test sets. Recorder logs each notice under a mutex. Several tests move watchers or selectors
 * on a second thread while notices or queries run on the first, then check the counts and order
 * that result.
 */
#include "model/XPropertyData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/XThread.h"
#include "model/FloatParam.h"
#include "model/XParamInfo.h"
#include "model/XServer.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"
#include "tests/model/LooperMessageRecorder.h"
#include "tests/model/ParamRecord.h"

namespace
{
// Publishes one property of each type, with values the test sets.
class Source : public IPropertyData
{
public:
    unsigned int CountProperties() override { return 4; }
    // Indices 1 to 4 return themselves as the type code, so property 1 is read as bool, 2 as long,
    // 3 as float and 4 as double, as ValueTextFollowsTheType shows. A null nameOut is allowed.
    int32_t GetPropertyInfo(unsigned int property, XString* nameOut) override
    {
        if (property < 1 || property > 4)
            return kPropTypeNone;
        if (nameOut)
            *nameOut = "p";
        return static_cast<int32_t>(property);
    }
    bool GetPropValueBool(unsigned int, unsigned int) override { return m_Bool; }
    int32_t GetPropValueLong(unsigned int, unsigned int) override { return m_Long; }
    float GetPropValueFloat(unsigned int, unsigned int) override { return m_Float; }
    double GetPropValueDouble(unsigned int, unsigned int) override { return m_Double; }

    bool m_Bool = false;
    int32_t m_Long = 0;
    float m_Float = 0.0f;
    double m_Double = 0.0;
};

// Records the notices it hears.
class Recorder : public IPropertyWatcher
{
public:
    // Locked because notices may arrive on a thread other than the one reading heard().
    void PropertyChanged(IPropertyData* source, unsigned int property) override
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Heard.emplace_back(source, property);
    }
    // Returns a copy taken under the lock, so callers can inspect it while notices keep arriving.
    std::vector<std::pair<IPropertyData*, unsigned int>> heard()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Heard;
    }

    std::mutex m_Mutex;
    std::vector<std::pair<IPropertyData*, unsigned int>> m_Heard;
};

using Heard = std::vector<std::pair<IPropertyData*, unsigned int>>;

// A selector parameter with room for the values the tests give it.
XParamInfo selectorInfo()
{
    // A range of -10 to 10 leaves room for the negative and out-of-target values the selector
    // tests use.
    return ParamRecord(1, "", kUnitsPlain, -10.0, 10.0, 1);
}
} // namespace

// ---- Number display ---------------------------------------------------------------------

TEST(PropertyNumberText, DoubleToStringGroupsThousands)
{
    struct Case
    {
        double value;
        int decimals;
        bool trim;
        char const* expected;
    };
    // Trailing zeros are trimmed only when trim is true. -0.001 keeps its sign after rounding to
    // "-0.00". Infinities are written as inf with their sign.
    const Case cases[] = {
        {1234567.891, 2, false, "1,234,567.89"},
        {-1234.5, 2, false, "-1,234.50"},
        {1000, 0, false, "1,000"},
        {999, 0, false, "999"},
        {100000, 0, false, "100,000"},
        {1234.56, 12, false, "1,234.56"},
        {1234.56, -1, false, "1,234.56"},
        {1234.5, 4, true, "1,234.50"},
        {1234.5678, 4, true, "1,234.5678"},
        {1234.506, 4, true, "1,234.5060"},
        {1234.5, 4, false, "1,234.5000"},
        {-0.001, 2, false, "-0.00"},
        {0.5, 9, true, "0.50"},
        {std::numeric_limits<double>::infinity(), 2, false, "inf"},
        {-std::numeric_limits<double>::infinity(), 2, false, "-inf"},
        {1e300, 0, false, nullptr}, // checked for its grouping below
    };
    for (Case const& c : cases)
    {
        // Starts with text so the case shows the result replaces it rather than appending.
        XString out("old");
        DoubleToString(out, c.value, c.decimals, c.trim);
        if (c.expected)
            EXPECT_STREQ(out.CStr(), c.expected) << c.value << " " << c.decimals;
        else
            EXPECT_EQ(out.Length(), 301 + 100); // 301 digits, 100 separators
    }
}

TEST(PropertyNumberText, LongToStringGroupsThousands)
{
    struct Case
    {
        int32_t value;
        char const* expected;
    };
    const Case cases[] = {
        {-1234567, "-1,234,567"}, {100, "100"}, {0, "0"}, {1000, "1,000"},
        {INT32_MIN, "-2,147,483,648"}, {INT32_MAX, "2,147,483,647"},
    };
    for (Case const& c : cases)
    {
        XString out;
        LongToString(out, c.value);
        EXPECT_STREQ(out.CStr(), c.expected);
    }
}

// ---- IPropertyData ----------------------------------------------------------------------

TEST(PropertyData, BaseAnswersNothing)
{
    // The base class alone: no properties, type none with the name left as it was, one instance,
    // no parameter, and "invalid" as text.
    IPropertyData data;
    XString name("kept");
    EXPECT_EQ(data.CountProperties(), 0u);
    EXPECT_EQ(data.GetPropertyInfo(1, &name), kPropTypeNone);
    EXPECT_STREQ(name.CStr(), "kept");
    EXPECT_EQ(data.CountInstances(1), 1u);
    EXPECT_EQ(data.GetPropParam(1, 0), nullptr);
    XString text;
    data.GetPropValueString(1, text, 0);
    EXPECT_STREQ(text.CStr(), "invalid");
}

TEST(PropertyData, ValueTextFollowsTheType)
{
    Source source;
    source.m_Bool = true;
    source.m_Long = 1234567;
    source.m_Float = 1234.5f;
    source.m_Double = -9876.125;
    struct Case
    {
        unsigned int property;
        char const* expected;
    };
    // Long values are written without separators, unlike LongToString, while float and double get
    // two decimals with grouping. -9876.125 gives "-9,876.12". Indices outside 1 to 4 give
    // "invalid". The instance 7 is passed but Source ignores it.
    const Case cases[] = {{0, "invalid"}, {1, "On"}, {2, "1234567"}, {3, "1,234.50"}, {4, "-9,876.12"}, {9, "invalid"}};
    for (Case const& c : cases)
    {
        XString out;
        source.GetPropValueString(c.property, out, 7);
        EXPECT_STREQ(out.CStr(), c.expected) << c.property;
    }
    source.m_Bool = false;
    XString out;
    source.GetPropValueString(1, out, 0);
    EXPECT_STREQ(out.CStr(), "Off");
}

TEST(PropertyData, RegistryIsCaseBlindAndFirstComeFirstServed)
{
    Source first, second;
    // The registry is shared by every test, so each test uses a name no other test registers.
    EXPECT_EQ(first.Register("Idle"), kXNoErr);
    EXPECT_STREQ(first.GetDataName().CStr(), "Idle");
    EXPECT_EQ(IPropertyData::Lookup("IDLE"), &first);
    // A different case is still the same name, so the second registration fails and leaves that
    // object unnamed.
    EXPECT_NE(second.Register("iDLE"), kXNoErr);
    EXPECT_STREQ(second.GetDataName().CStr(), "");
    EXPECT_EQ(IPropertyData::Lookup("idle"), &first);
    EXPECT_EQ(IPropertyData::Lookup(""), nullptr);
    EXPECT_EQ(IPropertyData::Lookup(nullptr), nullptr);
    EXPECT_EQ(IPropertyData::Lookup("busy"), nullptr);
}

TEST(PropertyData, DestroyedObjectLeavesTheRegistry)
{
    {
        Source shortLived;
        shortLived.Register("Transient");
        EXPECT_EQ(IPropertyData::Lookup("transient"), &shortLived);
    }
    EXPECT_EQ(IPropertyData::Lookup("transient"), nullptr);
}

TEST(PropertyData, AddedWatcherHearsAllPropertiesAtOnceAndIsListedOnce)
{
    Source source;
    Recorder a, b;
    source.AddPropertyWatcher(&a);
    source.AddPropertyWatcher(&b);
    source.AddPropertyWatcher(&a);
    source.AddPropertyWatcher(nullptr);
    EXPECT_EQ(source.CountPropertyWatchers(), 2);
    // A watcher hears kAllProperties once as soon as it is added. Adding a twice gives two such
    // notices but one listing, and null is ignored.
    EXPECT_EQ(a.heard(), (Heard{{&source, kAllProperties}, {&source, kAllProperties}}));
    source.NotifyPropertyWatchers(3);
    EXPECT_EQ(a.heard().back(), std::make_pair(static_cast<IPropertyData*>(&source), 3u));
    EXPECT_EQ(b.heard().back(), std::make_pair(static_cast<IPropertyData*>(&source), 3u));
    source.RemovePropertyWatcher(&a);
    source.NotifyPropertyWatchers(4);
    // a heard two add notices plus 3; b heard its add notice, 3 and 4. After its removal a hears
    // nothing more.
    EXPECT_EQ(a.heard().size(), 3u);
    EXPECT_EQ(b.heard().size(), 3u);
}

namespace
{
// Removes itself from its source when it hears a notice.
class SelfRemover : public IPropertyWatcher
{
public:
    explicit SelfRemover(IPropertyData& source) : m_Source(source) {}
    void PropertyChanged(IPropertyData*, unsigned int property) override
    {
        ++m_Calls;
        // The notice sent on adding is ignored, so the watcher removes itself only on the first
        // real notice.
        if (property != kAllProperties)
            m_Source.RemovePropertyWatcher(this);
    }
    IPropertyData& m_Source;
    int m_Calls = 0;
};
} // namespace

TEST(PropertyData, WatcherMayRemoveItselfFromItsCallback)
{
    Source source;
    SelfRemover remover(source);
    Recorder after;
    source.AddPropertyWatcher(&remover);
    source.AddPropertyWatcher(&after);
    source.NotifyPropertyWatchers(1);
    source.NotifyPropertyWatchers(2);
    // One call on adding and one for property 1. Once removed, it does not hear property 2.
    EXPECT_EQ(remover.m_Calls, 2);
    EXPECT_EQ(source.CountPropertyWatchers(), 1);
}

TEST(PropertyData, WatchersChangeAndHearNoticesAcrossThreads)
{
    Source source;
    Recorder steady;
    source.AddPropertyWatcher(&steady);
    std::atomic<bool> stop{false};
    std::thread notifier([&] {
        for (int i = 0; i < 2000; ++i)
            source.NotifyPropertyWatchers(static_cast<unsigned int>(i));
        stop = true;
    });
    // Every recorder is kept alive until the end, so none is destroyed while a notice on the other
    // thread might still reach it.
    std::vector<std::unique_ptr<Recorder>> comers;
    while (!stop)
    {
        comers.push_back(std::make_unique<Recorder>());
        source.AddPropertyWatcher(comers.back().get());
        source.RemovePropertyWatcher(comers.back().get());
    }
    notifier.join();
    Heard heard = steady.heard();
    // The notice sent on adding comes first, then all 2000 in the order sent, none lost or
    // repeated despite the watchers coming and going.
    ASSERT_EQ(heard.size(), 2001u);
    for (unsigned int i = 0; i < 2000; ++i)
        EXPECT_EQ(heard[i + 1].second, i);
    EXPECT_EQ(source.CountPropertyWatchers(), 1);
}

// ---- XPropertyDataProxy -----------------------------------------------------------------

TEST(PropertyDataProxy, DirectTargetAnswersAndForwardsItsNotices)
{
    Source a, b;
    a.m_Long = 11;
    b.m_Long = 22;
    XPropertyDataProxy proxy;
    Recorder viewer;
    proxy.AddPropertyWatcher(&viewer);
    // With no target, the proxy answers 0 and type none and leaves the string untouched.
    EXPECT_EQ(proxy.GetPropValueLong(2, 0), 0);
    EXPECT_EQ(proxy.GetPropertyInfo(2, nullptr), kPropTypeNone);
    XString untouched("as before");
    proxy.GetPropValueString(2, untouched, 0);
    EXPECT_STREQ(untouched.CStr(), "as before");

    proxy.SetActiveTarget(&a);
    EXPECT_EQ(proxy.GetPropValueLong(2, 0), 11);
    EXPECT_EQ(proxy.CountProperties(), 4u);
    proxy.SetActiveTarget(&b);
    EXPECT_EQ(proxy.GetPropValueLong(2, 0), 22);
    EXPECT_EQ(a.CountPropertyWatchers(), 0); // left the old target

    const size_t before = viewer.heard().size();
    a.NotifyPropertyWatchers(2); // not the active one: ignored
    b.NotifyPropertyWatchers(3);
    Heard heard = viewer.heard();
    ASSERT_EQ(heard.size(), before + 1);
    // A forwarded notice names the proxy as its source, not the target.
    EXPECT_EQ(heard.back(), std::make_pair(static_cast<IPropertyData*>(&proxy), 3u));
}

TEST(PropertyDataProxy, SelectorValuePicksTheTarget)
{
    struct Case
    {
        double value;
        // Read from the cases: 1.7 picks b and -0.5 picks a, as if cut toward zero. 2.0 and 9.9
        // point past the two targets and pick none. -1.0 leaves a in place.
        int expected; // index into {a, b}, -1 for none, -2 for unchanged
    };
    const Case cases[] = {{1.7, 1}, {2.0, -1}, {-0.5, 0}, {-1.0, -2}, {0.0, 0}, {9.9, -1}};
    for (Case const& c : cases)
    {
        // Fresh objects per case, so "unchanged" always means a.
        Source a, b;
        a.m_Long = 1;
        b.m_Long = 2;
        XParamInfo info = selectorInfo();
        FloatParam selector(&info);
        XPropertyDataProxy proxy;
        proxy.AddTargetData(&a);
        proxy.AddTargetData(&b);
        proxy.SetSelector(&selector); // value 0: picks a
        ASSERT_EQ(proxy.GetActiveTarget(), &a);
        selector.SetValue(c.value, true);
        IPropertyData* expected = c.expected == -2 ? &a : c.expected == -1 ? nullptr : (c.expected == 0 ? &a : &b);
        EXPECT_EQ(proxy.GetActiveTarget(), expected) << c.value;
        EXPECT_EQ(proxy.GetPropValueLong(2, 0), expected ? expected->GetPropValueLong(2, 0) : 0) << c.value;
    }
}

TEST(PropertyDataProxy, SelectorMovedOnAnotherThreadIsFollowedByQueriesAndNotices)
{
    Source a, b;
    a.m_Long = 1;
    b.m_Long = 2;
    XParamInfo info = selectorInfo();
    FloatParam selector(&info);
    XPropertyDataProxy proxy;
    proxy.AddTargetData(&a);
    proxy.AddTargetData(&b);
    proxy.SetSelector(&selector);
    Recorder viewer;
    proxy.AddPropertyWatcher(&viewer);
    std::thread mover([&] {
        for (int i = 0; i < 500; ++i)
            selector.SetValue(i % 2 == 0 ? 1.0 : 0.0, true);
    });
    for (int i = 0; i < 500; ++i)
    {
        const int32_t value = proxy.GetPropValueLong(2, 0);
        // A query made while the selector moves still sees one target or the other, never a mix or
        // 0.
        EXPECT_TRUE(value == 1 || value == 2) << value;
    }
    mover.join();
    EXPECT_EQ(proxy.GetActiveTarget(), &a); // the last value was 0
    // Starting at 0, the values alternate 1, 0, 1, ..., so each of the 500 moves changes the
    // target. That gives one notice each plus the one on adding.
    EXPECT_GE(viewer.heard().size(), 501u);
}

TEST(PropertyDataProxy, SelectedProxyIgnoresSetActiveTarget)
{
    Source a, b;
    XPropertyDataProxy proxy;
    proxy.AddTargetData(&a);
    // Once a target has been added, a direct choice is ignored even with no selector set, so
    // nothing is active.
    proxy.SetActiveTarget(&b);
    EXPECT_EQ(proxy.GetActiveTarget(), nullptr);
}

TEST(PropertyDataProxy, DestroyedSelectorLeavesNoActiveTarget)
{
    Source a;
    XPropertyDataProxy proxy;
    proxy.AddTargetData(&a);
    {
        XParamInfo info = selectorInfo();
        FloatParam selector(&info);
        proxy.SetSelector(&selector);
        EXPECT_EQ(proxy.GetActiveTarget(), &a);
    }
    // The destroyed selector is forgotten, and with it the target it picked.
    EXPECT_EQ(proxy.GetActiveTarget(), nullptr);
    EXPECT_EQ(proxy.GetSelector(), nullptr);
}

TEST(PropertyDataProxy, DestroyedProxyLeavesItsTargetsAndSelector)
{
    Source a;
    XParamInfo info = selectorInfo();
    FloatParam selector(&info);
    {
        XPropertyDataProxy proxy;
        proxy.AddTargetData(&a);
        proxy.SetSelector(&selector);
    }
    EXPECT_EQ(a.CountPropertyWatchers(), 0);
    EXPECT_EQ(selector.CountWatchers(), 0);
    // Neither call must reach the destroyed proxy: it left both the target and the selector.
    a.NotifyPropertyWatchers(1); // reaches nothing destroyed
    selector.SetValue(1.0, true);
}

// ---- XServer ----------------------------------------------------------------------------

namespace
{
class Client : public LooperMessageRecorder
{
public:
    Client() : LooperMessageRecorder("client") {}
};
} // namespace

TEST(Server, ClientsAreListedOnceInOrder)
{
    XServer server;
    Client a, b;
    server.AddClient(&a);
    server.AddClient(&b);
    server.AddClient(&a);
    // Null is ignored and a repeat is not listed twice.
    server.AddClient(nullptr);
    ASSERT_EQ(server.CountClients(), 2);
    EXPECT_EQ(server.GetClient(0), &a);
    server.RemoveClient(&a);
    EXPECT_EQ(server.GetClient(0), &b);
    // Both clients are removed before the server is destroyed, so its destruction has no one to
    // post to.
    server.RemoveClient(&b);
}

TEST(Server, ClientWithoutLooperIsSkipped)
{
    XServer server;
    Client loose;
    server.AddClient(&loose);
    XMessage m(77);
    server.NotifyClients(m, false);
    // Without a looper, the client receives the message neither when sent nor when posted.
    server.NotifyClients(m, true);
    EXPECT_TRUE(loose.codes().empty());
    server.RemoveClient(&loose);
}

TEST(Server, SendReachesClientsOnBothThreadsAndPostReachesThemLater)
{
    Client here, there;
    XLooper hostLooper("server host");
    hostLooper.StartupInit(); // this thread drives it
    hostLooper.AddHandler(&here);
    XLooper workerLooper("server worker");
    workerLooper.AddHandler(&there);
    workerLooper.Run();
    {
        XServer server;
        server.AddClient(&here);
        server.AddClient(&there);
        XMessage m(77);
        // With false the message is sent: the client on this thread handles it in place, and the
        // call waits for the one on the worker thread.
        server.NotifyClients(m, false);
        EXPECT_EQ(here.codes(), (std::vector<unsigned int>{77})); // at once, in place
        EXPECT_EQ(there.codes(), (std::vector<unsigned int>{77})); // waited for
        EXPECT_TRUE(there.m_OnLooperThread.back());
        // Destroying the server posts 8200 to both, even to the client on this thread.
    }
    // The posted message reaches the worker's client on its own, because that looper runs.
    ASSERT_TRUE(there.m_Arrived.wait(10000));
    while (there.codes().size() < 2)
        ASSERT_TRUE(there.m_Arrived.wait(10000));
    EXPECT_EQ(there.codes(), (std::vector<unsigned int>{77, kXMsgServerGoingAway}));
    EXPECT_EQ(here.codes(), (std::vector<unsigned int>{77}));
    // The client on this thread gets the posted message only when this thread drives its looper.
    hostLooper.LoopIteration(false);
    EXPECT_EQ(here.codes(), (std::vector<unsigned int>{77, kXMsgServerGoingAway}));
    workerLooper.RemoveHandler(&there);
    hostLooper.RemoveHandler(&here);
}
