// The progress dialog: what its slots make of the worker's numbers and texts, what the
// user can do with and without a worker running (while one runs, only ask it to stop), that
// DoModal returns only after the worker is done, the busy flag, and how it looks.

#include "DialogTestSupport.h"

#include "foundation/XClock.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XWorkerThread.h"
#include "model/XParamRegistry.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// A worker that runs until it is asked to stop (or finishes by itself when told to), then
// reports, and after reporting still writes into a buffer its caller owns: the write a
// caller that frees the buffer too early would collide with.
class StoppableWorker : public XWorkerThread, public XTrackable
{
public:
    explicit StoppableWorker(XQProgressDialog& dialog) : XWorkerThread("StoppableWorker")
    {
        SucceededSignal.connect(&dialog, &XQProgressDialog::Succeeded);
        FailedSignal.connect(&dialog, &XQProgressDialog::Failed);
        dialog.CancelSignal.connect(this, &StoppableWorker::Stop);
        dialog.StartSignal.connect(this, &StoppableWorker::Begin);
    }
    ~StoppableWorker() override
    {
        WaitUntilFinished();
        disconnect_all();
    }

    void Begin() { Start(3); }
    void Stop() { ++stops; }

    void Execute() override
    {
        while (stops.load() == 0 && !finishAlone.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stops.load() > 0)
            FailedSignal();
        else
            SucceededSignal();
        // Still working after the report, on memory the caller lent.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (*buffer)[0] = 'x';
    }

    sigslot::signal0<> SucceededSignal;
    sigslot::signal0<> FailedSignal;
    std::atomic<int> stops{0};
    std::atomic<bool> finishAlone{false};
    std::unique_ptr<std::string> buffer = std::make_unique<std::string>("lent");
};

struct CancelCounter : XTrackable
{
    void Cancelled() { ++count; }
    std::atomic<int> count{0};
};

class ProgressDialog : public DialogTest
{
protected:
    // The dialog built as DoModal builds it, without running it.
    static void Build(XQProgressDialog& dialog) { dialog.InitDialog(); }
};

} // namespace

TEST_F(ProgressDialog, SlotsTurnCountsAndFractionsIntoWholePercentages)
{
    XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
    Build(dialog);
    struct Case
    {
        char const* what;
        double start;
        void (*apply)(XQProgressDialog&);
        double expected;
    };
    Case const cases[] = {
        {"3 of 0", 0, [](XQProgressDialog& d) { d.SetProgress(3u, 0u); }, 100},
        {"1 of 3", 0, [](XQProgressDialog& d) { d.SetProgress(1u, 3u); }, 33},
        {"250 percent", 0, [](XQProgressDialog& d) { d.SetProgress(250ul); }, 100},
        {"a count past 32 bits as a percentage", 0, [](XQProgressDialog& d) { d.SetProgress(42949673u, 1u); }, 100},
        {"fraction -0.5", 50, [](XQProgressDialog& d) { d.SetProgressNormalized(-0.5f); }, 0},
        {"fraction 0.999", 0, [](XQProgressDialog& d) { d.SetProgressNormalized(0.999f); }, 99},
        {"fraction 7", 0, [](XQProgressDialog& d) { d.SetProgressNormalized(7.0f); }, 100},
        {"30 more from 80", 80, [](XQProgressDialog& d) { d.IncProgress(30, false); }, 100},
        {"30 more from 80, wrapping", 80, [](XQProgressDialog& d) { d.IncProgress(30, true); }, 100},
        {"30 more from a full bar, wrapping", 100, [](XQProgressDialog& d) { d.IncProgress(30, true); }, 30},
        {"30 more from a full bar", 100, [](XQProgressDialog& d) { d.IncProgress(30, false); }, 100},
        {"reset", 60, [](XQProgressDialog& d) { d.ResetProgress(); }, 0},
    };
    for (Case const& c : cases) {
        dialog.SetProgress(static_cast<unsigned long>(c.start));
        c.apply(dialog);
        EXPECT_EQ(c.expected, dialog.GetProgressParam().GetValue()) << c.what;
    }
}

TEST_F(ProgressDialog, TextsKeepEverythingButTheirColons)
{
    XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
    Build(dialog);
    dialog.SetStatusText("Copying: Disk 1:Songs/a b.wav");
    dialog.SetProgressText("12:30 left");
    EXPECT_STREQ("Copying| Disk 1|Songs/a b.wav", dialog.GetStatusTextParam().GetStr());
    EXPECT_STREQ("12|30 left", dialog.GetProgressTextParam().GetStr());
}

TEST_F(ProgressDialog, TextsFromAWorkerReachTheDialogInOrder)
{
    XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
    std::string status, progress;
    Later([&] {
        std::thread([&] {
            dialog.SetStatusText("Copying: first");
            for (int i = 1; i <= 3; ++i)
                dialog.SetProgressText(("file " + std::to_string(i) + " of 3").c_str());
            dialog.SetStatusText("Copying: last");
        }).join();
        AfterLooper([&] {
            status = dialog.GetStatusTextParam().GetStr();
            progress = dialog.GetProgressTextParam().GetStr();
            dialog.CompleteDialog(kXDialogOK);
        });
    });
    RunModal(dialog);
    EXPECT_EQ("Copying| last", status);
    EXPECT_EQ("file 3 of 3", progress);
}

TEST_F(ProgressDialog, WithoutAWorkerTheUserEndsIt)
{
    struct Case
    {
        char const* what;
        void (*input)(XQDialog&);
        int32_t expected;
        int cancels;
    };
    Case const cases[] = {
        {"Return", [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }, kXDialogOK, 0},
        {"Escape", [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, kXDialogOK, 0},
        {"o", [](XQDialog& d) { d.keyPressed(juce::KeyPress('o', {}, 'o')); }, kXDialogOK, 0},
        {"close request", PostCloseRequest, kXDialogCancel, 0},
        {"Abort", [](XQDialog& d) { ClickChild(d, "OKButton"); }, kStayedOpen, 1},
    };
    for (Case const& c : cases) {
        XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
        CancelCounter cancels;
        dialog.CancelSignal.connect(&cancels, &CancelCounter::Cancelled);
        Later([&] {
            c.input(dialog);
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.expected, RunModal(dialog)) << c.what;
        EXPECT_EQ(c.cancels, cancels.count.load()) << c.what;
    }
}

TEST_F(ProgressDialog, WithoutAbortTheButtonIsHiddenButItsMessageStillCancels)
{
    XQProgressDialog dialog("Unmounting", "Unmounting the disc", nullptr, false);
    CancelCounter cancels;
    dialog.CancelSignal.connect(&cancels, &CancelCounter::Cancelled);
    bool abortVisible = true;
    Later([&] {
        abortVisible = dialog.GetClientView()->FindChild("OKButton", true)->isVisible();
        XMessage abort(kXMsgDialogOK);
        dialog.PostMessage(&abort);
        CloseIfStillOpen(dialog);
    });
    EXPECT_EQ(kStayedOpen, RunModal(dialog));
    EXPECT_FALSE(abortVisible);
    EXPECT_EQ(1, cancels.count.load());
}

// A key or close request used to end a running progress dialog with success, and the caller
// then freed what the worker still used. Now it only asks the worker to stop; the result is
// the worker's, and DoModal returns once the worker is done.
TEST_F(ProgressDialog, WhileTheWorkerRunsInputOnlyCancelsAndTheWorkerIsWaitedFor)
{
    for (UserInput const& c : EndingInputs()) {
        XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
        StoppableWorker worker(dialog);
        dialog.SetWorker(&worker);
        bool openAfterInput = false;
        Later([&] {
            c.give(dialog);
            openAfterInput = dialog.isCurrentlyModal(false);
        });
        int32_t const result = RunModal(dialog);
        EXPECT_EQ(kXDialogNo, result) << c.what;
        EXPECT_TRUE(openAfterInput) << c.what;
        EXPECT_FALSE(worker.IsBusy()) << c.what;
        EXPECT_EQ(1, worker.stops.load()) << c.what;
        // What a caller does next: free what it lent the worker.
        worker.buffer.reset();
    }
}

TEST_F(ProgressDialog, AWorkerThatFinishesEndsItWithSuccess)
{
    XManualClock clock;
    XScopedClock useClock(&clock); // the half second of the full bar passes at once
    XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
    StoppableWorker worker(dialog);
    worker.finishAlone = true;
    dialog.SetWorker(&worker);
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_EQ(0, worker.stops.load());
}

// Callers start the worker before DoModal; on a busy machine it may be done before the
// dialog is shown, and its outcome must still be the dialog's result.
TEST_F(ProgressDialog, AnOutcomeReportedBeforeTheDialogIsShownIsItsResult)
{
    XManualClock clock;
    XScopedClock useClock(&clock); // the half second of a success passes at once
    struct Case
    {
        char const* what;
        void (XQProgressDialog::*report)();
        XDialogResult expected;
    };
    Case const cases[] = {
        {"success", &XQProgressDialog::Succeeded, kXDialogOK},
        {"failure", &XQProgressDialog::Failed, kXDialogNo},
    };
    for (Case const& c : cases) {
        XQProgressDialog dialog("Unmounting", "Unmounting a volume", nullptr, false);
        std::thread([&] { (dialog.*c.report)(); }).join();
        EXPECT_EQ(c.expected, dialog.DoModal()) << c.what;
    }
}

TEST_F(ProgressDialog, RaisesTheBusyFlagWhileUp)
{
    XParamInfo const record = ParamRecord(1, "busy", kUnitsWhole, 0.0, 2.0, 3);
    FloatParam busy(&record);
    ASSERT_EQ(kXNoErr, ParamRegistry().Register(&busy, "system\\busy"));
    double whileUp = -1.0;
    {
        XQProgressDialog dialog("Copying", "Copying files", nullptr, true);
        Later([&] {
            whileUp = busy.GetValue();
            dialog.CompleteDialog(kXDialogOK);
        });
        RunModal(dialog);
    }
    ParamRegistry().Remove("system\\busy");
    EXPECT_EQ(2.0, whileUp);
    EXPECT_EQ(0.0, busy.GetValue());
}

TEST_F(ProgressDialog, ShowsTheBarTheTextsAndAbort)
{
    XQProgressDialog dialog("Backup", "Writing the disc image of \"Session 12\"", nullptr, true);
    juce::Image image;
    XRect bar;
    Later([&] {
        dialog.SetProgress(40ul);
        dialog.SetProgressText("12 of 30 files");
        bar = dialog.GetClientView()->FindChild("ProgressBar", true)->GetFrame();
        XQView* content = dialog.GetClientView();
        juce::Point<int> const origin = dialog.getLocalPoint(content, juce::Point<int>());
        bar = XRect(bar.left + origin.x, bar.top + origin.y, bar.right + origin.x, bar.bottom + origin.y);
        image = Render(dialog, "dialogs-progress");
        dialog.CompleteDialog(kXDialogOK);
    });
    RunModal(dialog);
    ASSERT_TRUE(image.isValid());
    int32_t const middle = (bar.top + bar.bottom) / 2;
    int32_t const width = bar.right - bar.left;
    XRGB const track = SkinColor("scrollbarBack");
    XRGB const accent = SkinColor("buttonLit");
    juce::Colour const filled = image.getPixelAt(bar.left + width / 5, middle);
    juce::Colour const empty = image.getPixelAt(bar.left + width * 4 / 5, middle);
    EXPECT_EQ(juce::Colour(track.r, track.g, track.b).getARGB(), empty.getARGB());
    // The filled part is the accent (shaded from top to bottom), nowhere near the track.
    EXPECT_LT(std::abs(filled.getBlue() - accent.b), 40);
    EXPECT_LT(std::abs(filled.getRed() - accent.r), 40);
}
