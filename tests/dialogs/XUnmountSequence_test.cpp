// The file manager's Unmount command on stand-in volumes: only removable volumes are given
// to umount, in selection order, under a progress dialog titled for one or several; the
// first refusal stops the run and the user is told in an error box.

#include "BoxAnswerer.h"
#include "DialogTestSupport.h"
#include "StandInVolumes.h"

#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XUnmountSequence.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

class UnmountSequenceTest : public DialogTest
{
protected:
    XArray<XFileEntry> Select(std::initializer_list<char const*> names) const
    {
        XArray<XFileEntry> entries;
        for (char const* name : names)
            entries.Append(XFileEntry(XString(drives.Path(name).c_str())));
        return entries;
    }
    std::string Lines(std::initializer_list<char const*> names) const
    {
        std::string lines;
        for (char const* name : names)
            lines += drives.Path(name) + "\n";
        return lines;
    }

    // A watcher of the dialogs that come up; unmounting waits until one is up, so that the
    // progress dialog is seen however busy the machine is.
    std::unique_ptr<BoxAnswerer> Watch() const
    {
        drives.WaitUntilShown();
        auto watcher = std::make_unique<BoxAnswerer>();
        watcher->onSeen = [this](std::string const&) { drives.MarkShown(); };
        return watcher;
    }

    StandInVolumes drives;
};

TEST_F(UnmountSequenceTest, RemovableVolumesAreUnmountedInSelectionOrder)
{
    auto const watching = Watch();
    BoxAnswerer& watcher = *watching;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card B", "Disk", "CD", "Card A"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Card B", "Card A"}));
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"Unmounting Volumes"});
    EXPECT_TRUE(watcher.texts.empty());
}

TEST_F(UnmountSequenceTest, TheFirstRefusalStopsTheRunAndIsReported)
{
    drives.Refuse("Card A");
    auto const watching = Watch();
    BoxAnswerer& watcher = *watching;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card A", "Floppy"}), nullptr), kXDialogNo);
    EXPECT_EQ(drives.Asked(), Lines({"Card A"}));   // the floppy was not tried
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Unmounting Volumes", "Error"}));
    EXPECT_EQ(watcher.texts, std::vector<std::string>{kUnmountErrorText});
}

TEST_F(UnmountSequenceTest, OneVolumeGetsTheSingularTitleAndNoneCompletesAtOnce)
{
    {
        auto const watching = Watch();
        BoxAnswerer& watcher = *watching;
        EXPECT_EQ(XRunUnmountSequence(Select({"Floppy"}), nullptr), kXDialogOK);
        EXPECT_EQ(watcher.seen, std::vector<std::string>{"Unmounting Volume"});
    }
    EXPECT_EQ(XRunUnmountSequence(Select({"Disk", "CD"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Floppy"}));
}

} // namespace
