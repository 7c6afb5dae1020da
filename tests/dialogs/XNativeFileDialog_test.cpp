// The native file dialogs as their callers see them: what each asks its chooser for (kind,
// filter list, title, start path) and how the chooser's answer becomes the dialog's result
// and selection. A recording chooser stands in for the toolkit's.

#include "gui/dialogs/XNativeFileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dialogs/XDialogResult.h"
#include "gui/views/XStandardChoosers.h"

namespace {

// One record per chooser call: the request's kind, filters, title and path, plus `suggested`, the
// chosen string as the dialog handed it in, before the chooser writes its answer.
struct Asked
{
    XChooserKind kind;
    std::string filters, title, path, suggested;
};

// Shared with `recordingChooser`. `SetUp` resets all three for each test: no calls recorded, the
// chooser answers, and the answer is a .wav path.
std::vector<Asked> gAsked;
bool gChoose = true;
std::string gAnswer;

// Logs the request, then answers only when `gChoose` is set. Returning false leaves `chosen`
// untouched, and the dialogs then report `kXDialogCancel`.
bool recordingChooser(XChooserRequest const& request, XString& chosen)
{
    gAsked.push_back({request.kind, request.filters.CStr(), request.title.CStr(), request.path.CStr(), chosen.CStr()});
    if (gChoose)
        chosen = gAnswer.c_str();
    return gChoose;
}

class NativeFileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAsked.clear();
        gChoose = true;
        gAnswer = "/home/user/take.wav";
        // Routes every `DoModal` to the recorder. `TearDown` puts `nullptr` back so the recorder
        // stays out of later tests.
        SetChooserRunner(recordingChooser);
    }
    void TearDown() override { SetChooserRunner(nullptr); }
};

} // namespace

TEST_F(NativeFileDialog, FilterListPassedToTheChooser)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<char const*, char const*>> added;
        bool clearFirst;
        char const* expected;
    } const cases[] = {
        {"no filter: the default list", {}, false, "All Files (*.*)|*.*|"},
        {"one pair, only that pair", {{"Wave Files", "*.wav"}}, false, "Wave Files|*.wav|"},
        {"two pairs in order", {{"Wave Files", "*.wav"}, {"Aiff", "*.aif;*.aiff"}}, false, "Wave Files|*.wav|Aiff|*.aif;*.aiff|"},
        {"cleared: the default again", {{"Wave Files", "*.wav"}}, true, "All Files (*.*)|*.*|"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that `gAsked[0]` is this case's only chooser call.
        gAsked.clear();
        XNativeOpenFileDialog dialog("Open", "/home/user");
        for (auto const& [description, pattern] : c.added)
            dialog.AddFilter(description, pattern);
        // Clearing comes after the pairs are added. With the Wave pair added and then cleared, the
        // chooser gets the default `"All Files (*.*)|*.*|"` again.
        if (c.clearFirst)
            dialog.ClearFilters();
        EXPECT_EQ(kXDialogOK, dialog.DoModal());
        ASSERT_EQ(1u, gAsked.size());
        // Each description and pattern ends with `'|'`. Two pairs give four fields, e.g. `"Wave
        // Files|*.wav|Aiff|*.aif;*.aiff|"`.
        EXPECT_EQ(c.expected, gAsked[0].filters);
    }
}

TEST_F(NativeFileDialog, EachDialogAsksForItsKindWithTitleAndStartPath)
{
    XNativeOpenFileDialog open("Open a take", "/home/user/takes");
    // `SetTitle` and `SetPath` after construction win over the constructor's title and path, as
    // the checks on `gAsked[0]` show.
    open.SetTitle("Open a mix");
    open.SetPath("/home/user/mixes");
    open.DoModal();
    XNativeSaveFileDialog save("Save the mix", "/home/user/mixes");
    save.DoModal();
    XNativeOpenFolderDialog folder("/home/user");
    folder.DoModal();

    ASSERT_EQ(3u, gAsked.size());
    EXPECT_EQ(XChooserKind::OpenFile, gAsked[0].kind);
    EXPECT_EQ("Open a mix", gAsked[0].title);
    EXPECT_EQ("/home/user/mixes", gAsked[0].path);
    EXPECT_EQ(XChooserKind::SaveFile, gAsked[1].kind);
    EXPECT_EQ("Save the mix", gAsked[1].title);
    EXPECT_EQ("", gAsked[1].suggested); // the save chooser starts without a name
    EXPECT_EQ(XChooserKind::Folder, gAsked[2].kind);
    EXPECT_EQ("/home/user", gAsked[2].path);
}

TEST_F(NativeFileDialog, ChoiceReplacesTheSelectionAndCancelKeepsTheEarlierOne)
{
    XNativeOpenFileDialog open("Open", "/home/user");
    XNativeSaveFileDialog save("Save", "/home/user");
    XNativeOpenFolderDialog folder("/home/user");
    // Before any `DoModal` the selection is empty.
    EXPECT_EQ("", std::string(open.GetSelectedFile().CStr()));

    gAnswer = "/home/user/one.wav";
    EXPECT_EQ(kXDialogOK, open.DoModal());
    // The recorder gives the same answer for every kind, so save and folder also hold `"one.wav"`.
    EXPECT_EQ(kXDialogOK, save.DoModal());
    EXPECT_EQ(kXDialogOK, folder.DoModal());
    gAnswer = "/home/user/two.wav";
    EXPECT_EQ(kXDialogOK, open.DoModal());
    EXPECT_EQ("/home/user/two.wav", std::string(open.GetSelectedFile().CStr()));

    // From here the chooser declines. Each dialog reports cancel and keeps its last chosen path:
    // open keeps `"two.wav"`, save and folder keep `"one.wav"`.
    gChoose = false;
    EXPECT_EQ(kXDialogCancel, open.DoModal());
    EXPECT_EQ(kXDialogCancel, save.DoModal());
    EXPECT_EQ(kXDialogCancel, folder.DoModal());
    EXPECT_EQ("/home/user/two.wav", std::string(open.GetSelectedFile().CStr()));
    EXPECT_EQ("/home/user/one.wav", std::string(save.GetSelectedFile().CStr()));
    EXPECT_EQ("/home/user/one.wav", std::string(folder.GetSelectedFolder().CStr()));
}
