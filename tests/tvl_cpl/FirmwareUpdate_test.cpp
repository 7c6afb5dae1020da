// The firmware update: the command's confirmations and error boxes, the image check of
// the firmware-download library, the download polled by the progress dialog every 250 ms,
// and the download-mode flag that the settings page shows meanwhile.

#include "PageFixture.h"

#include "apps/tvl_cpl/FirmwareUpdate.h"

#include <fstream>

namespace {

constexpr const char* kQuestion =
    "Downloading firmware into the device is not undoable.  Are you sure you wish to continue?";

// Each test starts from the driver's default setup, in which card 0 holds firmware 0x0020C103 and
// its version column reads v2.12a3, and no list row is selected until a test selects one.
class FirmwareUpdateTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        StartWith(SimDriverSetup::Default());
    }

    // Builds an image from `header` and a payload of `size` bytes of 0x5A, writes it into the
    // test's folder and returns its path. The default of 4096 bytes is the total that the progress
    // texts and the bar's upper bound show.
    std::string WriteImage(const std::string& name, tvlfwdl::ImageHeader header, size_t size = 4096)
    {
        std::string path = m_folder + "/" + name;
        auto bytes = tvlfwdl::BuildImage(header, std::vector<uint8_t>(size, 0x5A));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the file dialog handler hands its path to the update.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Same model as the card, with a version word that the version column later shows as v2.20d.
    // The check therefore asks neither the downgrade nor the rewrite question.
    static tvlfwdl::ImageHeader Newer() { return {kTvlFwdlModel, tvlfwdl::VersionWord(2, 20, 0, 1), 1, 1}; }

    // Selects a card, says Yes to the first question and chooses `path` in the file dialog.
    void Choose(const std::string& path, int row = 0)
    {
        // The row must be selected first; without a selection, Run stops at the "not selected" box
        // before any question.
        AfxUserSelectListItem(List().m_hWnd, row);
        m_answers.push_back(IDYES);
        // The handler keeps the request so the tests can check its title, extension, flags and
        // filter. It captures `path` by value because it outlives this call.
        AfxSetFileDialogHandler([path, this](const AfxFileDialogRequest& request, std::string& chosen) {
            m_request = request;
            chosen = path;
            return static_cast<INT_PTR>(IDOK);
        });
    }
    // The progress dialog's modal loop runs inside this call, through AfxSetModalLoop, so the
    // dialog has been closed by the time Run returns.
    void Run() { m_app->OnUpdateFirmware(); }
    // Message box texts in the order they were shown, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_boxes)
            texts.push_back(box.text);
        return texts;
    }
    // Plays the progress dialog: polls, lets the library write, until "Close" is enabled.
    void PlayProgress(const std::function<void(CDialog&)>& eachPoll = {})
    {
        // Each round first advances the clock by one poll period so the dialog's timer fires.
        // eachPoll then sees what that poll displayed, and only after that does Step let the
        // library write. The cap of 40 rounds keeps a download whose Close button never enables
        // from hanging the test.
        AfxSetModalLoop([this, eachPoll](CDialog& dialog) {
            for (int polls = 0; polls < 40 && !IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDCANCEL)); ++polls) {
                Advance(CDownloadProgressDlg::kPollPeriod);
                if (eachPoll)
                    eachPoll(dialog);
                tvlfwdl::Step();
            }
            // The status is read before the click, because clicking Close ends the modal loop.
            m_finalText = TextOf(GetDlgItem(dialog.m_hWnd, IDC_PROGRESS_STATUS));
            AfxUserClickButton(GetDlgItem(dialog.m_hWnd, IDCANCEL));
        });
    }
    AfxFileDialogRequest m_request;
    std::string m_finalText;
};

TEST_F(FirmwareUpdateTest, NoCardSaysNoDeviceIsPresentAndNothingElse)
{
    // With no card at all, only the "not present" box appears: no question, no file dialog, and
    // download mode is never left set.
    Driver().Reset(WithoutCards(), m_statePath);
    Run();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No 1394 device is present."});
    EXPECT_FALSE(g_PanelFlags.downloadMode);
}

// An update started while another still asks its first question ends without taking the
// other's download mode with it.
TEST_F(FirmwareUpdateTest, UpdateStartedInsideAnotherLeavesItInDownloadMode)
{
    AfxUserSelectListItem(List().m_hWnd, 0);
    int questions = 0;
    bool heldAfterTheSecond = false;
    winuser::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        // The count only rises on the confirmation, and only the first one nests a second update,
        // so the recursion stops after one level.
        if (text == kQuestion && ++questions == 1) {
            Run();  // its own question is answered No
            // Read after the inner update has returned while the outer one still waits at its
            // question. The outer update has already set download mode, and the inner one's No
            // must not clear it.
            heldAfterTheSecond = g_PanelFlags.downloadMode;
        }
        return IDNO;
    });
    Run();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(heldAfterTheSecond);
    // Once both updates have ended on No, the flag is clear.
    EXPECT_FALSE(g_PanelFlags.downloadMode);
}

TEST_F(FirmwareUpdateTest, NoSelectedRowSaysNoDeviceIsSelected)
{
    Run();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No 1394 device is selected."});
}

TEST_F(FirmwareUpdateTest, NoToTheQuestionOrCancelledFileDialogEndsWithoutTouchingTheCard)
{
    // With No the file dialog is never opened; with Yes it opens once and is cancelled. Either way
    // only the question box appears and the card keeps 0x0020C103.
    for (int answer : {IDNO, IDYES}) {
        m_boxes.clear();
        AfxUserSelectListItem(List().m_hWnd, 0);
        // Assigned rather than appended, so an answer left over from the previous round cannot
        // answer this one.
        m_answers = {answer};
        int asked = 0;
        AfxSetFileDialogHandler([&](const AfxFileDialogRequest&, std::string&) {
            ++asked;
            return static_cast<INT_PTR>(IDCANCEL);
        });
        Run();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kQuestion});
        EXPECT_EQ(asked, answer == IDYES ? 1 : 0);
        EXPECT_EQ(Driver().Cards().at(0).setup.firmware, 0x0020C103u);
    }
}

TEST_F(FirmwareUpdateTest, WholeDownloadShowsProgressAndLeavesTheNewVersionInTheCard)
{
    const std::string path = WriteImage("new.tvd", Newer());
    Choose(path);
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> bars;
    bool pageShowedDownloadMode = false;
    PlayProgress([&](CDialog& dialog) {
        texts.push_back(TextOf(GetDlgItem(dialog.m_hWnd, IDC_PROGRESS_STATUS)));
        auto* bar = AfxProgressOf(GetDlgItem(dialog.m_hWnd, IDC_PROGRESS_BAR));
        bars.emplace_back(bar->upper, bar->position);
        pageShowedDownloadMode |= Text(IDC_STREAM_STATE) == "Download mode";
    });
    Run();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(m_request.title, "Please Select a .tvd file below...");
    EXPECT_EQ(m_request.defaultExtension, "tvd");
    EXPECT_EQ(m_request.flags, 0x201005u);
    EXPECT_EQ(m_request.filter, "Firmware image (*.tvd)|*.tvd||");
    // The panel remembers the file the user picked.
    EXPECT_EQ(m_app->FirmwarePath().Str(), path);
    // At least six polls are needed before texts[5] can be read.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Erasing Device.  One moment...");
    EXPECT_EQ(texts[2], "1024 bytes of 4096 downloaded ... ");
    // At the third poll the bar's range is the image's 4096 bytes and its position the 1024 bytes
    // named in the text beside it.
    EXPECT_EQ(bars[2], std::make_pair(4096, 1024));
    EXPECT_EQ(texts[5], "Finalizing firmware upgrade.  One moment...");
    EXPECT_EQ(m_finalText, "Download successfully finished.");
    // Set if any poll saw the settings page show download mode during the download. The next check
    // requires the flag to be clear again afterwards.
    EXPECT_TRUE(pageShowedDownloadMode);
    EXPECT_FALSE(g_PanelFlags.downloadMode);
    EXPECT_EQ(Driver().Cards().at(0).setup.firmware, Newer().firmwareVersion);
    EXPECT_EQ(tvlfwdl::Timeout(0), 25000u);
    EXPECT_EQ(tvlfwdl::Timeout(2), 2000u);
}

TEST_F(FirmwareUpdateTest, RewrittenConfigurationGoesIntoTheCardWithTheImage)
{
    // The card runs configuration layout 1 and the image brings 2: the check asks for the
    // rewrite, and only a download started with both the write and the rewrite bit (0x3)
    // is taken, and leaves the image's layout in the card.
    tvlfwdl::ImageHeader header = Newer();
    header.cneLayout = 2;
    Choose(WriteImage("cne.tvd", header));
    // Answers the rewrite question; it is queued after the Yes that Choose queued for the first
    // question.
    m_answers.push_back(IDYES);  // to the rewrite question
    PlayProgress();
    Run();
    ASSERT_EQ(BoxTexts().size(), 2u) << "the first question and the rewrite question, no error";
    EXPECT_EQ(m_finalText, "Download successfully finished.");
    const std::string serial = Driver().Cards().at(0).setup.serial;
    EXPECT_EQ(Driver().Cards().at(0).setup.firmware, header.firmwareVersion);
    uint32_t count = 0;
    // Looks the card up again through the library's own interface, matching it by serial, to read
    // the layout it now holds.
    ASSERT_EQ(TVLFWDL_EnumerateDevices(kDriverInterfaceId, &count), kTvlFwdlOk);
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        TVLFWDL_DEVICE_INFO info{};
        if (TVLFWDL_GetDeviceInfo(i, &info) != kTvlFwdlOk || serial != info.serial)
            continue;
        found = true;
        EXPECT_EQ(info.cneLayout, 2u) << "the configuration data went in with the image";
    }
    EXPECT_TRUE(found);
    TVLFWDL_CloseDevice();
    // Puts the card's layout back to the library's default after closing the device opened by the
    // lookup.
    tvlfwdl::SetCneLayout(serial, kTvlFwdlCneLayout);
}

TEST_F(FirmwareUpdateTest, VersionColumnFollowsTheCardAfterTheDownload)
{
    ASSERT_EQ(List().GetItemText(0, 2).Str(), "v2.12a3");
    Choose(WriteImage("new.tvd", Newer()));
    PlayProgress();
    Run();
    // The driver announces the card's restart; the view reads it on the notifier's message.
    EXPECT_TRUE(PumpUntil([this] { return List().GetItemText(0, 2).Str() == "v2.20d"; }))
        << List().GetItemText(0, 2).Str();
}

TEST_F(FirmwareUpdateTest, FailureDuringTheDownloadShowsItsCodeAndEnablesClose)
{
    // The library is stepped by hand in 1024-byte blocks and reports status 5 once 2048 bytes are
    // written. The dialog shows that status as two hex digits and the card keeps its old firmware.
    tvlfwdl::Behaviour failing;
    failing.manual = true;
    failing.blockBytes = 1024;
    failing.failAtBytes = 2048;
    failing.failStatus = 5;
    tvlfwdl::Reset(failing);
    Choose(WriteImage("new.tvd", Newer()));
    PlayProgress();
    Run();
    EXPECT_EQ(m_finalText, "Download failed. Error code 0x05.");
    EXPECT_EQ(Driver().Cards().at(0).setup.firmware, 0x0020C103u);
}

TEST_F(FirmwareUpdateTest, CloseBoxAndEscapeWaitForTheEndOfTheDownload)
{
    Choose(WriteImage("new.tvd", Newer()));
    bool stillRunning = false;
    // WM_CLOSE is sent at the first poll only. The dialog must still be modal afterwards, and the
    // download runs to success.
    PlayProgress([&](CDialog& dialog) {
        if (!stillRunning) {
            dialog.SendMessage(WM_CLOSE);
            stillRunning = dialog.IsModalRunning();
        }
    });
    Run();
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(m_finalText, "Download successfully finished.");
}

TEST_F(FirmwareUpdateTest, ImageChecksLeadToTheirBoxes)
{
    // Each case holds the image header, the answers after the first question's Yes, the boxes
    // expected after that question, the type of the last box, and whether the card's firmware
    // changes.
    struct Case {
        const char* what;
        tvlfwdl::ImageHeader header;
        uint32_t cardLayout;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        UINT lastType;
        bool written;
    } const cases[] = {
        {"other model", {0x123, tvlfwdl::VersionWord(3, 0, 0, 0), 1, 1}, 1, {},
         {"The firmware cannot be downloaded because\nfirmware and device are not compatible!"},
         MB_OK | MB_ICONERROR, false},
        {"configuration rewritten", {kTvlFwdlModel, tvlfwdl::VersionWord(3, 0, 0, 0), 1, 2}, 1, {IDYES},
         {"A CnE download is required resulting in user configuration\ndata to be lost. Do you want to "
          "continue?"},
         MB_YESNO | MB_ICONQUESTION, true},
        {"configuration refused", {kTvlFwdlModel, tvlfwdl::VersionWord(3, 0, 0, 0), 1, 2}, 1, {IDNO},
         {"A CnE download is required resulting in user configuration\ndata to be lost. Do you want to "
          "continue?"},
         MB_YESNO | MB_ICONQUESTION, false},
        {"configuration missing", {kTvlFwdlModel, tvlfwdl::VersionWord(3, 0, 0, 0), 0, 2}, 1, {IDYES},
         {"A CnE download is required resulting in user configuration\ndata to be lost. Do you want to "
          "continue?",
          "The firmware cannot be downloaded because\nit doesn't contain the required CnE data!"},
         MB_OK | MB_ICONERROR, false},
        {"downgrade refused", {kTvlFwdlModel, tvlfwdl::VersionWord(1, 0, 0, 0), 1, 1}, 1, {},
         {"You are about to downgrade the device's firmware. Do you want to continue?"},
         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        tvlfwdl::ImageHeader header = c.header;
        // Every case writes the same file name, overwriting the previous case's image.
        Choose(WriteImage("image.tvd", header));
        for (int a : c.answers)
            m_answers.push_back(a);
        const uint32_t before = Driver().Cards().at(0).setup.firmware;
        PlayProgress();
        Run();
        auto texts = BoxTexts();
        // One more than the case lists, because the first box is always the confirmation that
        // Choose answers Yes.
        ASSERT_EQ(texts.size(), c.boxes.size() + 1);
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), c.boxes);
        EXPECT_EQ(m_boxes.back().type, c.lastType);
        EXPECT_EQ(Driver().Cards().at(0).setup.firmware != before, c.written);
        // A written case leaves layout 2 in the card; setting it back to 1 lets the next case be
        // checked against the same card layout.
        if (c.written)
            tvlfwdl::SetCneLayout(Driver().Cards().at(0).setup.serial, 1);
        m_answers.clear();
    }
}

TEST_F(FirmwareUpdateTest, FilesThatAreNoImageAreRefusedWithTheirBox)
{
    auto damaged = tvlfwdl::BuildImage(Newer(), std::vector<uint8_t>(64, 1));
    // Flipping the last byte keeps the header well formed but makes the image fail the check,
    // which yields the same box as a plain text file.
    damaged.back() ^= 0xFF;
    struct Case {
        std::string path;
        std::string contents;
        const char* box;
    } const cases[] = {
        {m_folder + "/text.tvd", "not an image", "The selected file is not a valid firmware!"},
        {m_folder + "/damaged.tvd", std::string(damaged.begin(), damaged.end()),
         "The selected file is not a valid firmware!"},
        {m_folder, "", "Unable to read firmware file!"},  // a folder cannot be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_boxes.clear();
        // The folder case has no contents, so nothing is written and the dialog hands over the
        // folder's own path.
        if (!c.contents.empty())
            std::ofstream(c.path, std::ios::binary) << c.contents;
        Choose(c.path);
        Run();
        // Two boxes: the confirmation, then the error.
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, c.box);
        EXPECT_EQ(m_boxes[1].type, MB_OK | MB_ICONERROR);
    }
}

TEST_F(FirmwareUpdateTest, LibraryErrorCodesMapToTheirMessages)
{
    struct Case {
        uint32_t code;
        const char* text;
    } const cases[] = {
        {2, "An error has occurred."},  {3, "Unable to open firmware file!"},
        {4, "Unable to read firmware file!"}, {5, "The selected file is not a valid firmware!"},
        {8, "The selected file is not a valid firmware!"}, {9, "An error has occurred."},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        // Called directly with a library status code. Codes 2 and 9 share the generic text, and
        // codes 5 and 8 share the invalid-firmware text.
        ShowFirmwareError(c.code);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.text) << c.code;
    }
}

}  // namespace
