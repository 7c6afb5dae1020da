// The settings page used with the keys and the pointer a desktop panel answers, on the real
// panel: the rate list opens from F4 and Alt+Down as from a click and goes on from the
// chosen rate, a typed character picks the rate it begins; Tab stops once at the sync
// radio buttons, on the checked one, and the arrows move within them; a press in a
// slider's channel moves it a page while its thumb is dragged.

#include "PanelByHand.h"

#include <functional>

namespace {

using PageByHand = PanelByHandTest;

TEST_F(PageByHand, RateListOpensFromTheKeysAndGoesOnFromTheChosenRate)
{
    StartPanel();
    XUser& user = User();
    const int left = X(kRateX), below = Y(kRateY + kRateHeight);
    auto listShown = [&](bool shown) {
        return ScreenShows(DisplayName(), "tvl_cpl_rate_list.png", kWaitMs, [&](const ScreenShot& shot) {
            return (ListUnderTheBox(shot, left, below)) == shown;
        });
    };
    ASSERT_EQ(State().rate, 48000u);

    struct Opened {
        const char* what;
        std::function<void()> open;
        KeySym key;  // in the open list
        uint32_t rate;
    } const opened[] = {
        {"a click, then Down", [&] { user.Click(left + kRateWidth / 2, Y(kRateY + kRateHeight / 2)); }, XK_Down, 88200},
        {"F4, then Up", [&] { user.Key(XK_F4); }, XK_Up, 48000},
        {"Alt+Down, then Down", [&] { user.Chord(XK_Alt_L, XK_Down); }, XK_Down, 88200},
    };
    for (const Opened& c : opened) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(listShown(true)) << "the list did not open";
        user.Key(c.key);
        user.Key(XK_Return);
        ASSERT_TRUE(listShown(false));
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.rate == c.rate; }))
            << "the rate is " << State().rate;
    }

    // A character typed at the closed list picks the next rate that begins with it.
    const std::pair<KeySym, uint32_t> typed[] = {{XK_9, 96000}, {XK_4, 44100}, {XK_4, 48000}, {XK_8, 88200}};
    for (const auto& t : typed) {
        user.Key(t.first);
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.rate == t.second; }))
            << "after " << static_cast<char>(t.first) << " the rate is " << State().rate;
    }
}

TEST_F(PageByHand, TabStopsOnceAtTheCheckedSyncRadioAndArrowsMoveWithinTheGroup)
{
    SimDriverSetup external = SimDriverSetup::Default();
    for (SimCardSetup& card : external.cards)
        card.syncEntry = kSimSyncWordClock;
    KeepState(external);
    StartPanel();
    XUser& user = User();
    // "External - Word" is shown checked and can be used.
    ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_external_checked.png", kWaitMs, [&](const ScreenShot& shot) {
        return shot.Share(X(kExternalX) - 1, Y(kRadioY) - 1, 3, 3, 0x0078d7) > 0.5;
    }));

    user.Click(X(kListRowX), Y(kListFirstRowY));  // the card list has the keys
    user.Key(XK_Tab);                              // to the sync mode: External - Word
    user.Key(XK_Tab);                              // past it, to the rate
    user.Key(XK_Down);
    EXPECT_TRUE(StateComes([](const SimDriverSetup& state) { return state.rate == 88200; }))
        << "Down did not reach the rate list; the rate is " << State().rate;
    EXPECT_EQ(State().cards.at(0).syncEntry, static_cast<uint32_t>(kSimSyncWordClock));

    user.Key(XK_Tab, true);  // back to the checked radio
    user.Key(XK_Left);       // and within its group, to Internal
    EXPECT_TRUE(StateComes([](const SimDriverSetup& state) {
        return state.cards.at(0).syncEntry == kSimSyncInternal && state.rate == 88200;
    }));
}

TEST_F(PageByHand, PressInASlidersChannelMovesItOnePageAndItsThumbIsDragged)
{
    StartPanel();
    XUser& user = User();
    // The WDM depth runs from 2 to 40 ms a millisecond a step, and a page is one step.
    auto thumbX = [&](int ms) { return X(kWdmSliderX + 8 + (kWdmSliderWidth - 16) * (ms - 2) / 38); };
    const int channelY = Y(kWdmSliderY + kWdmSliderHeight / 2 - 3);
    ASSERT_EQ(State().wdm.depth, 20000u);

    user.Click(X(kWdmSliderX + kWdmSliderWidth - 12), channelY);  // right of the thumb, near the end
    user.Click(X(kWdmApplyX), Y(kWdmApplyY));
    EXPECT_TRUE(StateComes([](const SimDriverSetup& state) { return state.wdm.depth == 21000; }))
        << "the depth is " << State().wdm.depth;

    user.Drag(thumbX(21), channelY, thumbX(2) - 20, channelY);
    user.Click(X(kWdmApplyX), Y(kWdmApplyY));
    EXPECT_TRUE(StateComes([](const SimDriverSetup& state) { return state.wdm.depth == 2000; }))
        << "the depth is " << State().wdm.depth;
}

}  // namespace
