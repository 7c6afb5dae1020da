// Copying and moving items into a folder as the user meets it: what each clash at the
// destination answers, the questions asked (once) and what each answer leaves on the disk,
// the progress dialog over the transfer, and the message after a failed one. Refusals and
// declined questions write nothing.

#include "DialogTestSupport.h"

#include "foundation/XClock.h"

#include "gui/dialogs/XFileTransfer.h"
#include "gui/dialogs/XQFileBrowserSkipOverwriteDialog.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/runtime/OtherFileSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Tree = std::map<std::string, std::string>;

// Maps each path inside the folder, taken relative to it and found recursively, to the file's
// contents. Anything that is not a regular file is recorded as "<folder>". Two snapshots are equal
// only if the whole tree is the same, empty folders included.
Tree Snapshot(std::string const& folder)
{
    Tree tree;
    for (auto const& item : std::filesystem::recursive_directory_iterator(folder))
        tree[std::filesystem::relative(item.path(), folder).string()] =
            item.is_regular_file() ? TempFolder::Read(item.path().string()) : "<folder>";
    return tree;
}

// A clock whose waits last until the test opens the gate, so that a worker's first wait
// ends exactly when the test says. A gate never opened fails the test after ten seconds
// instead of holding the worker for ever.
class GatedClock : public XManualClock
{
public:
    // Each wait first blocks until the gate is open, for at most ten seconds, and only then hands
    // the deadline to the manual clock. Once the gate is open it stays open, so later waits pass
    // straight through.
    void DelayUntil(uint64_t deadline) override
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (!m_Opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_Open; }))
                ADD_FAILURE() << "the clock's gate was never opened";
        }
        XManualClock::DelayUntil(deadline);
    }
    // The flag is set under the lock and the waiters are woken after the lock is released. A
    // waiter that checks later still sees the flag through the predicate.
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = true;
        }
        m_Opened.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    bool m_Open = false;
};

using Answer = void (*)(XQDialog&);
// The three answers a question can be given: yes clicks the OK button, no presses 'n', and cancel
// presses Escape.
void yes(XQDialog& d) { ClickChild(d, "OKButton"); }   // OK, or Yes
void no(XQDialog& d) { d.keyPressed(juce::KeyPress('n', {}, 'n')); }
void cancel(XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }

// Answers each dialog that comes up during a transfer, in turn, with the next answer of its
// list (OK once the list is used up), and keeps each one's title and message. The progress
// dialog is watched, never answered: the worker's outcome ends it. A question still up
// after ten seconds is ended, so that a test fails instead of hanging.
class Answerer : public juce::Timer
{
public:
    // Checks the top modal box every 5 ms while the answerer lives.
    explicit Answerer(std::vector<Answer> answers = {}) : m_Answers(std::move(answers)) { startTimer(5); }
    ~Answerer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (box == nullptr)
            return;
        // Dialogs made one after the other on the stack may share an address.
        std::string const seen = std::string(box->GetWindowTitle().CStr()) + "\n" + box->GetMessageText().CStr();
        auto* progress = dynamic_cast<XQProgressDialog*>(box);
        // The picture is taken once, from the progress dialog, at 75 or more while it names b.wav.
        // Clearing picture afterwards stops any second shot.
        if (progress != nullptr && picture != nullptr && progress->GetProgressParam().GetValue() >= 75.0 &&
            std::string(progress->GetProgressTextParam().GetStr()).find("b.wav") != std::string::npos) {
            SaveTestImage(box->createComponentSnapshot(box->getLocalBounds()), picture);
            picture = nullptr;
        }
        // The same box with the same text counts as still waiting. After 2000 ticks, about ten
        // seconds at 5 ms, it is ended with kHung.
        if (box == m_Last && seen == m_LastSeen) {
            if (++m_Waited > 2000)
                box->CompleteDialog(kHung);
            return;
        }
        m_Last = box;
        m_LastSeen = seen;
        m_Waited = 0;
        // The progress dialog is recorded once for each appearance and never answered. With a
        // gated clock set, Escape is pressed first and the gate opened only after it, so the
        // worker sees the stop before its first item.
        if (progress != nullptr) {
            progressTitles.push_back(box->GetWindowTitle().CStr());
            if (escapeProgress != nullptr) {
                box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                escapeProgress->Open();   // only now does the worker's wait end
            }
            return;
        }
        titles.push_back(box->GetWindowTitle().CStr());
        texts.push_back(box->GetMessageText().CStr());
        // Answers are used in order, and once the list runs out each further question is answered
        // yes.
        Answer const answer = m_Next < m_Answers.size() ? m_Answers[m_Next] : yes;
        ++m_Next;
        answer(*box);
    }

    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<std::string> progressTitles;
    char const* picture = nullptr;   // the progress dialog near its end is saved under this name
    // Set: the user presses Escape as soon as the progress shows, while the worker still waits
    // on this clock before its first item.
    GatedClock* escapeProgress = nullptr;

private:
    std::vector<Answer> m_Answers;
    // The index of the next answer to use. It goes up even past the list's end.
    size_t m_Next = 0;
    XQOKDialog* m_Last = nullptr;
    std::string m_LastSeen;
    // The number of ticks the same box has stayed unchanged. It is reset whenever a new box
    // appears.
    int m_Waited = 0;
};

class TransferTest : public DialogTest
{
protected:
    // Every test starts with the same source tree: a.wav, b.wav, Takes/one.wav and
    // Takes/Old/two.wav.
    void SetUp() override
    {
        DialogTest::SetUp();
        TempFolder::Write(from / "a.wav", "take a");
        TempFolder::Write(from / "b.wav", "take b");
        TempFolder::MakeFolder(from / "Takes/Old");
        TempFolder::Write(from / "Takes/one.wav", "one");
        TempFolder::Write(from / "Takes/Old/two.wav", "two");
    }

    // An empty name stays an empty string, which stands for an item without a path. Any other name
    // becomes its full path under from.
    std::vector<XString> Items(std::vector<std::string> const& names)
    {
        std::vector<XString> items;
        for (std::string const& name : names)
            items.emplace_back(name.empty() ? "" : (from / name).c_str());
        return items;
    }
    // Takes what follows the last slash. With no slash, npos + 1 wraps to 0 and the whole string
    // is returned.
    static std::string NameOf(std::string const& path) { return path.substr(path.find_last_of('/') + 1); }

    TempFolder from;
    TempFolder to;
};

} // namespace

// An empty source, an empty destination, or "/" all count as empty. A path onto itself is OK. A
// clash is judged only when the destination's name exists: a folder onto a file, a file onto a
// folder, a file onto a file to overwrite, or a folder onto a folder to merge.
TEST_F(TransferTest, EachClashAtTheDestinationHasItsCode)
{
    TempFolder::Write(to / "a.wav", "older a");
    TempFolder::MakeFolder(to / "b.wav");
    TempFolder::MakeFolder(to / "Takes");
    TempFolder::Write(to / "Other", "a file");
    struct Case
    {
        std::string source;
        std::string destination;
        XCopyValidity expected;
    };
    Case const cases[] = {
        {"", to / "a.wav", kXCopyEmpty},
        {from / "a.wav", "", kXCopyEmpty},
        {from / "a.wav", "/", kXCopyEmpty},
        {from / "Takes", to / "Other", kXCopyFolderOntoFile},
        {from / "a.wav", to / "a.wav", kXCopyOverwrite},
        {from / "a.wav", from / "a.wav", kXCopyOK},   // onto itself: the worker passes it over
        {from / "b.wav", to / "a.wav", kXCopyOK},     // names differ
        {from / "b.wav", to / "b.wav", kXCopyFileOntoFolder},
        {from / "Takes", to / "Takes", kXCopyMerge},
        {from / "a.wav", to / "new.wav", kXCopyOK},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, XIsValidCopyOp(c.source.c_str(), c.destination.c_str()))
            << c.source << " -> " << c.destination;
}

// Copying or moving Takes into itself or into one of its subfolders is refused with one message.
// No progress is shown, and a.wav, listed before it, is not written either, so the check covers
// every item before any transfer starts.
TEST_F(TransferTest, AFolderIntoItselfIsRefusedBeforeAnythingIsWritten)
{
    Tree const before = Snapshot(from.Path());
    for (bool const move : {false, true}) {
        for (std::string const into : {"Takes", "Takes/Old"}) {
            Answerer answers;
            EXPECT_FALSE(XCopyFiles(Items({"a.wav", "Takes"}), (from / into).c_str(), move, nullptr)) << into;
            ASSERT_EQ(1u, answers.texts.size()) << into;
            EXPECT_EQ("Cannot copy these items because the folder \"Takes\" cannot be copied or moved into itself.",
                      answers.texts[0]);
            EXPECT_TRUE(answers.progressTitles.empty()) << into;
            EXPECT_EQ(before, Snapshot(from.Path())) << into;
        }
    }
}

TEST_F(TransferTest, NameClashesAreRefusedOrConfirmedAndDeclinedOnesWriteNothing)
{
    TempFolder::MakeFolder(to / "a.wav");
    TempFolder::Write(to / "Takes", "a file named like the folder");
    TempFolder::MakeFolder(to / "Other/Takes");
    TempFolder::Write(to / "b.wav", "older b");
    std::string const merge = "This folder already contains a folder named 'Takes.'\r\n\r\nIf the files in the "
                              "existing folder have the same name as the files in the folder you are moving or "
                              "copying, they will be replaced.\r\nDo you still want to move or copy the folder?";
    struct Case
    {
        char const* what;
        std::vector<std::string> items;
        std::string into;
        std::vector<Answer> answers;
        std::string title;
        std::string text;
    };
    // Each case runs for both copy and move. Each raises exactly one dialog, shows no progress,
    // and leaves both trees as they were. Declining the merge with No ends it just as Cancel does.
    Case const cases[] = {
        {"file onto folder", {"a.wav"}, to.Path(), {}, "Error",
         "Cannot copy these items because the file \"a.wav\" being copied has the same name as an existing folder."},
        {"folder onto file", {"Takes"}, to.Path(), {}, "Error",
         "Cannot copy these items because the folder \"Takes\" being copied has the same name as an existing file."},
        {"merge declined", {"Takes"}, to / "Other", {no}, "Folder Exists...", merge},
        {"merge cancelled", {"Takes"}, to / "Other", {cancel}, "Folder Exists...", merge},
        {"overwrite cancelled", {"b.wav"}, to.Path(), {cancel}, "Overwrite All?",
         "At least one of the files being copied has the same name as an existing file. Overwrite all files "
         "necessary?"},
    };
    Tree const source = Snapshot(from.Path());
    Tree const destination = Snapshot(to.Path());
    for (Case const& c : cases) {
        for (bool const move : {false, true}) {
            Answerer answers(c.answers);
            EXPECT_FALSE(XCopyFiles(Items(c.items), c.into.c_str(), move, nullptr)) << c.what;
            ASSERT_EQ(1u, answers.titles.size()) << c.what;
            EXPECT_EQ(c.title, answers.titles[0]) << c.what;
            EXPECT_EQ(c.text, answers.texts[0]) << c.what;
            EXPECT_TRUE(answers.progressTitles.empty()) << c.what;
            EXPECT_EQ(source, Snapshot(from.Path())) << c.what;
            EXPECT_EQ(destination, Snapshot(to.Path())) << c.what;
        }
    }
}

TEST_F(TransferTest, OverwritingIsAskedOnceAndAgreedMergesAndOverwritesRun)
{
    TempFolder::Write(to / "a.wav", "older a");
    TempFolder::Write(to / "b.wav", "older b");
    TempFolder::MakeFolder(to / "Takes");
    TempFolder::Write(to / "Takes/one.wav", "older one");
    TempFolder::Write(to / "Takes/kept.wav", "kept");

    Answerer answers({yes, yes});
    answers.picture = "dialogs-copy-progress";
    EXPECT_TRUE(XCopyFiles(Items({"a.wav", "Takes", "b.wav"}), to.Path().c_str(), false, nullptr));
    std::vector<std::string> const asked = {"Folder Exists...", "Overwrite All?"};
    EXPECT_EQ(asked, answers.titles);
    EXPECT_EQ(std::vector<std::string>{"Copying Files..."}, answers.progressTitles);
    Tree const expected = {{"a.wav", "take a"},           {"b.wav", "take b"},
                           {"Takes", "<folder>"},         {"Takes/one.wav", "one"},
                           {"Takes/kept.wav", "kept"},    {"Takes/Old", "<folder>"},
                           {"Takes/Old/two.wav", "two"}};
    EXPECT_EQ(expected, Snapshot(to.Path()));
    EXPECT_EQ("take a", TempFolder::Read(from / "a.wav"));
}

// A move with no clash asks nothing, takes the file away from the source, and names a single item
// "Moving File...".
TEST_F(TransferTest, AMoveTakesTheItemsAwayAndOneItemIsAFile)
{
    Answerer answers;
    EXPECT_TRUE(XCopyFiles(Items({"a.wav"}), to.Path().c_str(), true, nullptr));
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_EQ(std::vector<std::string>{"Moving File..."}, answers.progressTitles);
    EXPECT_FALSE(TempFolder::Exists(from / "a.wav"));
    EXPECT_EQ("take a", TempFolder::Read(to / "a.wav"));
}

TEST_F(TransferTest, AFailedTransferIsReportedAndTheItemsBeforeItStayDone)
{
    // The result is true although one item fails. The failure shows only as the error message,
    // which gives the system's reason and both paths. Items before it are already moved, and Takes
    // after it is left untouched.
    Answerer answers;
    // "gone.wav" passes the checks (nothing is in its way) and fails in the worker.
    EXPECT_TRUE(XCopyFiles(Items({"a.wav", "b.wav", "gone.wav", "Takes"}), to.Path().c_str(), true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"Error"}, answers.titles);
    EXPECT_EQ(std::vector<std::string>{"Could not move \"gone.wav\" into \"" + NameOf(to.Path()) +
                                       "\": No such file or directory.\r\n\r\nFrom \"" + (from / "gone.wav") +
                                       "\" to \"" + (to / "gone.wav") + "\"."},
              answers.texts);
    EXPECT_EQ("take a", TempFolder::Read(to / "a.wav"));
    EXPECT_EQ("take b", TempFolder::Read(to / "b.wav"));
    EXPECT_FALSE(TempFolder::Exists(to / "Takes"));
    EXPECT_TRUE(TempFolder::Exists(from / "Takes/Old/two.wav"));
}

// The worker is held by the gated clock before its first item. Escape is given on the progress
// dialog before the gate opens, so nothing is moved, the destination stays empty, and no error is
// reported.
TEST_F(TransferTest, EscapeDuringAMoveStopsItBeforeTheNextItemAndLeavesTheSourceWhole)
{
    Tree const before = Snapshot(from.Path());
    GatedClock clock;
    XScopedClock useClock(&clock);
    Answerer answers;
    answers.escapeProgress = &clock;
    EXPECT_TRUE(XCopyFiles(Items({"a.wav", "b.wav", "Takes"}), to.Path().c_str(), true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"Moving Files..."}, answers.progressTitles);
    // The user's own stop is no error.
    EXPECT_TRUE(answers.texts.empty()) << answers.texts.front();
    EXPECT_EQ(before, Snapshot(from.Path()));
    EXPECT_TRUE(TempFolder::Names(to.Path()).empty());
}

TEST_F(TransferTest, AFolderThatRefusesTheCopyIsNamedWithTheSystemsReason)
{
    // Root writes anywhere: the transfer obeys file permissions as anyone's does.
    ObeyingFilePermissions const asAnyone;
    // The folder is made read-only. The probe below must then fail to create a file, which shows
    // that the refusal really takes effect.
    chmod(to.Path().c_str(), 0555);
    // O_EXCL makes sure that a probe file left over from before cannot make the open succeed.
    int const probe = open((to / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_LT(probe, 0) << "the folder still takes files";
    Answerer answers;
    EXPECT_TRUE(XCopyFiles(Items({"a.wav"}), to.Path().c_str(), false, nullptr));
    // Write permission is given back before the checks, so that the folder can take and lose files
    // again afterwards.
    chmod(to.Path().c_str(), 0755);
    EXPECT_EQ(std::vector<std::string>{"Error"}, answers.titles);
    EXPECT_EQ(std::vector<std::string>{"Could not copy \"a.wav\" into \"" + NameOf(to.Path()) +
                                       "\": Permission denied.\r\n\r\nFrom \"" + (from / "a.wav") + "\" to \"" +
                                       (to / "a.wav") + "\"."},
              answers.texts);
    EXPECT_TRUE(TempFolder::Names(to.Path()).empty());
}

// The move crosses file systems item by item. two.wav arrives, one.wav has no read permission and
// fails, and the single message says the folder now lies partly in each place, naming both
// folders.
TEST_F(TransferTest, AFolderMovedAcrossFileSystemsOnlyInPartIsSaidToStandInTwoPlaces)
{
    // Takes/Old/two.wav goes first and arrives; Takes/one.wav cannot be read.
    OtherFileSystem other;
    ASSERT_FALSE(other.Path().empty()) << "no second file system: /dev/shm is none, and no tmpfs could be mounted";
    ObeyingFilePermissions const asAnyone;
    // Mode 0 takes away read permission. Holds then confirms that the refusal actually applies to
    // this process.
    chmod((from / "Takes/one.wav").c_str(), 0);
    ASSERT_TRUE(ObeyingFilePermissions::Holds(from / "Takes/one.wav"));
    Answerer answers;
    EXPECT_TRUE(XCopyFiles(Items({"Takes"}), other.Path().c_str(), true, nullptr));
    // The file's mode is restored so that its content can be read back below.
    chmod((from / "Takes/one.wav").c_str(), 0644);
    ASSERT_EQ(1u, answers.texts.size());
    std::string const in = other / "Takes";
    EXPECT_EQ("Could not move \"one.wav\" into \"Takes\": Permission denied.\r\n\r\nFrom \"" + (from / "Takes/one.wav") +
                  "\" to \"" + (in + "/one.wav") + "\".\r\n\r\nThe folder \"" + (from / "Takes") +
                  "\" was moved only in part: what was moved is in \"" + in + "\", the rest is still in \"" +
                  (from / "Takes") + "\".",
              answers.texts[0]);
    EXPECT_EQ("two", TempFolder::Read(in + "/Old/two.wav"));
    EXPECT_EQ("one", TempFolder::Read(from / "Takes/one.wav"));
}

// An item with an empty path ends the transfer before it starts, with the unknown-error message
// and no progress. Nothing is written, yet the call still returns true.
TEST_F(TransferTest, AnItemWithoutAPathIsAnUnknownErrorAfterWhichTheDestinationIsShownAgain)
{
    Answerer answers;
    EXPECT_TRUE(XCopyFiles(Items({"a.wav", ""}), to.Path().c_str(), false, nullptr));
    EXPECT_EQ(std::vector<std::string>{"Cannot copy these items because an unknown error occurred."}, answers.texts);
    EXPECT_TRUE(answers.progressTitles.empty());
    EXPECT_TRUE(TempFolder::Names(to.Path()).empty());
}

// Each button of the skip-or-overwrite choice ends the dialog with its own code. The title and the
// Skip All label are checked on every pass, but the picture is taken only on the first.
TEST_F(TransferTest, TheSkipOrOverwriteChoiceAnswersEachButton)
{
    struct Case
    {
        char const* button;
        int32_t expected;
    };
    Case const cases[] = {
        {"OKButton", kXDialogOK}, {"NoButton", kXDialogNo}, {"SkipButton", kXDialogSkip},
        {"SkipAllButton", kXDialogSkipAll}, {"CancelButton", kXDialogCancel},
    };
    bool rendered = false;
    for (Case const& c : cases) {
        // A new dialog for each button, since a completed dialog is not run again.
        XQFileBrowserSkipOverwriteDialog dialog("A file named \"a.wav\" already exists.", "Overwrite", "Keep Both");
        std::string title, skipAll;
        Later([&] {
            title = dialog.GetWindowTitle().CStr();
            skipAll = dialog.GetClientView()->FindChild("SkipAllButton", true)->GetLabel().CStr();
            if (!rendered)
                Render(dialog, "dialogs-skip-or-overwrite");
            rendered = true;
            ClickChild(dialog, c.button);
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.expected, RunModal(dialog)) << c.button;
        EXPECT_EQ("Choose Operation", title);
        EXPECT_EQ("Skip All", skipAll);
    }
}
