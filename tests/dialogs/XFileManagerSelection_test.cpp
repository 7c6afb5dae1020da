// What the file manager makes of a pane's selection, on real folders standing in as mounted
// volumes: which buttons apply, which folders are backup discs, which volumes may be ejected.

#include "gui/dialogs/XFileManagerSelection.h"

#include "StandInVolumes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

class FileManagerSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drives.volumes.IsValid() && files.IsValid());
        TempFolder::Write(files / "take.wav", "RIFF");
        TempFolder::MakeFolder(files / "Takes");
        // The CD holds a backup disc's index; so does a plain folder, which is no disc root.
        TempFolder::Write(drives.Path("CD") + "/BACKUP.DAT", "<backup/>");
        TempFolder::Write(files / "Takes/backup.dat", "<backup/>");
    }

    // A selection of paths, each either a stand-in volume's name or a path in files.
    XArray<XFileEntry> Select(std::initializer_list<char const*> names) const
    {
        XArray<XFileEntry> entries;
        for (char const* name : names)
        {
            std::string const volume = drives.Path(name);
            std::string const path = TempFolder::Exists(volume) ? volume : files / name;
            entries.Append(XFileEntry(XString(path.c_str())));
        }
        return entries;
    }

    StandInVolumes drives;
    TempFolder files;
    XString const infoFile{"backup.dat"};
};

TEST_F(FileManagerSelectionTest, ButtonsFollowWhatIsSelected)
{
    struct Case
    {
        std::initializer_list<char const*> selection;
        bool selected;
        XFileManagerButtonStates expected;   // copy and move, delete, backup, restore, unmount, share
    } const cases[] = {
        {{"take.wav"}, true, {true, true, true, false, false, true}},
        {{"Takes"}, true, {true, true, true, false, false, true}},   // the index is not at a disc root
        {{"Card A"}, true, {true, false, false, false, true, true}},
        {{"Card A", "Floppy"}, true, {true, false, false, false, true, true}},
        {{"Card A", "Disk"}, true, {true, false, false, false, false, true}},   // one drive stays
        {{"Card A", "take.wav"}, true, {true, false, false, false, false, true}},
        {{"Disk"}, true, {true, false, false, false, false, true}},
        {{"CD"}, true, {true, false, false, true, false, true}},   // the info file in other letter case
        {{"take.wav", "CD"}, true, {true, false, false, true, false, true}},
        {{}, true, {true, true, true, false, false, true}},
        {{"Card A"}, false, {}},
        {{"take.wav"}, false, {}},
    };
    for (Case const& c : cases)
    {
        std::string what;
        for (char const* name : c.selection)
            what += std::string(name) + ";";
        what += c.selected ? " selected" : " cleared";
        XFileSelectionFacts const facts =
            c.selected ? XExamineSelection(Select(c.selection), infoFile) : XFileSelectionFacts{};
        XFileManagerButtonStates const got = XButtonStatesFor(c.selected, facts);
        EXPECT_EQ(got.copyAndMove, c.expected.copyAndMove) << what;
        EXPECT_EQ(got.deleteButton, c.expected.deleteButton) << what;
        EXPECT_EQ(got.backup, c.expected.backup) << what;
        EXPECT_EQ(got.restore, c.expected.restore) << what;
        EXPECT_EQ(got.unmount, c.expected.unmount) << what;
        EXPECT_EQ(got.share, c.expected.share) << what;
    }
}

TEST_F(FileManagerSelectionTest, ABackupDiscIsAVolumeRootHoldingTheInfoFile)
{
    struct Case
    {
        std::string path;
        char const* infoFile;
        bool disc;
    } const cases[] = {
        {drives.Path("CD"), "backup.dat", true},
        {drives.Path("CD") + "/", "Backup.Dat", true},
        {drives.Path("CD"), "other.dat", false},
        {drives.Path("CD"), "", false},
        {drives.Path("Card A"), "backup.dat", false},   // a volume root without the file
        {files / "Takes", "backup.dat", false},          // the file, but no volume root
        {drives.Path("CD") + "/BACKUP.DAT", "backup.dat", false},   // the file itself
        {"Root", "backup.dat", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(XPathContainsBackupInfo(XFileEntry(XString(c.path.c_str())), XString(c.infoFile)), c.disc)
            << c.path << " " << c.infoFile;
}

TEST_F(FileManagerSelectionTest, OnlyFloppiesAndRemovableVolumesAreCollectedForUnmounting)
{
    XList<XFileEntry> volumes;
    XCollectRemovableVolumes(Select({"Card B", "Disk", "take.wav", "CD", "Floppy", "Takes", "Card A"}), volumes);
    std::string got;
    for (XFileEntry* entry : volumes)
    {
        got += entry->GetFileName().CStr() + std::string(";");
        delete entry;
    }
    EXPECT_EQ(got, "Card B;Floppy;Card A;");
}

} // namespace
