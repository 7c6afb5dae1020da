// The firmware file dialog as its user meets it on the real panel: a whole path typed into
// its name field and Enter opens that file (the card is written with it), a file that is
// not there is said so and the dialog stays, a typed folder's path opens the folder, and
// the list holds only firmware images, as its "Files of type" says.

#include "PanelByHand.h"

#include "platform/win32/TvlFwdl.h"

#include <fstream>

namespace {

constexpr const char* kChooser = "Please Select a .tvd file below...";
constexpr const char* kProgress = "Download Progress";
class FirmwareByHand : public PanelByHandTest {
protected:
    static std::string WriteImage(const std::string& path, uint32_t version)
    {
        tvlfwdl::ImageHeader header;
        header.firmwareVersion = version;
        const std::vector<uint8_t> bytes = tvlfwdl::BuildImage(header, std::vector<uint8_t>(4096, 0x5A));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Chooses the first card, asks for "Update Firmware on Card..." from the Tools menu,
    // says Yes to the question; the file dialog, with the keys.
    XUser::Found OpenChooser()
    {
        XUser& user = User();
        user.Click(X(kListRowX), Y(kListFirstRowY));
        const auto toolsMenuOpen = [&](const ScreenShot& shot) {
            return shot.Share(m_frame.x + 10, m_frame.y + 26, 120, 30) +
                       shot.Share(m_frame.x + 10, m_frame.y + 26, 120, 30, 0xcce8ff) > 0.7;
        };
        user.Click(m_frame.x + 20, m_frame.y + 11);
        if (!ScreenShows(DisplayName(), "tvl_cpl_tools_menu.png", kWaitMs, toolsMenuOpen))
            return {};
        // The toolkit's menus take no choice in their first quarter of a second: a click
        // that comes sooner leaves the menu open, and is made again.
        XUser::Found question;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
             question.window == 0 && std::chrono::steady_clock::now() < until;) {
            user.Click(m_frame.x + 60, m_frame.y + kMenuHeight + 12);
            question = user.WaitForWindow(kPanelTitle, 500, m_frame.window);
            if (question.window == 0 && !ScreenShows(DisplayName(), "tvl_cpl_tools_menu.png", 0, toolsMenuOpen))
                question = user.WaitForWindow(kPanelTitle, kWaitMs, m_frame.window);
        }
        if (question.window == 0 || !user.Focus(question.window))
            return {};
        user.Key(XK_Return);  // Yes
        return Dialog(kChooser);
    }

    // Lets the download run to its end and closes its dialog.
    bool Downloaded(uint32_t version)
    {
        if (User().WaitForWindow(kProgress, kWaitMs, m_frame.window).window == 0 ||
            !StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).firmware == version; }))
            return false;
        // "Close" takes Escape once the dialog has seen the end, at its next look.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!User().Gone(kProgress)) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            const XUser::Found progress = User().WaitForWindow(kProgress, 0, m_frame.window);
            if (progress.window && User().Focus(progress.window))
                User().Key(XK_Escape);
            User().WaitUntilGone(kProgress, 300);
        }
        return FrameEnabled() && User().Focus(m_frame.window);
    }

    // Waits until the name field of the file dialog `chooser` has the keys again: drawn
    // with the focus's frame, once the box over the dialog has gone and given them back.
    bool NameFieldHasTheKeys(const XUser::Found& chooser)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_name_field.png", kWaitMs, [&](const ScreenShot& shot) {
            return shot.Share(chooser.x + 96, chooser.y + 254, 270, 2, 0x0078d7) > 0.8;
        });
    }
};

TEST_F(FirmwareByHand, FileDialogOpensATypedPathSaysWhatIsMissingAndListsOnlyFirmware)
{
    const std::string images = m_folder + "/images", other = m_folder + "/other";
    ASSERT_EQ(mkdir(images.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    const uint32_t v220 = tvlfwdl::VersionWord(2, 20, 0, 1), v230 = tvlfwdl::VersionWord(2, 30, 0, 1);
    const std::string typed = WriteImage(other + "/new.tvd", v220);
    std::ofstream(images + "/a-readme.txt") << "not firmware\n";
    WriteImage(images + "/b-newer.tvd", v230);
    WriteImage(images + "/c-new.tvd", v220);
    StartPanel();
    XUser& user = User();

    // A whole path that names no file: said so, and the dialog stays for another name.
    XUser::Found chooser = OpenChooser();
    ASSERT_NE(chooser.window, 0u) << m_panel->Output();
    Type(images + "/missing.tvd");
    user.Key(XK_Return);
    const XUser::Found notFound = Dialog(kChooser, chooser.window);
    ASSERT_NE(notFound.window, 0u) << "no word that the file is not there";
    EXPECT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_file_not_found.png", kWaitMs, [&](const ScreenShot& shot) {
        return shot.Share(notFound.x, notFound.y, notFound.width, notFound.height) > 0.8;  // drawn
    }));
    user.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kChooser, chooser.window, chooser.window));
    ASSERT_TRUE(NameFieldHasTheKeys(chooser));

    // A whole path that names an image, and Enter: the card is written with it.
    Type(typed);
    user.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kChooser));
    EXPECT_TRUE(Downloaded(v220)) << m_panel->Output();

    // The dialog opens where the last image was; a folder's path opens that folder, whose
    // list shows the images only: its first row is the newer image, not the text before it.
    chooser = OpenChooser();
    ASSERT_NE(chooser.window, 0u) << m_panel->Output();
    Type(images);
    user.Key(XK_Return);
    user.Key(XK_Tab, true);  // to the list
    user.Key(XK_Down);       // its first row
    user.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kChooser));
    EXPECT_TRUE(Downloaded(v230)) << "the first row was not the newer image";
}

}  // namespace
