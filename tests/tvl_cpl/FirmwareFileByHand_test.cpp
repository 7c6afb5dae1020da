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
// The file dialog's list, in the dialog's client pixels: ten rows under its header, and a
// scroll bar inside its border at its right edge, with an arrow 17 pixels high at each
// end of the channel.
constexpr int kListLeft = 12, kListTop = 44, kListWidth = 456, kListHeight = 200;
constexpr int kHeader = 20, kRow = 18, kRowsShown = 10;
constexpr int kBarX = kListLeft + kListWidth - 10;  // the bar's middle
constexpr int kChannelTop = kListTop + 1 + 17, kChannelBottom = kListTop + kListHeight - 1 - 17;
constexpr uint32_t kThumb = 0xcdcdcd;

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

    // The rows of the list's scroll bar (the dialog's client pixels) that show its thumb,
    // the first and the one past the last; {-1, -1} when no thumb is drawn.
    std::pair<int, int> Thumb(const XUser::Found& chooser)
    {
        const std::vector<uint32_t> column =
            User().Pixels(chooser.x + kBarX, chooser.y + kListTop, 1, kListHeight);
        int first = -1, last = -1;
        for (int y = 0; y < static_cast<int>(column.size()); ++y)
            if (column[static_cast<size_t>(y)] == kThumb) {
                first = first < 0 ? kListTop + y : first;
                last = kListTop + y + 1;
            }
        return {first, last};
    }
    // Waits until the thumb's top stands `top` (within a pixel); false, and where it
    // stands, when it does not.
    ::testing::AssertionResult ThumbComesTo(const XUser::Found& chooser, int top)
    {
        std::pair<int, int> thumb;
        if (WaitUntil([&] { return std::abs((thumb = Thumb(chooser)).first - top) <= 1; }, kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the thumb stands at " << thumb.first << ".." << thumb.second
                                             << ", not at " << top;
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

// A folder with more images than the list shows: the list draws a scroll bar whose thumb
// is the shown rows' share of the channel; a click in the channel below the thumb pages
// down, the up arrow goes back a row, and the thumb dragged to the end shows the last
// rows, where a click chooses the last image. A list whose rows all fit draws none.
TEST_F(FirmwareByHand, FileListScrollsWithItsScrollBar)
{
    const std::string few = m_folder + "/few", many = m_folder + "/many";
    ASSERT_EQ(mkdir(few.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(many.c_str(), 0700), 0);
    const uint32_t v220 = tvlfwdl::VersionWord(2, 20, 0, 1), v230 = tvlfwdl::VersionWord(2, 30, 0, 1);
    constexpr int kImages = 30;
    for (int i = 0; i < kImages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/image%02d.tvd", i);
        WriteImage(many + name, i == kImages - 1 ? v230 : v220);
    }
    WriteImage(few + "/only.tvd", v220);
    StartPanel();
    XUser& user = User();
    const XUser::Found chooser = OpenChooser();
    ASSERT_NE(chooser.window, 0u) << m_panel->Output();

    // The folder of one image: its second row blank, and no scroll bar.
    Type(few);
    user.Key(XK_Return);
    ASSERT_TRUE(WaitUntil([&] {
        for (uint32_t p : user.Pixels(chooser.x + kListLeft + 4, chooser.y + kListTop + kHeader + kRow + 2, 300, kRow - 4))
            if (p != 0xffffff)
                return false;
        return true;
    }, kWaitMs)) << "the folder did not open";
    EXPECT_LT(Thumb(chooser).first, 0) << "a list whose rows all fit draws a scroll bar";

    // The folder of thirty: the thumb, a third of the channel long, at its top.
    Type(many);
    user.Key(XK_Return);
    const int thumbLength = (kChannelBottom - kChannelTop) * kRowsShown / kImages;
    const int room = kChannelBottom - kChannelTop - thumbLength;  // for the thumb to move in
    std::pair<int, int> thumb;
    ASSERT_TRUE(WaitUntil([&] {
        thumb = Thumb(chooser);
        return thumb.first == kChannelTop && std::abs(thumb.second - thumb.first - thumbLength) <= 1;
    }, kWaitMs)) << "no scroll bar, or not the shown rows' share at its top: the thumb stands at " << thumb.first
                 << ".." << thumb.second;
    ScreenShot(DisplayName(), "tvl_cpl_file_list_scroll_bar.png");

    const int lastTop = kImages - kRowsShown;
    user.Click(chooser.x + kBarX, chooser.y + kChannelBottom - 5);  // in the channel, below the thumb
    ASSERT_TRUE(ThumbComesTo(chooser, kChannelTop + room * kRowsShown / lastTop)) << "the click did not page down";
    user.Click(chooser.x + kBarX, chooser.y + kListTop + 8);  // the up arrow
    ASSERT_TRUE(ThumbComesTo(chooser, kChannelTop + room * (kRowsShown - 1) / lastTop)) << "the arrow did not go up a row";
    const int grab = Thumb(chooser).first + thumbLength / 2;
    user.Drag(chooser.x + kBarX, chooser.y + grab, chooser.x + kBarX, chooser.y + kListTop + kListHeight + 40);
    ASSERT_TRUE(ThumbComesTo(chooser, kChannelTop + room)) << "the dragged thumb did not reach the end";

    // The last row shown is the last image: chosen and opened, the card is written with it.
    user.Click(chooser.x + kListLeft + 60, chooser.y + kListTop + kHeader + (kRowsShown - 1) * kRow + kRow / 2);
    user.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kChooser));
    EXPECT_TRUE(Downloaded(v230)) << "the row clicked was not the last image";
}

}  // namespace
