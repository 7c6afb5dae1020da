// The file manager's Unmount command on stand-in volumes: only removable volumes are given
// to umount, in selection order, under a progress dialog titled for one or several; the
// first refusal stops the run and the user is told in an error box.

#include "DialogTestSupport.h"
#include "StandInVolumes.h"

#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XUnmountSequence.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Notes the title of every dialog that comes up while the sequence runs, and answers the
// error box with Return as a user would.
class DialogWatcher : public juce::Timer
{
public:
    DialogWatcher() { startTimer(5); }
    ~DialogWatcher() override { stopTimer(); }

    void timerCallback() override
    {
        auto* dialog = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (dialog == nullptr)
            return;
        std::string const title = dialog->GetWindowTitle().CStr();
        if (titles.empty() || titles.back() != title)
            titles.push_back(title);
        if (dynamic_cast<XQErrorDialog*>(dialog) != nullptr)
        {
            errorText = dialog->GetMessageText().CStr();
            dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    }

    std::vector<std::string> titles;
    std::string errorText;
};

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
    DialogWatcher watcher;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card B", "Disk", "CD", "Card A"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Card B", "Card A"}));
    EXPECT_EQ(watcher.titles, std::vector<std::string>{"Unmounting Volumes"});
    EXPECT_EQ(watcher.errorText, "");
}

TEST_F(UnmountSequenceTest, TheFirstRefusalStopsTheRunAndIsReported)
{
    drives.Refuse("Card A");
    DialogWatcher watcher;
    EXPECT_EQ(XRunUnmountSequence(Select({"Card A", "Floppy"}), nullptr), kXDialogNo);
    EXPECT_EQ(drives.Asked(), Lines({"Card A"}));   // the floppy was not tried
    ASSERT_EQ(watcher.titles.size(), 2u);
    EXPECT_EQ(watcher.titles[0], "Unmounting Volumes");
    EXPECT_EQ(watcher.errorText, kUnmountErrorText);
}

TEST_F(UnmountSequenceTest, OneVolumeGetsTheSingularTitleAndNoneCompletesAtOnce)
{
    {
        DialogWatcher watcher;
        EXPECT_EQ(XRunUnmountSequence(Select({"Floppy"}), nullptr), kXDialogOK);
        EXPECT_EQ(watcher.titles, std::vector<std::string>{"Unmounting Volume"});
    }
    EXPECT_EQ(XRunUnmountSequence(Select({"Disk", "CD"}), nullptr), kXDialogOK);
    EXPECT_EQ(drives.Asked(), Lines({"Floppy"}));
}

} // namespace
