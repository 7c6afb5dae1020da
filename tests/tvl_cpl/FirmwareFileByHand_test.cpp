// The firmware file dialog as its user meets it on the real panel: a whole path typed into
// its name field and Enter opens that file (the card is written with it), a file that is
// not there is said so and the dialog stays, a typed folder's path opens the folder, and
// the list holds only firmware images, as its "Files of type" says; a long line pasted into
// the name field by mistake leaves every key there as quick as in a short one.

#include "PanelByHand.h"

#include "platform/win32/TvlFwdl.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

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
// The name field's inside (its frame left out), in the dialog's client pixels, and the rows
// of it that its caret, a column of black, fills; no character is as high.
constexpr int kNameLeft = 98, kNameTop = 256, kNameWidth = 266, kNameHeight = 20;
constexpr int kCaretTop = 1, kCaretBottom = 19;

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

// A line as long as the name field holds (30,000 bytes of base64, copied by mistake) pasted
// there: the field shows the line's end with the caret at its right edge, and each key near
// that end shows there as a user expects of any key, whatever the line's length: Left one
// at a time, a held Right and a held Left (keys typed ahead), Backspace, letters, End and a
// press in the field; and Escape closes the dialog as quickly.
TEST_F(FirmwareByHand, NameFieldAnswersEachKeyInALongPastedLine)
{
    // A key shows within some milliseconds; a window that shows one only after seconds is
    // frozen to its user. The bound leaves room for a loaded sanitizer build.
    constexpr int kAnswerMs = 3000;
    const char* const base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(52);
    std::string line;
    while (line.size() < 30000)
        line += base64[random() % 64];
    StartPanel();
    XUser& user = User();
    const XUser::Found chooser = OpenChooser();
    ASSERT_NE(chooser.window, 0u) << m_panel->Output();
    ASSERT_TRUE(NameFieldHasTheKeys(chooser));
    auto field = [&] { return user.Pixels(chooser.x + kNameLeft, chooser.y + kNameTop, kNameWidth, kNameHeight); };
    // The column of the field that shows the caret; -1 when none does.
    auto caret = [](const std::vector<uint32_t>& pixels) {
        for (int x = 0; x < kNameWidth; ++x) {
            bool black = !pixels.empty();
            for (int y = kCaretTop; y < kCaretBottom && black; ++y)
                black = pixels[static_cast<size_t>(y * kNameWidth + x)] == 0x000000;
            if (black)
                return x;
        }
        return -1;
    };
    // Near the line's end the caret stands at the field's right edge, the line scrolled
    // under it (within the widest character of it).
    auto atTheEnd = [&](const std::vector<uint32_t>& pixels) { return caret(pixels) >= kNameWidth - 20; };

    // Does what `press` does at the field and waits until the field shows what `seen` looks
    // for; says how long that took.
    std::string times;
    auto answers = [&](const std::string& what, const std::function<void()>& press,
                       const std::function<bool(const std::vector<uint32_t>&)>& seen) {
        const auto pressed = std::chrono::steady_clock::now();
        press();
        const bool shown = WaitUntil([&] { return seen(field()); }, kAnswerMs);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
        times += "\n  " + what + ": " + std::to_string(ms.count()) + " ms";
        return shown ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << what << " did not show within " << kAnswerMs << " ms:" << times;
    };
    // A key (Shift held when asked) shows as a change of the field, the caret kept at its end.
    auto key = [&](const std::string& what, KeySym sym, bool shift = false) {
        const std::vector<uint32_t> before = field();
        return answers(what, [&] { user.Key(sym, shift); },
                       [&](const std::vector<uint32_t>& now) { return now != before && atTheEnd(now); });
    };

    user.Copy(line, "UTF8_STRING");
    const std::vector<uint32_t> empty = field();
    bool asked = false;
    ASSERT_TRUE(answers("Ctrl+V", [&] {
        user.Chord(XK_Control_L, XK_v);
        asked = user.AnswerPaste(kWaitMs);
    }, [&](const std::vector<uint32_t>& now) { return now != empty && atTheEnd(now); }))
        << (asked ? "" : "the panel did not ask for the clipboard's text");
    const std::vector<uint32_t> end = field();
    ScreenShot(DisplayName(), "tvl_cpl_long_line_pasted.png");

    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(key("Left " + std::to_string(i), XK_Left));
    const std::vector<uint32_t> tenBack = field();
    const std::vector<std::pair<KeySym, bool>> heldRight(10, {XK_Right, false}), heldLeft(10, {XK_Left, false});
    ASSERT_TRUE(answers("Right held for ten repeats", [&] { user.TypeAhead(heldRight); },
                        [&](const std::vector<uint32_t>& now) { return now == end; }));
    ASSERT_TRUE(answers("Left held for ten repeats", [&] { user.TypeAhead(heldLeft); },
                        [&](const std::vector<uint32_t>& now) { return now == tenBack; }));
    ASSERT_TRUE(key("Backspace", XK_BackSpace));
    ASSERT_TRUE(key("Backspace again", XK_BackSpace));
    ASSERT_TRUE(key("a letter", XK_q, true));
    ASSERT_TRUE(key("another letter", XK_z));
    ASSERT_TRUE(key("End", XK_End));
    // A press in the middle of the field puts the caret there; the line scrolls to keep
    // it at the field's right edge.
    const std::vector<uint32_t> beforePress = field();
    ASSERT_TRUE(answers("a press in the field", [&] {
        user.Click(chooser.x + kNameLeft + kNameWidth / 2, chooser.y + kNameTop + kNameHeight / 2);
    }, [&](const std::vector<uint32_t>& now) { return now != beforePress && atTheEnd(now); }));
    ScreenShot(DisplayName(), "tvl_cpl_long_line_keys.png");

    EXPECT_TRUE(answers("Escape", [&] { user.Key(XK_Escape); },
                        [&](const std::vector<uint32_t>&) { return user.Gone(kChooser); }));
}

}  // namespace
