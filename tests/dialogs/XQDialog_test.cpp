// The modal dialog base: where a dialog comes up, what ends its modal loop (the auto-close
// timer, a completion from a worker thread, a window manager's close button), and the
// application's error flag raised while an error dialog is up.

#include "DialogTestSupport.h"

#include "gui/dialogs/XQColorDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "model/XParamRegistry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class Dialog : public DialogTest
{
};

struct ResultRecorder : XTrackable
{
    void Closed(XDialogResult result) { results.push_back(result); }
    std::vector<XDialogResult> results;
};

// A rectangle of that size centred over another, as the window layer centres: integer
// halves, never left of or above 0.
XRect centred(int32_t width, int32_t height, XRect const& over)
{
    int32_t const left = std::max(0, over.left + (over.right - over.left) / 2 - width / 2);
    int32_t const top = std::max(0, over.top + (over.bottom - over.top) / 2 - height / 2);
    return XRect(left, top, left + width, top + height);
}

} // namespace

TEST_F(Dialog, ComesUpOverItsParentUnlessThatWouldCrossTheScreenEdge)
{
    XRect const screen(0, 0, 1600, 900);
    XDesktop::SetScreenSource([screen] { return std::vector<XRect>{screen, XRect(1600, 0, 3200, 900)}; });
    struct Case
    {
        char const* what;
        bool hasParent;
        XRect parent;
        bool overScreen; // centred on the parent's screen instead of the parent
    };
    Case const cases[] = {
        {"no parent and no main window", false, XRect(), true},
        {"a parent in the middle", true, XRect(300, 200, 900, 700), false},
        {"a parent at the right edge", true, XRect(1500, 100, 1580, 160), true},
        {"a parent at the top left", true, XRect(0, 0, 100, 60), false},
        {"a parent on the second screen", true, XRect(2000, 300, 2600, 700), false},
    };
    for (Case const& c : cases) {
        XQView parent(c.parent);
        XQOKDialog dialog("Placed", "Where am I?");
        XRect where;
        Later([&] {
            where = dialog.GetFrame();
            dialog.CompleteDialog(kXDialogOK);
        });
        RunModal(dialog, c.hasParent ? &parent : nullptr);
        int32_t const w = dialog.getWidth();
        int32_t const h = dialog.getHeight();
        XRect const expected = c.overScreen ? centred(w, h, screen) : centred(w, h, c.parent);
        EXPECT_EQ(expected, where) << c.what;
    }
}

TEST_F(Dialog, AutoCloseTimerCancelsAnUnansweredDialog)
{
    XQOKDialog dialog("Soon gone", "This goes away by itself.");
    EXPECT_EQ(kXDialogCancel, RunModal(dialog, nullptr, 50));
}

TEST_F(Dialog, CompletionFromAWorkerEndsTheLoopWithItsResult)
{
    XQOKDialog dialog("Waiting", "A worker ends this.");
    ResultRecorder heard;
    dialog.ClosedSignal.connect(&heard, &ResultRecorder::Closed);
    std::thread worker;
    Later([&] { worker = std::thread([&] { dialog.CompleteDialog(kXDialogNo); }); });
    int32_t const result = RunModal(dialog);
    worker.join();
    EXPECT_EQ(kXDialogNo, result);
    EXPECT_EQ(std::vector<XDialogResult>{kXDialogNo}, heard.results);
}

TEST_F(Dialog, ErrorDialogRaisesTheErrorFlagOnlyWhileItIsUp)
{
    XParamInfo const record = ParamRecord(1, "error", kUnitsWhole, 0.0, 2.0, 3);
    FloatParam flag(&record);
    ASSERT_EQ(kXNoErr, ParamRegistry().Register(&flag, "system\\error"));
    double whileUp = -1.0;
    {
        XQErrorDialog dialog("The disk is full.");
        Later([&] {
            whileUp = flag.GetValue();
            dialog.CompleteDialog(kXDialogOK);
        });
        RunModal(dialog);
    }
    double const after = flag.GetValue();
    {
        // An ordinary dialog leaves the flag alone.
        XQOKDialog plain("Note", "Nothing is wrong.");
        Later([&] {
            EXPECT_EQ(0.0, flag.GetValue());
            plain.CompleteDialog(kXDialogOK);
        });
        RunModal(plain);
    }
    ParamRegistry().Remove("system\\error");
    EXPECT_EQ(2.0, whileUp);
    EXPECT_EQ(0.0, after);

    // Without the parameter an error dialog runs all the same.
    XQErrorDialog dialog("Still fine.");
    Later([&] { dialog.CompleteDialog(kXDialogOK); });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
}

// A window manager's close button (what the toolkit calls for its close request) is the
// close box: it answers Cancel, one of the answers the callers know, never "no result";
// and while another modal dialog above waits for an answer it closes nothing.
TEST_F(Dialog, AWindowManagersCloseButtonCancelsTheDialogItCloses)
{
    struct Case
    {
        char const* what;
        std::function<std::unique_ptr<XQDialog>()> make;
    } const cases[] = {
        {"a plain dialog", [] { return std::make_unique<XQOKDialog>("Note", "Nothing is wrong."); }},
        {"a question", [] { return std::make_unique<XQYesNoCancelDialog>("Save?", "Save changes to Song1 ?"); }},
        {"the colour dialog", [] { return std::make_unique<XQColorDialog>(XRGB(51, 102, 153, 255)); }},
    };
    for (Case const& c : cases) {
        std::unique_ptr<XQDialog> dialog = c.make();
        XQDialog* d = dialog.get();
        Later([d] { d->userTriedToCloseWindow(); });
        EXPECT_EQ(kXDialogCancel, RunModal(*dialog)) << c.what;
    }

    XQOKDialog below("Below", "Waits under a question.");
    XQYesNoCancelDialog question("Save?", "Save changes to Song1 ?");
    bool stayed = false;
    Later([&] {
        Later([&] {
            below.userTriedToCloseWindow();
            stayed = below.isVisible() && below.isCurrentlyModal(false) && question.isCurrentlyModal(true);
            question.CompleteDialog(kXDialogNo);
        });
        EXPECT_EQ(kXDialogNo, RunModal(question, &below));
        below.CompleteDialog(kXDialogOK);
    });
    EXPECT_EQ(kXDialogOK, RunModal(below));
    EXPECT_TRUE(stayed);
}
