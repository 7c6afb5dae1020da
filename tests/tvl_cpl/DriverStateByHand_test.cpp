// What the simulated driver keeps in its state file across runs of the real panel, met as
// its user meets it: a card that is unplugged keeps what the driver remembers of it, as a
// real driver keeps a card's settings, and comes back with it; the hidden file of a save
// killed before its rename is removed by the next start, which says so; and the file keeps
// the mode and group its user gave it. The clean-up and the file's access met here are
// those every program's own files share; their cases are met by ORVPanel's and the
// framework's.

#include "PanelByHand.h"

#include "tests/runtime/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>

namespace {

using DriverStateByHand = PanelByHandTest;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A card renamed "My Stage Card", then one start with only the other card plugged in and one
// change of a setting: the absent card's entry went from the state, and when it was back it
// was "ORV Card - Stage" again. And a kill that lands inside a save of the state leaves the
// save's hidden file beside it for good. Both are met on the same two starts.
TEST_F(DriverStateByHand, AbsentCardKeepsWhatTheDriverRemembersAndKilledSavesLeaveNothingForGood)
{
    SimDriverSetup named = SimDriverSetup::Default();
    named.cards[1].name = "My Stage Card";
    named.cards[1].syncEntry = kSimSyncSyt;
    KeepState(named);
    const std::string stage =
        "[card]\nserial = 905B00023098\nname = My Stage Card\nsync = syt\nfirmware = 0x00205000\n";
    ASSERT_NE(ReadFile(StatePath()).find(stage), std::string::npos) << ReadFile(StatePath());
    // The hidden file of a save killed an hour ago, and one of a save under way now.
    const std::string left = m_folder + "/state/tvl_cpl/.simdriver.state.0a1b2c";
    const std::string fresh = m_folder + "/state/tvl_cpl/.simdriver.state.3d4e5f";
    WriteFile(left, "rate = 44");
    WriteFile(fresh, "rate = 96");
    const time_t hourAgo = time(nullptr) - 3600;
    const struct timespec old[2] = {{hourAgo, 0}, {hourAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, left.c_str(), old, 0), 0);

    // Only the studio card is plugged in; its sync mode is changed by a click.
    const std::string studioOnly = m_folder + "/studio-only.conf";
    WriteFile(studioOnly, "[card]\nname = ORV Card - Studio\nserial = 905A00014711\nfirmware = 0x0020C103\n"
                          "inputs = 4\noutputs = 4\nmidi = yes\nsync = internal\n");
    ASSERT_NO_FATAL_FAILURE(StartPanel({"TVL_SIM_CONFIG=" + studioOnly}));
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_NE(m_panel->Output().find("tvl_cpl: simulated driver: removed 1 temporary file left beside \"" +
                                     StatePath() + "\" by saves that were interrupted"),
              std::string::npos)
        << m_panel->Output();
    User().Click(X(kExternalX), Y(kRadioY));
    ASSERT_TRUE(StateComes([](const SimDriverSetup& state) {
        return state.cards.at(0).syncEntry == kSimSyncWordClock;
    })) << ReadFile(StatePath());
    ASSERT_TRUE(EndPanel());
    EXPECT_NE(ReadFile(StatePath()).find(stage), std::string::npos) << "the absent card's entry changed:\n"
                                                                     << ReadFile(StatePath());

    // Both cards again: a change written now holds the name the driver gave the stage card
    // back (its sync mode the page sets anew, to follow the first card's).
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    User().Click(X(kWdmSliderX + kWdmSliderWidth - 12), Y(kWdmSliderY + kWdmSliderHeight / 2 - 3));
    User().Click(X(kWdmApplyX), Y(kWdmApplyY));
    ASSERT_TRUE(StateComes([](const SimDriverSetup& state) { return state.wdm.depth == 21000; }))
        << ReadFile(StatePath());
    EXPECT_EQ(State().cards.at(1).name, "My Stage Card");
}

// The state its user made private (600) and gave to a group of theirs, after a click on
// External: it holds the choice, and is still 600 and of that group. The save made it 644,
// readable by everyone, and of the panel's own group.
TEST_F(DriverStateByHand, StateKeepsTheModeAndGroupItsUserGaveIt)
{
    const gid_t other = GroupOtherThanOurs();
    ASSERT_NE(getegid(), other) << "no group other than the process's own in /etc/group";
    KeepState(SimDriverSetup::Default());
    ASSERT_EQ(0, chown(StatePath().c_str(), static_cast<uid_t>(-1), other));
    ASSERT_EQ(0, chmod(StatePath().c_str(), 0600));
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    User().Click(X(kExternalX), Y(kRadioY));
    ASSERT_TRUE(StateComes([](const SimDriverSetup& state) {
        return state.cards.at(0).syncEntry == kSimSyncWordClock;
    })) << ReadFile(StatePath());
    const FileAccess access = FileAccess::Of(StatePath());
    EXPECT_TRUE(access.regular);
    EXPECT_EQ("600", OctalMode(access.mode));
    EXPECT_EQ(other, access.group);
}

}  // namespace
