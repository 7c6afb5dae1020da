// The standard dialogs as a user meets them: what each button, key and close request
// answers in each kind of dialog (or that it leaves the dialog open), the labels and titles
// they show, the Yes/No/Cancel row making room for a long label, and how they look.

#include "DialogTestSupport.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XTextEditView.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The six dialog kinds the tables choose from; make builds a dialog for a kind and nameOf labels
// the failure messages with it.
enum class Kind { Plain, OK, OKCancel, YesNoCancel, Error, Alert };

// Gives the kind's short label, which is appended to each expectation so that a failing table row
// names its dialog; "?" is reached only for a value outside the enum.
char const* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::OK: return "OK";
    case Kind::OKCancel: return "OK/Cancel";
    case Kind::YesNoCancel: return "Yes/No/Cancel";
    case Kind::Error: return "error";
    case Kind::Alert: return "alert";
    }
    return "?";
}

// Builds a new dialog of the kind with a fixed title and message, and the caller owns it; the
// plain kind is a bare XQDialog built from (nullptr, true). Each table row gets its own dialog, so
// no result or state carries over from one row to the next. Returns nullptr only for a value
// outside the enum.
std::unique_ptr<XQDialog> make(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return std::make_unique<XQDialog>(nullptr, true);
    case Kind::OK: return std::make_unique<XQOKDialog>("Note", "The settings were saved.");
    case Kind::OKCancel: return std::make_unique<XQOKCancelDialog>("Question", "Replace the file?");
    case Kind::YesNoCancel: return std::make_unique<XQYesNoCancelDialog>("Question", "Save the changes?");
    case Kind::Error: return std::make_unique<XQErrorDialog>("The disk is full.");
    case Kind::Alert: return std::make_unique<XQAlertDialog>("Really quit?");
    }
    return nullptr;
}

using Input = void (*)(XQDialog&);

// Pairs an input with the name printed beside the dialog kind when a row fails.
struct Named
{
    char const* name;
    Input input;
};

// Buttons are found by view name; the Yes button of the Yes/No/Cancel dialog is also named
// "OKButton", as the label test shows by reading "Yes" from it.
void clickOK(XQDialog& d) { ClickChild(d, "OKButton"); }
void clickCancel(XQDialog& d) { ClickChild(d, "CancelButton"); }
void clickNo(XQDialog& d) { ClickChild(d, "NoButton"); }
// Keys go straight to the dialog's keyPressed, so no focus or real keyboard is involved.
void returnKey(XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }
void escapeKey(XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }
// Both the key code and the typed character are the letter, with no modifiers, so 'Y' arrives as a
// capital without Shift.
template <char Letter>
void letter(XQDialog& d)
{
    d.keyPressed(juce::KeyPress(Letter, {}, Letter));
}

// The shared inputs the table rows combine with each dialog kind; the close request comes from the
// support's PostCloseRequest.
Named const kOKButton{"OK button", clickOK};
Named const kCancelButton{"Cancel button", clickCancel};
Named const kNoButton{"No button", clickNo};
Named const kClose{"close request", PostCloseRequest};
Named const kReturn{"Return", returnKey};
Named const kEscape{"Escape", escapeKey};
Named const kO{"o", letter<'o'>};
Named const kUpperY{"Y", letter<'Y'>};
Named const kC{"c", letter<'c'>};
Named const kN{"n", letter<'n'>};

class StandardDialogs : public DialogTest
{
protected:
    // Queues the input and then CloseIfStillOpen, and runs the dialog modally, so RunModal returns
    // even when the input leaves the dialog open; the table expects kStayedOpen for those rows.
    int32_t RunWith(XQDialog& dialog, Input input)
    {
        Later([this, &dialog, input] {
            input(dialog);
            CloseIfStillOpen(dialog);
        });
        return RunModal(dialog);
    }
};

} // namespace

TEST_F(StandardDialogs, EachInputAnswersWhatItsDialogSaysOrLeavesItOpen)
{
    struct Case
    {
        Kind kind;
        Named input;
        int32_t expected;
    };
    // A close request answers Cancel in every kind, even in the plain, OK and error dialogs. The
    // Yes/No/Cancel dialog stays open on Return, Y and o, and answers No only to n or the No
    // button. In the OK dialog, c and n leave it open, while Escape answers OK.
    Case const cases[] = {
        {Kind::Plain, kEscape, kXDialogOK},
        {Kind::Plain, kReturn, kXDialogOK},
        {Kind::Plain, kClose, kXDialogCancel},

        {Kind::OK, kOKButton, kXDialogOK},
        {Kind::OK, kClose, kXDialogCancel},
        {Kind::OK, kReturn, kXDialogOK},
        {Kind::OK, kEscape, kXDialogOK},
        {Kind::OK, kO, kXDialogOK},
        {Kind::OK, kUpperY, kXDialogOK},
        {Kind::OK, kC, kStayedOpen},
        {Kind::OK, kN, kStayedOpen},

        {Kind::OKCancel, kOKButton, kXDialogOK},
        {Kind::OKCancel, kCancelButton, kXDialogCancel},
        {Kind::OKCancel, kClose, kXDialogCancel},
        {Kind::OKCancel, kReturn, kXDialogOK},
        {Kind::OKCancel, kEscape, kXDialogCancel},
        {Kind::OKCancel, kO, kXDialogOK},
        {Kind::OKCancel, kC, kXDialogCancel},
        {Kind::OKCancel, kN, kXDialogCancel},

        {Kind::YesNoCancel, kOKButton, kXDialogOK},
        {Kind::YesNoCancel, kNoButton, kXDialogNo},
        {Kind::YesNoCancel, kCancelButton, kXDialogCancel},
        {Kind::YesNoCancel, kClose, kXDialogCancel},
        {Kind::YesNoCancel, kReturn, kStayedOpen},
        {Kind::YesNoCancel, kUpperY, kStayedOpen},
        {Kind::YesNoCancel, kO, kStayedOpen},
        {Kind::YesNoCancel, kEscape, kXDialogCancel},
        {Kind::YesNoCancel, kC, kXDialogCancel},
        {Kind::YesNoCancel, kN, kXDialogNo},

        {Kind::Error, kEscape, kXDialogOK},
        {Kind::Error, kOKButton, kXDialogOK},
        {Kind::Alert, kN, kXDialogCancel},
        {Kind::Alert, kOKButton, kXDialogOK},
    };
    // A new dialog for each row, run with that row's input.
    for (Case const& c : cases) {
        std::unique_ptr<XQDialog> dialog = make(c.kind);
        EXPECT_EQ(c.expected, RunWith(*dialog, c.input.input)) << nameOf(c.kind) << " dialog, " << c.input.name;
        // Visibility is checked for every row, including those the input left open and
        // CloseIfStillOpen ended.
        EXPECT_FALSE(dialog->isVisible()) << nameOf(c.kind) << " dialog, " << c.input.name;
    }
}

TEST_F(StandardDialogs, ShowTheirTitlesMessagesAndLabels)
{
    struct Case
    {
        Kind kind;
        std::string title;
        std::string ok;
        std::string cancel; // empty: the dialog has no Cancel button
    };
    // The error dialog shows the title "Error", although make passes it only a message. The alert
    // dialog has a Cancel button, and the Yes/No/Cancel dialog's "OKButton" shows "Yes".
    Case const cases[] = {
        {Kind::OK, "Note", "OK", ""},
        {Kind::Error, "Error", "OK", ""},
        {Kind::Alert, "Alert", "OK", "Cancel"},
        {Kind::YesNoCancel, "Question", "Yes", "Cancel"},
    };
    for (Case const& c : cases) {
        std::unique_ptr<XQDialog> dialog = make(c.kind);
        // Filled inside Later while the dialog is shown, and compared only after RunModal has
        // returned.
        std::string title, ok, cancel, message;
        Later([&] {
            title = dialog->GetWindowTitle().CStr();
            // OKButton and DialogText are dereferenced without a check, so every kind in the table
            // must have both.
            ok = dialog->GetClientView()->FindChild("OKButton", true)->GetLabel().CStr();
            // When no CancelButton is found, cancel stays empty and matches the table's "".
            if (XQView* button = dialog->GetClientView()->FindChild("CancelButton", true))
                cancel = button->GetLabel().CStr();
            message = dialog->GetClientView()->FindChild("DialogText", true)->GetLabel().CStr();
            // Ends the run; the answer itself is not checked here.
            dialog->CompleteDialog(kXDialogOK);
        });
        RunModal(*dialog);
        EXPECT_EQ(c.title, title) << nameOf(c.kind);
        EXPECT_EQ(c.ok, ok) << nameOf(c.kind);
        EXPECT_EQ(c.cancel, cancel) << nameOf(c.kind);
        // Only that the message view shows some text; its wording is not compared.
        EXPECT_FALSE(message.empty()) << nameOf(c.kind);
    }
}

TEST_F(StandardDialogs, ALongNoLabelWidensItsButtonAndShiftsYesButNotCancel)
{
    // The last three arguments are the labels of the Yes, No and Cancel buttons; only the No label
    // is longer than usual.
    XQYesNoCancelDialog dialog("Question", "Keep both versions of the file?", nullptr, nullptr, nullptr, "Yes",
                               "Keep the older version", "Cancel");
    XRect yes, no, cancel;
    Later([&] {
        XQView* content = dialog.GetClientView();
        yes = content->FindChild("OKButton", true)->GetFrame();
        no = content->FindChild("NoButton", true)->GetFrame();
        cancel = content->FindChild("CancelButton", true)->GetFrame();
        // Saves a picture of the laid-out row under this name while the dialog is shown.
        Render(dialog, "dialogs-yes-no-cancel-long-label");
        dialog.CompleteDialog(kXDialogCancel);
    });
    RunModal(dialog);

    // The template's row: Yes 120-208, No 216-304, Cancel 312-400.
    EXPECT_EQ(XRect(312, 80, 400, 106), cancel);
    // No keeps its right edge at 304 and grows leftwards beyond the template's width of 88.
    EXPECT_EQ(304, no.right);
    EXPECT_GT(no.right - no.left, 88);
    // How much wider No became: a No frame of 164 to 304 is 140 wide, so grown is 52.
    int32_t const grown = (no.right - no.left) - 88;
    // Yes keeps its width of 88 and moves left by the same amount; with grown 52 it sits at 68 to
    // 156, still on the row from 80 to 106.
    EXPECT_EQ(XRect(120 - grown, 80, 208 - grown, 106), yes);
}

TEST_F(StandardDialogs, LookRightInTheSkin)
{
    struct Case
    {
        Kind kind;
        char const* picture;
    };
    // Each kind is rendered with its picture name; OK/Cancel is checked here although the label
    // test leaves it out.
    for (Case const& c : {Case{Kind::OK, "dialogs-ok"}, Case{Kind::OKCancel, "dialogs-ok-cancel"},
                          Case{Kind::YesNoCancel, "dialogs-yes-no-cancel"}, Case{Kind::Error, "dialogs-error"}}) {
        std::unique_ptr<XQDialog> dialog = make(c.kind);
        juce::Image image;
        Later([&] {
            // Rendered while the dialog is shown, before CompleteDialog ends the run.
            image = Render(*dialog, c.picture);
            dialog->CompleteDialog(kXDialogOK);
        });
        RunModal(*dialog);
        // ASSERT rather than EXPECT, because the pixel and size reads below need a valid image.
        ASSERT_TRUE(image.isValid()) << c.picture;
        // The body is the skin's window colour, and the window is sized to its template.
        XRGB const back = SkinColor("windowBackground");
        // The pixel 6 in from the left and 6 up from the bottom lies in the body, away from the
        // title; juce::Colour built from r, g and b is opaque, so both sides compare with full
        // alpha.
        EXPECT_EQ(juce::Colour(back.r, back.g, back.b).getARGB(), PixelAt(image, 6, image.getHeight() - 6))
            << c.picture;
        // The width must be at least 380.
        EXPECT_GE(image.getWidth(), 380) << c.picture;
    }
}

TEST_F(StandardDialogs, ALongMessageMakesTheDialogTallerInsteadOfBeingCut)
{
    // The message is long enough to need more than the three lines the template plans for.
    XQOKDialog dialog("Error",
                      "The file \"Session 12/Audio Files/Guitar take 7.wav\" could not be copied to the "
                      "backup folder, because the disk it is on stopped answering while it was being read. "
                      "Check the cable and the disk, then start the backup again; the files copied so far "
                      "are kept, and nothing in the session was changed.");
    XRect text, ok;
    int32_t height = 0;
    Later([&] {
        text = dialog.GetClientView()->FindChild("DialogText", true)->GetFrame();
        ok = dialog.GetClientView()->FindChild("OKButton", true)->GetFrame();
        height = dialog.getHeight();
        Render(dialog, "dialogs-ok-long-message");
        dialog.CompleteDialog(kXDialogOK);
    });
    RunModal(dialog);
    // The template plans for three lines above a button row at 80.
    EXPECT_GT(text.bottom, 70);
    // The OK button moves down with the text, so its top is not above the text's bottom.
    EXPECT_GE(ok.top, text.bottom);
    // The button keeps the row's height of 26, as in the template's 80 to 106.
    EXPECT_EQ(ok.bottom - ok.top, 26);
    // The whole dialog becomes taller than 143.
    EXPECT_GT(height, 143);
}

namespace {

// Refuses every text except the one it is told to accept, and remembers what it saw.
class OnlyValidator : public XTextValidator
{
public:
    explicit OnlyValidator(char const* accepted) : m_Accepted(accepted) {}
    // Every text it is asked about is recorded, so the size of seen counts how many times the
    // dialog asked; acceptance is an exact string comparison.
    bool IsValid(char const* text, XQDialog*) override
    {
        seen.push_back(text);
        return m_Accepted == text;
    }
    std::vector<std::string> seen;

private:
    std::string m_Accepted;
};

// Each byte becomes its own key press, with the same value as code and character; the callers pass
// only ASCII, and an empty text types nothing.
void type(XQDialog& dialog, char const* text)
{
    for (char const* c = text; *c != 0; ++c)
        dialog.keyPressed(juce::KeyPress(*c, {}, *c));
}

} // namespace

TEST_F(StandardDialogs, TextEntryShowsItsInitialTextSelectedAndTakesTypedText)
{
    XQGetTextDialog dialog("Rename", "New name of the folder:", "Untitled", nullptr);
    std::string shown;
    bool allSelected = false;
    Later([&] {
        XString text;
        dialog.GetTextField()->GetText(text);
        shown = text.CStr();
        // Read before anything is typed, so it shows the state in which the dialog opens.
        allSelected = dialog.GetTextField()->IsAllSelected();
        Render(dialog, "dialogs-get-text");
        // Typing replaces the selection; c and n are text here, not Cancel.
        type(dialog, "cnotes");
        // Return accepts the typed text; the test expects kXDialogOK.
        dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_EQ("Untitled", shown);
    EXPECT_TRUE(allSelected);
    EXPECT_STREQ("cnotes", dialog.GetText().CStr());
}

// Letters, signs and emoji beyond ASCII are typed into the entry as the toolkit hands them
// over, each as itself: "ě" and "ĉ" neither cancel the dialog as Escape nor move the keys
// away as Tab.
TEST_F(StandardDialogs, TextEntryTakesTypedCharactersBeyondAscii)
{
    XQGetTextDialog dialog("Rename", "New name:", "Untitled", nullptr);
    Later([&] {
        // The literal is split where an escape is followed by a hex digit, because a hex escape
        // would otherwise take the "1" into itself as one value.
        juce::String const typed(juce::CharPointer_UTF8("Zo\xC3\xAB \xE2\x82\xAC"
                                                        "1 \xF0\x9F\x98\x80x \xC4\x9B\xC4\x89!"));
        // Iterating a juce::String yields whole code points, so each multi-byte character becomes
        // a single key press.
        for (juce::juce_wchar c : typed) {
            // Only A to Z get Shift; the letters beyond ASCII are sent without it.
            bool const capital = c >= 'A' && c <= 'Z'; // typed with Shift
            dialog.keyPressed(juce::KeyPress(static_cast<int>(c),
                                             capital ? juce::ModifierKeys::shiftModifier : 0, c));
        }
        dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // Ensures RunModal returns if Return did not end the dialog; the expectation below then
        // fails instead of the run hanging.
        CloseIfStillOpen(dialog);
    });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    // The text is kept byte for byte as the same UTF-8 that was typed.
    EXPECT_STREQ("Zo\xC3\xAB \xE2\x82\xAC"
                 "1 \xF0\x9F\x98\x80x \xC4\x9B\xC4\x89!",
                 dialog.GetText().CStr());
}

TEST_F(StandardDialogs, TextEntryRefusesABlankOrInvalidTextAndStaysOpen)
{
    struct Case
    {
        char const* what;
        bool allowBlank;
        char const* typed;
        char const* accepted; // by the validator; null: no validator
        int32_t expected;
        int boxes;            // "The entry is blank." shown
        // How many times the validator was asked, which is seen.size() after the run.
        size_t validated;
    };
    // A blank entry that is not allowed raises a single message box and leaves the dialog open. A
    // refused text asks the validator once and also leaves it open, with no box.
    Case const cases[] = {
        {"blank, not allowed", false, "", nullptr, kStayedOpen, 1, 0},
        {"blank, allowed", true, "", nullptr, kXDialogOK, 0, 0},
        {"refused by the validator", false, "mix", "master", kStayedOpen, 0, 1},
        {"accepted by the validator", false, "master", "master", kXDialogOK, 0, 1},
    };
    for (Case const& c : cases) {
        // A validator is built for every row, so seen can be checked even when the dialog is given
        // none; those rows construct it with "".
        OnlyValidator validator(c.accepted != nullptr ? c.accepted : "");
        // The dialog starts empty, the validator is passed only when the row names an accepted
        // text, and the last argument allows a blank entry.
        XQGetTextDialog dialog("Save", "Name:", "", c.accepted != nullptr ? &validator : nullptr, nullptr, nullptr,
                               nullptr, "OK", "Cancel", c.allowBlank);
        // Answers the message boxes the dialog raises, counting them and keeping their text and
        // title for the checks below.
        MessageBoxAnswerer answerer(dialog);
        Later([&] {
            type(dialog, c.typed);
            ClickChild(dialog, "OKButton");
            // Rows that stay open after OK are ended here, so the run always returns.
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.expected, RunModal(dialog)) << c.what;
        EXPECT_EQ(c.boxes, answerer.boxes) << c.what;
        if (c.boxes > 0) {
            EXPECT_EQ("The entry is blank.", answerer.text) << c.what;
            EXPECT_EQ("Error", answerer.title) << c.what;
        }
        EXPECT_EQ(c.validated, validator.seen.size()) << c.what;
        // The text at the last OK, also when the dialog was then closed another way.
        EXPECT_STREQ(c.typed, dialog.GetText().CStr()) << c.what;
    }
}

TEST_F(StandardDialogs, TextEntryCancelsOnEscapeAndTheCancelButton)
{
    for (bool escape : {true, false}) {
        XQGetTextDialog dialog("Rename", "New name:", "Old", nullptr);
        Later([&] {
            if (escape)
                dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            else
                ClickChild(dialog, "CancelButton");
        });
        EXPECT_EQ(kXDialogCancel, RunModal(dialog)) << (escape ? "Escape" : "Cancel button");
        // After a cancel the dialog's text is empty, although the field opened with "Old".
        EXPECT_STREQ("", dialog.GetText().CStr());
    }
}
