// The name validators, the file error dialog and the two file questions as the file dialogs
// use them: which typed names lead to which file, which are refused with which message, that
// no name leads out of the folder, and that a refusal leaves the text field selected and
// focused for the next try.

#include "DialogTestSupport.h"

#include "gui/dialogs/XFileNameValidator.h"
#include "gui/dialogs/XFileQuestionDialogs.h"
#include "gui/dialogs/XQFileErrorDialog.h"
#include "gui/lists/XTextEdit.h"
#include "gui/lists/XTextEditView.h"
#include "tests/runtime/FileTestFolder.h"

#include <string>
#include <vector>

namespace {

// The one message shared by the file name validator and by the error dialog for
// kXFileErrorForbiddenChar. Path-like names are refused with this same text.
std::string const kForbiddenFile = "A filename cannot contain any of the following characters, which other "
                                   "systems and removable disks do not accept: \\ / : * ? \" < > |";

// Answers every dialog that comes up over the asking one with the given key and keeps what
// each showed.
class BoxAnswerer : public juce::Timer
{
public:
    // Checks for a new box every 5 ms for as long as the answerer lives. The destructor stops the
    // timer so no tick can reach a dead object.
    BoxAnswerer(XQDialog& below, juce::KeyPress answer) : m_Below(below), m_Answer(answer) { startTimer(5); }
    ~BoxAnswerer() override { stopTimer(); }

    // Only the topmost modal component is examined. When it is missing, is not a box, or is the
    // asking dialog itself, no question is up yet. Otherwise its title and message are recorded
    // before the answer key is given.
    void timerCallback() override
    {
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (box == nullptr || box == &m_Below)
            return;
        titles.push_back(box->GetWindowTitle().CStr());
        texts.push_back(box->GetMessageText().CStr());
        box->keyPressed(m_Answer);
    }

    std::vector<std::string> titles;
    std::vector<std::string> texts;

private:
    XQDialog& m_Below;
    juce::KeyPress m_Answer;
};

class NameValidators : public DialogTest
{
protected:
    // The outcome of one validator call, as the user would meet it.
    struct Outcome
    {
        bool accepted = false;
        std::vector<std::string> titles;   // of the dialogs the validator showed
        std::vector<std::string> texts;
        // True when the whole text is selected and the field, or its edit engine, holds focus, so
        // that the user can type the next try straight over it.
        bool fieldSelectedAndFocused = false;
    };

    // Asks the validator about the text from inside a running text-entry dialog whose field
    // holds the text, answering what it shows with the key.
    Outcome Ask(XTextValidator& validator, char const* text,
                juce::KeyPress answer = juce::KeyPress(juce::KeyPress::returnKey))
    {
        // A real text-entry dialog is run so that the validator's boxes come up over it, and so
        // that the focus and selection can be read as they are after a refusal.
        XQGetTextDialog dialog("Name", "Name:", "", nullptr);
        Outcome outcome;
        Later([&] {
            auto* field = dynamic_cast<XTextEditView*>(dialog.FindChild("TextField", true));
            field->SetText(XUString(text));
            field->MakeFocus(false);
            // The answerer is made inside the callback, so it lives only while IsValid runs. Boxes
            // that IsValid shows during the call are answered by its timer while IsValid waits on
            // them.
            BoxAnswerer boxes(dialog, answer);
            outcome.accepted = validator.IsValid(text, &dialog);
            // The answerer's records are copied out before it is destroyed at the end of the
            // callback.
            outcome.titles = boxes.titles;
            outcome.texts = boxes.texts;
            // The field passes the focus on to its edit engine.
            XQView* const focus = dialog.GetFocusChild();
            outcome.fieldSelectedAndFocused =
                field->IsAllSelected() && (focus == field || focus == static_cast<XQView*>(field->GetEdit()));
            // Ends the text-entry dialog once the checks are done, so RunModal returns. The code
            // it returns plays no part in the outcome.
            dialog.CompleteDialog(kXDialogCancel);
        });
        RunModal(dialog);
        return outcome;
    }

    TempFolder m_Folder;
};

} // namespace

// PathFor trims trailing spaces and a trailing dot, and adds the extension only when it is not
// already there. A leading dot in the extension is ignored. For example "take1." with "wav" gives
// "take1.wav". "wavy.wav" is not doubled. With no extension, "notes" gives "notes.".
TEST_F(NameValidators, TypedNamesGetTheExtensionOnce)
{
    struct Case
    {
        char const* extension;
        char const* text;
        char const* file;   // in the folder
    };
    Case const cases[] = {
        {"wav", "take1", "take1.wav"},
        {"wav", "take1.", "take1.wav"},
        {"wav", "take1.wav", "take1.wav"},
        {".wav", "take1", "take1.wav"},
        {"wav", "take1   ", "take1.wav"},
        {"wav", "wavy.wav", "wavy.wav"},
        {"", "notes", "notes."},
    };
    for (Case const& c : cases) {
        XFileNameValidator validator(c.extension, m_Folder.Path().c_str());
        EXPECT_EQ(m_Folder / c.file, validator.PathFor(c.text).CStr()) << c.extension << " / " << c.text;
    }
}

// Every name here is refused with one "Error" box that shows its message. After the refusal the
// field is selected and focused, and PathFor returns an empty string. Names that point outside the
// folder count as forbidden characters, while ".." counts as no name at all.
TEST_F(NameValidators, FileNamesThatCannotBeUsedAreRefusedWithTheirMessage)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    Case const cases[] = {
        {"", "You must specify a filename."},
        {"   ", "You must specify a filename."},
        {std::string(256, 'a'), "A filename cannot be longer than 255 characters."},
        {"take:1", kForbiddenFile},
        // More than a name: the file would not lie in the folder.
        {"../escaped", kForbiddenFile},
        {"sub/take1", kForbiddenFile},
        {"/tmp/take1", kForbiddenFile},
        {"..\\escaped", kForbiddenFile},
        {"..", "You must specify a filename."},
    };
    // No extension is given, so the refusals depend on the name alone.
    XFileNameValidator validator("", m_Folder.Path().c_str());
    for (Case const& c : cases) {
        Outcome const outcome = Ask(validator, c.text.c_str());
        EXPECT_FALSE(outcome.accepted) << c.text;
        ASSERT_EQ(1u, outcome.texts.size()) << c.text;
        EXPECT_EQ(c.message, outcome.texts[0]) << c.text;
        EXPECT_EQ("Error", outcome.titles[0]) << c.text;
        EXPECT_TRUE(outcome.fieldSelectedAndFocused) << c.text;
        // For a refused name, PathFor gives an empty string rather than a path into or out of the
        // folder.
        EXPECT_EQ(0, validator.PathFor(c.text.c_str()).Length()) << c.text;
    }
}

// The extension is added before the existence check, so "take1" is caught as take1.wav. Escape
// refuses the name and Return accepts it. A new name asks nothing. The old file keeps its
// contents, because the validator only asks and never writes.
TEST_F(NameValidators, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    TempFolder::Write(m_Folder / "take1.wav", "old take");
    XFileNameValidator validator("wav", m_Folder.Path().c_str());

    Outcome const kept = Ask(validator, "take1", juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(kept.accepted);
    EXPECT_TRUE(kept.fieldSelectedAndFocused);
    ASSERT_EQ(1u, kept.texts.size());
    EXPECT_EQ("Confirm File Replace", kept.titles[0]);
    // Named as the user will see it, before the extension is added.
    EXPECT_EQ("A file named \"take1.\" already exists. Do you wish to overwrite the existing file?", kept.texts[0]);

    // Typing the full name asks the same single question. The default Return answer then accepts
    // it.
    Outcome const replaced = Ask(validator, "take1.wav");
    EXPECT_TRUE(replaced.accepted);
    EXPECT_EQ(1u, replaced.texts.size());

    Outcome const fresh = Ask(validator, "take2");
    EXPECT_TRUE(fresh.accepted);
    EXPECT_TRUE(fresh.texts.empty());
    EXPECT_EQ("old take", TempFolder::Read(m_Folder / "take1.wav"));
}

// An empty name is refused without a box. Taken names, including "..", get the "already exists"
// message. Names that are too long or hold forbidden characters get their own message, ending in a
// request joined by \r\n.
TEST_F(NameValidators, FolderNamesAreRefusedWhenUnusableOrTaken)
{
    TempFolder::MakeFolder(m_Folder / "Takes");
    std::string const forbidden = "A folder name cannot contain any of the following characters, which other "
                                  "systems and removable disks do not accept: \\ / : * ? \" < > |\r\n"
                                  "Please enter a valid filename.";
    struct Case
    {
        std::string text;
        bool accepted;
        std::string message;   // empty: refused or accepted without one
    };
    Case const cases[] = {
        {"New Takes", true, ""},
        {"", false, ""},
        {"Takes", false, "A folder named \"Takes\" already exists. Please enter a different name."},
        {std::string(256, 'f'), false,
         "A folder name cannot be longer than 255 characters. Please enter a shorter filename."},
        {"a:b", false, forbidden},
        {"../Out", false, forbidden},
        {"..", false, "A folder named \"..\" already exists. Please enter a different name."},
    };
    XFolderNameValidator validator(m_Folder.Path().c_str());
    for (Case const& c : cases) {
        Outcome const outcome = Ask(validator, c.text.c_str());
        EXPECT_EQ(c.accepted, outcome.accepted) << c.text;
        if (c.message.empty()) {
            EXPECT_TRUE(outcome.texts.empty()) << c.text;
        } else {
            ASSERT_EQ(1u, outcome.texts.size()) << c.text;
            EXPECT_EQ(c.message, outcome.texts[0]) << c.text;
        }
        if (!c.accepted) {
            EXPECT_TRUE(outcome.fieldSelectedAndFocused) << c.text;
        }
    }
    // With no dialog to ask from, the validator refuses even a name that is not taken.
    EXPECT_FALSE(validator.IsValid("Fresh", nullptr));
}

// Read and write errors add the path after "the file" only when a non-empty path is given. An
// empty or null path ends the sentence at "file". Every other known code ignores the path. The
// unknown codes 7 and -1 give an empty message, but the title is still "Error".
TEST_F(NameValidators, FileErrorDialogSaysWhatEachCodeMeans)
{
    struct Case
    {
        long code;
        char const* path;
        std::string message;
    };
    Case const cases[] = {
        {kXFileErrorRead, "C:/a.wav", "An error occurred reading the file C:/a.wav."},
        {kXFileErrorRead, "", "An error occurred reading the file."},
        {kXFileErrorWrite, "/music/b.wav", "An error occurred writing the file /music/b.wav."},
        {kXFileErrorWrite, nullptr, "An error occurred writing the file."},
        {kXFileErrorNameTooLong, "ignored", "A filename cannot be longer than 255 characters."},
        {kXFileErrorForbiddenChar, nullptr, kForbiddenFile},
        {kXFileErrorNoName, nullptr, "You must specify a filename."},
        {kXFileErrorExtension, nullptr, "Incorrect file extension."},
        {kXFileErrorObsolete, nullptr, "The file cannot be opened because the file format is obsolete."},
        {7, "x", ""},
        {-1, "x", ""},
    };
    for (Case const& c : cases) {
        XQFileErrorDialog dialog(c.code, c.path);
        EXPECT_EQ(c.message, dialog.GetMessageText().CStr()) << c.code;
        EXPECT_EQ("Error", std::string(dialog.GetTitle().CStr())) << c.code;
        EXPECT_TRUE(dialog.IsErrorDialog());
    }
}

TEST_F(NameValidators, QuestionsShowTheirTitlesAndMessages)
{
    XOverwriteFileDialog folder("Takes", true);
    EXPECT_EQ("Confirm Folder Replace", std::string(folder.GetTitle().CStr()));
    EXPECT_EQ("A folder named \"Takes\" already exists. Do you wish to overwrite the existing folder?",
              std::string(folder.GetMessageText().CStr()));

    XConfirmSaveFileDialog save("Song1");
    EXPECT_EQ("Save?", std::string(save.GetTitle().CStr()));
    EXPECT_EQ("Save changes to Song1 ?", std::string(save.GetMessageText().CStr()));
    std::string no;
    Later([&] {
        // The No button's label is read by the child's name before the picture is taken.
        no = save.GetClientView()->FindChild("NoButton", true)->GetLabel().CStr();
        Render(save, "dialogs-confirm-save");
        // The 'n' key answers the save question with No, so RunModal returns kXDialogNo.
        Press(save, 'n');
    });
    EXPECT_EQ(kXDialogNo, RunModal(save));
    EXPECT_EQ("No", no);

    Later([&] {
        Render(folder, "dialogs-overwrite-folder");
        // Escape cancels the folder replace question.
        Press(folder, juce::KeyPress(juce::KeyPress::escapeKey));
    });
    EXPECT_EQ(kXDialogCancel, RunModal(folder));

    XQFileErrorDialog error(kXFileErrorForbiddenChar, nullptr);
    Later([&] {
        Render(error, "dialogs-file-error-forbidden");
        // Return answers the error box with OK.
        Press(error, juce::KeyPress(juce::KeyPress::returnKey));
    });
    EXPECT_EQ(kXDialogOK, RunModal(error));
}
