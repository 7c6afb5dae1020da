// What the simulated driver keeps in its state file across runs of the real panel, met as
// its user meets it: a card that is unplugged keeps what the driver remembers of it, as a
// real driver keeps a card's settings, and comes back with it; the hidden file of a save
// killed before its rename is removed by the next start, which says so; and the file keeps
// the mode and group its user gave it. The clean-up and the file's access met here are
// those every program's own files share; their cases are met by ORVPanel's and the
// framework's.

#include "PanelByHand.h"

#include "tests/runtime/FileAccess.h"
#include "tests/runtime/UsersSession.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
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

// Root ran the panel in user A's session and kept the driver's state in A's state folder,
// following A's links: B's card names, read through A's link, were saved where A reads them,
// and A's names were saved over B's, without a word. Root's panel keeps the state in root's
// own state folder and says which folder it left.
TEST_F(DriverStateByHand, RootInAUsersSessionKeepsTheStateInItsOwnFolder)
{
    ASSERT_EQ(geteuid(), 0u) << "only root plays the two users and itself";
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(const UsersSession&)> link;  // A's link: its target and name
        std::function<std::vector<std::string>(const UsersSession&)> turn;  // what A does before the click
    };
    auto linkName = [](const UsersSession& s) { return s.AHome() + "/.local/state/tvl_cpl"; };
    const Case cases[] = {
        {"A's link to B's state, removed before the click",
         [&](const UsersSession& s) {
             return std::vector<std::string>{s.BFolder() + "/tvl_cpl/simdriver.state", linkName(s) + "/simdriver.state"};
         },
         [&](const UsersSession& s) { return std::vector<std::string>{"rm", linkName(s) + "/simdriver.state"}; }},
        {"A's folder link to B's folder at the start, to A's own at the click",
         [&](const UsersSession& s) { return std::vector<std::string>{s.BFolder() + "/tvl_cpl", linkName(s)}; },
         [&](const UsersSession& s) { return std::vector<std::string>{"ln", "-sfn", s.AHome() + "/own", linkName(s)}; }},
        {"A's folder link to A's own folder at the start, to B's at the click",
         [&](const UsersSession& s) { return std::vector<std::string>{s.AHome() + "/own", linkName(s)}; },
         [&](const UsersSession& s) {
             return std::vector<std::string>{"ln", "-sfn", s.BFolder() + "/tvl_cpl", linkName(s)};
         }},
    };
    auto named = [](const std::string& whose) {
        SimDriverSetup state = SimDriverSetup::Default();
        state.cards[0].name = whose + " Studio";
        state.cards[1].name = whose + " Stage";
        return state.FormatState();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersSession session;
        ASSERT_TRUE(session.Ready());
        // B's state, private in B's private folder; A's own, open to all.
        ASSERT_TRUE(UsersSession::Folder(session.BFolder() + "/tvl_cpl", UsersSession::kUserB, 0700));
        ASSERT_TRUE(UsersSession::Write(session.BFolder() + "/tvl_cpl/simdriver.state", named("Bees Private"),
                                        UsersSession::kUserB, 0600));
        ASSERT_TRUE(UsersSession::Folder(session.AHome() + "/own", UsersSession::kUserA, 0755));
        ASSERT_TRUE(UsersSession::Write(session.AHome() + "/own/simdriver.state", named("Ayes Own"), UsersSession::kUserA,
                                        0666));
        const std::vector<std::string> link = c.link(session);
        if (link[1] != linkName(session))
            ASSERT_TRUE(session.AsA({"mkdir", linkName(session)}));
        ASSERT_TRUE(session.AsA({"ln", "-s", link[0], link[1]}));
        const auto bBefore = UsersSession::Snapshot(session.BFolder());

        std::remove((m_folder + "/panel.log").c_str());
        ASSERT_NO_FATAL_FAILURE(StartPanel(session.Environment(), [&] {
            std::vector<std::string> command = session.InOwnNamespace(TVL_CPL_PROGRAM);
            command.insert(command.begin(), UsersSession::kNamespaceProgram);
            return command;
        }()));
        ASSERT_TRUE(session.AsA(c.turn(session)));
        User().Click(X(kExternalX), Y(kRadioY));
        const std::string rootState = session.RootStandIn() + "/.local/state/tvl_cpl/simdriver.state";
        auto rootKept = [&] {
            SimDriverSetup state = SimDriverSetup::Default();
            std::string error;
            state.ApplyState(ReadFile(rootState), error);
            return state;
        };
        EXPECT_TRUE(WaitUntil([&] { return rootKept().cards.at(0).syncEntry == kSimSyncWordClock; }, kWaitMs))
            << ReadFile(rootState) << m_panel->Output();
        ASSERT_TRUE(EndPanel());

        EXPECT_EQ(UsersSession::Snapshot(session.BFolder()), bBefore) << "B's folder changed";
        EXPECT_EQ(session.ReadableByAHolding("Bees Private"), "");
        for (const auto& [name, what] : UsersSession::Snapshot(session.AHome()))
            EXPECT_EQ(what.find(" 0:0 "), std::string::npos) << "root left " << name << " in A's folders";
        EXPECT_EQ(rootKept().cards.at(0).name, SimDriverSetup::Default().cards.at(0).name) << ReadFile(rootState);
        EXPECT_EQ(rootKept().cards.at(1).name, SimDriverSetup::Default().cards.at(1).name) << ReadFile(rootState);
        const std::string said = "tvl_cpl: runs as root, so it keeps its files in root's own folder \"" +
                                 session.RootHome() + "/.local/state\" and not in \"" + session.AHome() +
                                 "/.local/state\": ";
        EXPECT_NE(ReadFile(m_folder + "/panel.log").find(said), std::string::npos) << ReadFile(m_folder + "/panel.log");
    }
}

}  // namespace
