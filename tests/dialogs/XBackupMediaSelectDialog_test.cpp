// The "Burn Options" question of the backup: what it shows for the selection, the medium
// and the verify box, and that the user's choices carry over to the next backup. The
// choices live for the program's life, so each case forgets them first and last: any case
// may run before or after another, or twice.

#include "DialogTestSupport.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/dialogs/XBackupMediaSelectDialog.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XPopupMenu.h"

#include <string>

namespace {

class MediaSelect : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The popup's view type and drawing, then the start-up again to enter the type.
        VelMenus_Register();
        VelGui_Init();
        XBackupMediaSelectDialog::ForgetChoices();
    }
    void TearDown() override
    {
        XBackupMediaSelectDialog::ForgetChoices();
        DialogTest::TearDown();
    }

    struct Shown
    {
        std::string prompt;
        std::string media;
        uint32_t verify = 99;
    };

    // Runs the dialog, reads what it shows, lets the test act on it, and answers it.
    Shown Show(XBackupMediaSelectDialog& dialog, std::function<void(XBackupMediaSelectDialog&)> act,
               XDialogResult answer, char const* picture = nullptr)
    {
        Shown shown;
        Later([&] {
            XQView* content = dialog.GetClientView();
            shown.prompt = content->FindChild("prompt", true)->GetLabel().CStr();
            auto* popup = dynamic_cast<XPopupMenu*>(content->FindChild("typeSelectPopup", true));
            shown.media = popup->GetDisplayText().CStr();
            shown.verify = dynamic_cast<XButton*>(content->FindChild("verifyCheckbox", true))->GetValue();
            if (picture != nullptr)
                Render(dialog, picture);
            if (act)
                act(dialog);
            dialog.CompleteDialog(answer);
        });
        EXPECT_EQ(answer, RunModal(dialog));
        return shown;
    }
};

void chooseMedia(XBackupMediaSelectDialog& dialog, double media)
{
    auto* popup = dynamic_cast<XControl*>(dialog.GetClientView()->FindChild("typeSelectPopup", true));
    popup->GetParam()->ReadValue(media, true);
}

} // namespace

TEST_F(MediaSelect, NamesEachMedium)
{
    EXPECT_STREQ("CD (700 MB/80 min)", MediaTypeStrProc(nullptr, 1.0, 0));
    EXPECT_STREQ("CD (650 MB/74 min)", MediaTypeStrProc(nullptr, 2.9, 0));
    EXPECT_STREQ("DVD (4.7 GB)", MediaTypeStrProc(nullptr, 3.0, 0));
    EXPECT_STREQ("DVD (4.7 GB)", MediaTypeStrProc(nullptr, 0.0, 0));
}

TEST_F(MediaSelect, StartsWithADvdAndKeepsTheUsersChoiceForTheNextBackup)
{
    {
        XBackupMediaSelectDialog dialog(1.5 * 1024 * 1024 * 1024);
        EXPECT_EQ(XDiskImage::kMediaDVD, dialog.GetSelectedMedia());   // before any dialog was shown
        EXPECT_TRUE(dialog.ShouldVerifyMedia());
        Shown const first = Show(
            dialog, [](XBackupMediaSelectDialog& d) { chooseMedia(d, 2.0); }, kXDialogOK, "dialogs-burn-options");
        EXPECT_EQ("Select the type of media you wish to use for burning...\r\n(You have selected 1.50 GB to burn)",
                  first.prompt);
        EXPECT_EQ("DVD (4.7 GB)", first.media);
        EXPECT_EQ(0u, first.verify);
        EXPECT_EQ(XDiskImage::kMediaCD74Min, dialog.GetSelectedMedia());
        EXPECT_FALSE(dialog.ShouldVerifyMedia());
    }
    XBackupMediaSelectDialog next(2048.0);
    EXPECT_EQ(XDiskImage::kMediaCD74Min, next.GetSelectedMedia());
    Shown const second = Show(next, nullptr, kXDialogCancel);
    EXPECT_EQ("CD (650 MB/74 min)", second.media);
    EXPECT_NE(std::string::npos, second.prompt.find("(You have selected 2.00 KB to burn)"));
    EXPECT_EQ(XDiskImage::kMediaCD74Min, next.GetSelectedMedia());
}
