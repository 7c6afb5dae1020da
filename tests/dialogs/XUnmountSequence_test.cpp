// The file manager's Unmount command on stand-in volumes: only removable volumes are given
// to umount, in selection order, under a progress dialog titled for one or several; the
// first refusal stops the run and the user is told in an error box.

#include "BoxAnswerer.h"
#include "DialogTestSupport.h"
#include "StandInVolumes.h"

#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XUnmountSequence.h"

#include <initializer_list>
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

    StandInVolumes drives;
};

TEST_F(UnmountSequenceTest, RemovableVolumesAreUnmountedInSelectionOrder)
{
    BoxAnswerer watcher;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card B", "Disk", "CD", "Card A"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Card B", "Card A"}));
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"Unmounting Volumes"});
    EXPECT_TRUE(watcher.texts.empty());
}

TEST_F(UnmountSequenceTest, TheFirstRefusalStopsTheRunAndIsReported)
{
    drives.Refuse("Card A");
    BoxAnswerer watcher;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card A", "Floppy"}), nullptr), kXDialogNo);
    EXPECT_EQ(drives.Asked(), Lines({"Card A"}));   // the floppy was not tried
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Unmounting Volumes", "Error..."}));
    EXPECT_EQ(watcher.texts, std::vector<std::string>{kUnmountErrorText});
}

TEST_F(UnmountSequenceTest, OneVolumeGetsTheSingularTitleAndNoneCompletesAtOnce)
{
    {
        BoxAnswerer watcher;
        EXPECT_EQ(XRunUnmountSequence(Select({"Floppy"}), nullptr), kXDialogOK);
        EXPECT_EQ(watcher.seen, std::vector<std::string>{"Unmounting Volume"});
    }
    EXPECT_EQ(XRunUnmountSequence(Select({"Disk", "CD"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Floppy"}));
}

} // namespace
