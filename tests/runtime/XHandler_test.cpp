/*
 * Tests XHandler's tokens, names, next-handler chains, posting and param notices, using an XLooper
 * that the test turns by hand. Recorder logs every message code and every ParamMessage call, then
 * passes each message to XHandler::ReceiveMessage so the base class's own delivery can be
 * observed. HandlerTest starts its looper once and runs one LoopIteration per Turn(), so a test
 * can check what has arrived before and after each turn on its own thread. Tests that attach a
 * handler remove it again before it goes out of scope.
 */
#include "runtime/XHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

namespace {

// One ParamMessage call as it was received, plus whether the message that caused it carried a
// "userData" field.
struct Notice
{
    unsigned int code;
    XParam* param;
    int32_t userData;
    bool hadUserDataField;
};

// Records what reaches it; unknown messages go on to the base class.
class Recorder : public XHandler
{
public:
    explicit Recorder(char const* name = "recorder") : XHandler(name) {}

    // The userData field is checked before the base call, because the base call is what leads to
    // ParamMessage, which reads lastHadUserData.
    void ReceiveMessage(XMessage* message) override
    {
        codes.push_back(message->GetCode());
        lastHadUserData = message->GetArraySize(kXInt32Type, "userData") > 0;
        XHandler::ReceiveMessage(message);
    }
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override
    {
        notices.push_back({code, param, userData, lastHadUserData});
    }

    std::vector<unsigned int> codes;
    std::vector<Notice> notices;
    bool lastHadUserData = false;
};

// Gives a distinct pointer value. The tests only compare it and never read through it.
XParam* FakeParam(int& storage)
{
    return reinterpret_cast<XParam*>(&storage);
}

// A looper driven turn by turn on the test's own thread.
class HandlerTest : public ::testing::Test
{
protected:
    // StartupInit must run before the first Turn or any AddHandler in these tests.
    HandlerTest() { looper.StartupInit(); }
    void Turn() { looper.LoopIteration(false); }

    XLooper looper{"host"};
};

TEST(HandlerTokenTest, FirstHandlerOfARunHasTokenOne)
{
    // A fresh process: earlier tests of this one have used tokens already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the block in a newly started process, where no handler has been
    // made yet, so the first token must be 1 and the next 2.
    EXPECT_EXIT(
        {
            XHandler first("first");
            XHandler second("second");
            std::exit(first.GetToken() == 1 && second.GetToken() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HandlerTokenTest, TokensCountUpByOneAndLeaveWithTheHandler)
{
    int32_t token;
    {
        XHandler first("a");
        XHandler second("b");
        token = second.GetToken();
        EXPECT_EQ(second.GetToken(), first.GetToken() + 1);
        EXPECT_TRUE(first.IsAlive());
        // A live handler can be found by its token, and after it is destroyed the same token finds
        // nothing.
        EXPECT_EQ(XHandler::FindLiveHandler(token), &second);
    }
    EXPECT_EQ(XHandler::FindLiveHandler(token), nullptr);
}

TEST(HandlerTokenTest, NamesCanBeReplaced)
{
    // A null name reads back as an empty string.
    XHandler handler(nullptr);
    EXPECT_STREQ(handler.GetName(), "");
    handler.SetName("view1");
    EXPECT_STREQ(handler.GetName(), "view1");
}

TEST_F(HandlerTest, ParamNoticeOnTheLoopersThreadIsHandledBeforeReturning)
{
    Recorder watcher;
    looper.AddHandler(&watcher);
    int storage = 0;
    // Called on the looper's own thread, the notice reaches ParamMessage before
    // DeliverParamMessage returns.
    watcher.DeliverParamMessage(1000000, FakeParam(storage), 3);
    ASSERT_EQ(watcher.notices.size(), 1u);
    EXPECT_EQ(watcher.notices[0].code, 1000000u);
    EXPECT_EQ(watcher.notices[0].param, FakeParam(storage));
    EXPECT_EQ(watcher.notices[0].userData, 3);
    looper.RemoveHandler(&watcher);
}

TEST_F(HandlerTest, ParamNoticeFromAnotherThreadArrivesInTheNextTurn)
{
    struct Case
    {
        char const* what;
        int32_t userData;
        bool fieldSent;
    };
    Case const cases[] = {
        {"user data travels in the message", 77, true},
        {"user data 0 is left out and delivered as 0", 0, false},
    };
    int storage = 0;
    for (Case const& c : cases) {
        Recorder watcher;
        looper.AddHandler(&watcher);
        // Called from another thread, the notice is posted as a kXParamNoticeCode message and
        // arrives only at the next Turn. A userData of 0 is left out of the message but still
        // arrives as 0.
        std::thread other([&] { watcher.DeliverParamMessage(1000001, FakeParam(storage), c.userData); });
        other.join();
        EXPECT_TRUE(watcher.notices.empty()) << c.what;
        Turn();
        ASSERT_EQ(watcher.notices.size(), 1u) << c.what;
        EXPECT_EQ(watcher.codes, std::vector<unsigned int>{kXParamNoticeCode}) << c.what;
        EXPECT_EQ(watcher.notices[0].code, 1000001u) << c.what;
        EXPECT_EQ(watcher.notices[0].param, FakeParam(storage)) << c.what;
        EXPECT_EQ(watcher.notices[0].userData, c.userData) << c.what;
        EXPECT_EQ(watcher.notices[0].hadUserDataField, c.fieldSent) << c.what;
        looper.RemoveHandler(&watcher);
    }
}

TEST_F(HandlerTest, NoticeFromASenderThatIsGoneIsDroppedUnlessItIsTheGoingAwayNotice)
{
    struct Case
    {
        char const* what;
        unsigned int code;
        bool senderAlive;
        bool delivered;
    };
    Case const cases[] = {
        {"value change from a live sender", 1000001, true, true},
        {"value change from a destroyed sender", 1000001, false, false},
        {"going-away notice from a destroyed sender", kXParamGoingAwayCode, false, true},
    };
    for (Case const& c : cases) {
        Recorder watcher;
        looper.AddHandler(&watcher);
        auto sender = std::make_unique<XHandler>("sender");
        XMessage notice(kXParamNoticeCode);
        notice.SetPointerSlot(sender.get());
        notice.AddInt32("code", static_cast<int>(c.code));
        // The token field tells the receiver which sender to look for. Resetting the sender first
        // means that token no longer finds a live handler.
        notice.AddInt32(kXParamNoticeTokenField, sender->GetToken());
        if (!c.senderAlive)
            sender.reset();
        // A notice whose sender is gone is dropped, except for kXParamGoingAwayCode, which is
        // still delivered.
        looper.PostMessage(&notice, &watcher, nullptr);
        Turn();
        EXPECT_EQ(watcher.notices.size(), c.delivered ? 1u : 0u) << c.what;
        looper.RemoveHandler(&watcher);
    }
}

TEST_F(HandlerTest, AutomationNoticeIsDeliveredLikeAParamNotice)
{
    Recorder watcher;
    looper.AddHandler(&watcher);
    int storage = 0;
    // Called on the looper's thread, the automation notice arrives at once, just like a param
    // notice.
    watcher.ParamAutomationMessage(1000000, FakeParam(storage), 5);
    ASSERT_EQ(watcher.notices.size(), 1u);
    EXPECT_EQ(watcher.notices[0].userData, 5);
    looper.RemoveHandler(&watcher);
}

TEST(HandlerPostTest, HandlerWithoutLooperReceivesAPostAtOnce)
{
    Recorder handler;
    XMessage message(55);
    // With no looper the message is delivered during the post itself, both as an XMessage and as a
    // bare code.
    EXPECT_EQ(handler.PostMessage(&message), kXNoErr);
    EXPECT_EQ(handler.codes, std::vector<unsigned int>{55});
    EXPECT_EQ(handler.PostMessage(56u), kXNoErr);
    EXPECT_EQ(handler.codes, (std::vector<unsigned int>{55, 56}));
}

TEST_F(HandlerTest, PostToAttachedHandlerArrivesInALaterTurn)
{
    Recorder handler;
    looper.AddHandler(&handler);
    EXPECT_EQ(handler.PostMessage(9u), kXNoErr);
    EXPECT_TRUE(handler.codes.empty());
    Turn();
    EXPECT_EQ(handler.codes, std::vector<unsigned int>{9});
    looper.RemoveHandler(&handler);
}

TEST_F(HandlerTest, UnhandledMessageReachesTheNextHandlerOneTurnLater)
{
    Recorder first("first");
    Recorder next("next");
    looper.AddHandler(&first);
    looper.AddHandler(&next);
    first.SetNextHandler(&next);
    first.PostMessage(31u);
    Turn();
    // The first turn delivers to first, which does not handle 31, and the message goes on to next
    // only in the following turn.
    EXPECT_EQ(first.codes, std::vector<unsigned int>{31});
    EXPECT_TRUE(next.codes.empty());
    Turn();
    EXPECT_EQ(next.codes, std::vector<unsigned int>{31});
    // With no next handler the message is dropped.
    Turn();
    EXPECT_EQ(next.codes.size(), 1u);
    looper.RemoveHandler(&first);
    looper.RemoveHandler(&next);
}

TEST(HandlerChainTest, LinkingFollowsTheChainRules)
{
    struct Case
    {
        char const* what;
        bool thisHasNext;
        bool newHasNext;
        char const* expectedChain; // names from this handler on
    };
    // Linking a to h: if a already has n, h is inserted before n. If h already has its own next,
    // the link is ignored when a has a next, and made as a>h>m when a has none.
    Case const cases[] = {
        {"link to a handler", false, false, "a>h"},
        {"insert between this one and its next", true, false, "a>h>n"},
        {"a handler with its own chain changes nothing", true, true, "a>n"},
        {"a handler with its own chain links when this one has none", false, true, "a>h>m"},
    };
    for (Case const& c : cases) {
        XHandler a("a"), h("h"), n("n"), m("m");
        if (c.thisHasNext)
            a.SetNextHandler(&n);
        if (c.newHasNext)
            h.SetNextHandler(&m);
        a.SetNextHandler(&h);
        std::string chain = a.GetName();
        // The 20-character limit stops the walk if a chain ever loops back on itself.
        for (XHandler* at = a.GetNextHandler(); at && chain.size() < 20; at = at->GetNextHandler())
            chain += std::string(">") + at->GetName();
        EXPECT_EQ(chain, c.expectedChain) << c.what;
    }
}

TEST(HandlerChainTest, LinkingToItselfOrNullBehaves)
{
    XHandler a("a"), n("n");
    // Linking a handler to itself leaves it with no next handler, and null clears an existing
    // link.
    a.SetNextHandler(&a);
    EXPECT_EQ(a.GetNextHandler(), nullptr);
    a.SetNextHandler(&n);
    a.SetNextHandler(nullptr);
    EXPECT_EQ(a.GetNextHandler(), nullptr);
}

TEST_F(HandlerTest, DestroyedHandlerLeavesItsLooper)
{
    int32_t token;
    {
        Recorder handler;
        looper.AddHandler(&handler);
        // Destroying the handler removes it from the looper even while it still has a timer there.
        looper.AddTimer(&handler, 1, 100, false);
        token = handler.GetToken();
        EXPECT_EQ(looper.FindHandler(token), &handler);
    }
    EXPECT_EQ(looper.FindHandler(token), nullptr);
}

} // namespace
