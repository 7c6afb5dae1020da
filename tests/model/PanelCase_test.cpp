// The panel's own case from end to end: its one-parameter table, registered under
// "global", looked up by path, and a change reaching a watcher on another looper's
// thread, a watcher on the changing thread and the parameter's change signal in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "model/XParam.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"
#include "model/XParamRegistry.h"
#include "runtime/XLooper.h"
#include "tests/model/ParamRecorder.h"

namespace {

XParamInfo gPanelParamTable[] = {
    {1, "SyncMode", kUnitsOnOff, 0.0, 1.0, 0.0, 2, 0, nullptr},
    {0, "", 0, 0.0, 0.0, 0.0, 0, 0, nullptr},
};

class PanelCase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group.AddGroup(gPanelParamTable, "global");
        sync = group.GetParamFromID(1);
        ASSERT_NE(sync, nullptr);
    }

    XParamGroup group{""};
    XParam* sync = nullptr;
};

} // namespace

TEST_F(PanelCase, SyncModeIsFoundByPathInAnyCase)
{
    char const* const paths[] = {"global\\SyncMode", "GLOBAL\\SYNCMODE", "global\\syncmode", "Global\\syncMode"};
    for (char const* path : paths)
        EXPECT_EQ(FindParam(path), sync) << path;
    EXPECT_EQ(FindParam("%s\\SyncMode", "global"), sync);
    EXPECT_EQ(sync->GetPID(), 1);
    EXPECT_EQ(sync->GetNumSteps(), 1u);
    EXPECT_STREQ(sync->GetName(), "SyncMode");
}

TEST_F(PanelCase, ChangeReachesWatchersOnBothThreadsThenTheSignal)
{
    ParamJournal journal;
    NoticeRecorder remote("remote", &journal);
    NoticeRecorder local("local", &journal);
    SignalRecorder signal(*sync, "signal", &journal);
    auto* looper = new XLooper("panelWatchers");
    looper->AddHandler(&remote);
    ASSERT_NE(looper->Run(), nullptr);
    sync->AddWatcher(&remote, 7, false);
    sync->AddWatcher(&local, 8, false);

    ASSERT_TRUE(sync->ReadValue(1.0, true)); // what the check box does

    // On this thread the watcher was called and then the signal emitted, both before the
    // setter returned.
    std::vector<ParamNotice> here = local.Notices();
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].code, kParamInputChanged);
    EXPECT_EQ(here[0].param, sync);
    EXPECT_EQ(here[0].userData, 8);
    EXPECT_EQ(here[0].thread, std::this_thread::get_id());
    EXPECT_EQ(signal.Count(), 1u);

    // On the looper's thread the posted 'pmsg' notice arrives later.
    ASSERT_TRUE(remote.WaitForCount(1));
    std::vector<ParamNotice> there = remote.Notices();
    EXPECT_EQ(there[0].code, kParamInputChanged);
    EXPECT_EQ(there[0].param, sync);
    EXPECT_EQ(there[0].userData, 7);
    EXPECT_NE(there[0].thread, std::this_thread::get_id());

    // The remote notice may be handled at any moment after it was posted; the local
    // watcher always hears the change before the signal does.
    std::vector<std::string> order = journal.Entries();
    ASSERT_EQ(order.size(), 3u);
    auto position = [&](char const* entry) { return std::find(order.begin(), order.end(), entry) - order.begin(); };
    EXPECT_LT(position("local:1000001"), position("signal"));
    EXPECT_LT(position("remote:1000001"), 3);

    sync->RemoveWatcher(&remote);
    sync->RemoveWatcher(&local);
    delete looper; // ends its thread
    EXPECT_EQ(sync->GetValue(), 1.0);
}

TEST_F(PanelCase, CodeChangesNotifyAsValueChangesAndRefuseOutOfRange)
{
    NoticeRecorder local("local");
    sync->AddWatcher(&local, 0, false);

    EXPECT_FALSE(sync->SetValue(1.5, true));
    EXPECT_TRUE(sync->SetValue(1.0, true));
    EXPECT_FALSE(sync->SetValue(1.0, true));

    EXPECT_EQ(local.Codes(), std::vector<unsigned int>{kParamChanged});
    sync->RemoveWatcher(&local);
}
