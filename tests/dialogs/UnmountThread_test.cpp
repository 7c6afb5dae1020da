// The unmount worker, with a script standing in for umount and a mount table of the test's
// own: volumes go one after the other, the first refusal ends the run as a failure, and
// the progress dialog hears every step through the signals.

#include "gui/dialogs/UnmountThread.h"

#include "foundation/XClock.h"
#include "model/XVolumeManager.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The mount table the worker sees: besides the root, only the two cards are mount points. So
// "/media/me", used in the refusal test, matches no entry.
std::vector<XMountedVolume> StandInMounts()
{
    return {XMountedVolume{XString("/"), kXDriveHardDisk, XString("/dev/sda1")},
            XMountedVolume{XString("/media/me/Card A"), kXDriveRemovable, XString("/dev/sdy1")},
            XMountedVolume{XString("/media/me/Card B"), kXDriveRemovable, XString("/dev/sdz1")}};
}

// Every signal of the worker, in the order heard, as one line each.
class Journal : public XTrackable
{
public:
    // Hooks up all six signals of the worker. The journal then holds every signal, in the order it
    // arrived, whichever thread sent it.
    explicit Journal(UnmountThread& thread)
    {
        thread.SucceededSignal.connect(this, &Journal::Succeeded);
        thread.FailedSignal.connect(this, &Journal::Failed);
        thread.ProgressTextSignal.connect(this, &Journal::Text);
        thread.ProgressSignal.connect(this, &Journal::Progress);
        thread.ResetProgressSignal.connect(this, &Journal::Reset);
        thread.CompleteProgressSignal.connect(this, &Journal::Complete);
    }
    // The journal is declared after the thread it listens to, so it is destroyed first.
    // Disconnecting here keeps the thread's links from pointing at a destroyed object.
    ~Journal() override { disconnect_all(); }

    void Succeeded() { Add("succeeded"); }
    void Failed() { Add("failed"); }
    void Text(char const* text) { Add(std::string("text ") + text); }
    // Writes one line per call, for example value 50 of total 100 as "progress 50/100".
    void Progress(unsigned int value, unsigned int total) { Add("progress " + std::to_string(value) + "/" + std::to_string(total)); }
    void Reset() { Add("reset"); }
    void Complete() { Add("complete"); }

    // Waits for the worker to finish before copying, so the list is complete. It is copied under
    // the lock because the worker's signals append to it.
    std::vector<std::string> Lines(UnmountThread const& thread)
    {
        thread.WaitUntilFinished();
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Lines;
    }

private:
    // Takes the lock because the signals can arrive on the worker's thread while the test's thread
    // reads in Lines.
    void Add(std::string const& line)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Lines.push_back(line);
    }

    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

class UnmountThreadTest : public ::testing::Test
{
protected:
    // The script appends its argument to marks/asked. It exits 32 when the argument equals the
    // text of marks/refuse. The shell's $(...) drops the trailing newline, so a refuse file
    // written with "\n" still matches.
    void SetUp() override
    {
        ASSERT_TRUE(bin.IsValid() && marks.IsValid());
        // umount refuses the card named in the file "refuse", and notes every card it is given.
        std::string const script = bin / "umount";
        TempFolder::Write(script, "#!/bin/sh\necho \"$1\" >> '" + (marks / "asked") + "'\n"
                                  "[ \"$1\" = \"$(cat '" + (marks / "refuse") + "' 2>/dev/null)\" ] && exit 32\nexit 0\n");
        chmod(script.c_str(), 0755);
        // Keeps the real unmount system so TearDown can put it back for the tests that follow.
        previous = XVolumeManager::SetUnmountSystem({bin.Path(), StandInMounts});
    }
    void TearDown() override
    {
        XVolumeManager::SetUnmountSystem(previous);
        // The test owns the entries that Select allocated. Entries added to other lists, such as
        // the stack entry in the refusal test, are not here.
        for (XFileEntry* entry : volumes)
            delete entry;
    }

    // Volumes are unmounted in the order they are selected.
    void Select(char const* path) { volumes.AddTail(new XFileEntry(XString(path))); }
    std::string Asked() { return TempFolder::Read(marks / "asked"); }

    // The clock is declared before useClock, so it exists when useClock takes its address for the
    // test's whole run.
    XManualClock clock;
    XScopedClock useClock{&clock};
    TempFolder bin;
    TempFolder marks;
    XUnmountSystem previous;
    XList<XFileEntry> volumes;
};

TEST_F(UnmountThreadTest, VolumesAreUnmountedInTurnAndTheRunEndsComplete)
{
    Select("/media/me/Card A");
    Select("/media/me/Card B");
    UnmountThread thread(volumes);
    EXPECT_STREQ(thread.GetInfo()->name, "UnmountThread");
    Journal journal(thread);
    thread.Start(3);
    // Each volume gives a text with its place "(i of n)", a reset and progress from 0 to 100. Only
    // after the last volume come "complete" and then "succeeded".
    EXPECT_EQ(journal.Lines(thread), (std::vector<std::string>{
                                         "text Unmounting volume 'Card A'\t(1 of 2)", "reset", "progress 0/100",
                                         "progress 100/100", "text Unmounting volume 'Card B'\t(2 of 2)", "reset",
                                         "progress 0/100", "progress 100/100", "complete", "succeeded"}));
    EXPECT_EQ(Asked(), "/media/me/Card A\n/media/me/Card B\n");
}

TEST_F(UnmountThreadTest, TheFirstRefusalFailsTheRunAndTheRestAreNotTried)
{
    TempFolder::Write(marks / "refuse", "/media/me/Card A\n");
    Select("/media/me/Card A");
    Select("/media/me/Card B");
    UnmountThread thread(volumes);
    Journal journal(thread);
    thread.Start(3);
    std::vector<std::string> const lines = journal.Lines(thread);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "failed");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "succeeded"), 0);
    // Only Card A reached umount: the refusal stopped the run before Card B.
    EXPECT_EQ(Asked(), "/media/me/Card A\n");

    // A path that is no mount point is refused before anything runs.
    XList<XFileEntry> unknown;
    // Lives on the stack and is only borrowed by the list, so TearDown does not delete it.
    XFileEntry folder(XString("/media/me"));
    unknown.AddTail(&folder);
    UnmountThread other(unknown);
    Journal otherJournal(other);
    other.Start(3);
    EXPECT_EQ(otherJournal.Lines(other).back(), "failed");
    // The log holds no new line, so umount never ran for the path that is no mount point.
    EXPECT_EQ(Asked(), "/media/me/Card A\n");
}

TEST_F(UnmountThreadTest, NothingToUnmountCompletesAtOnce)
{
    // No volume is selected.
    UnmountThread thread(volumes);
    Journal journal(thread);
    thread.Start(3);
    EXPECT_EQ(journal.Lines(thread), (std::vector<std::string>{"complete", "succeeded"}));
}

TEST_F(UnmountThreadTest, ProgressCallbackGivesWholePercentsWithinRange)
{
    UnmountThread thread(volumes);
    Journal journal(thread);
    // The thread's address travels as the callback's integer user data. The fraction becomes whole
    // percents with the fraction of a percent dropped: 0.999 gives 99 and -0.25 gives 0. 1e12
    // gives 4294967295, the largest unsigned int.
    for (float fraction : {0.5f, 0.999f, -0.25f, 1.0f, 1e12f})
        UnmountThread::RefreshProgressCallback(fraction, reinterpret_cast<intptr_t>(&thread));
    EXPECT_EQ(journal.Lines(thread), (std::vector<std::string>{"progress 50/100", "progress 99/100", "progress 0/100",
                                                               "progress 100/100", "progress 4294967295/100"}));
}

} // namespace
