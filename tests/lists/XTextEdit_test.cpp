// The text edit engine: keys, selection, undo and its bookkeeping, time-code field stepping,
// the clipboard, focus, and text that holds multi-byte UTF-8 characters.

#include "TextEditTestSupport.h"

#include "foundation/XClock.h"
#include "gui/views/XNativeWindow.h"
#include "runtime/XClipboard.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Uses the shared text-field fixture unchanged; each test builds fields with Field(text, cursor).
class TextEdit : public TextFieldTest
{
};

// One key press for the tables: a key code and the modifier bits passed to Press.
struct Key
{
    unsigned char code;
    uint32_t mods;
};

std::string clipboardText()
{
    XClipboard clipboard;
    clipboard.Lock();
    char const* text = nullptr;
    std::string result = "<none>";
    if (clipboard.GetData()->FindString("text/plain", &text) == kXNoErr)
        result = text;
    clipboard.UnLock();
    return result;
}

// Puts the text where a paste takes it from: the framework's clipboard and, on a display,
// the desktop's.
void putOnClipboard(char const* text)
{
    // Clear removes what earlier cases left, so each case starts from exactly this text.
    XClipboard clipboard;
    clipboard.Lock();
    clipboard.Clear();
    clipboard.GetData()->AddString("text/plain", text);
    clipboard.UnLock();
    // The desktop clipboard is written too, because on a display a paste reads that one.
    if (XDesktopAvailable())
        juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(text));
}

} // namespace

TEST_F(TextEdit, KeysEditMoveAndSelect)
{
    constexpr uint32_t S = kShift;
    struct Case
    {
        char const* what;
        char const* text;
        int32_t cursor;
        int32_t selFrom, selTo; // selected before the keys when they differ
        bool numeric;
        std::vector<Key> keys;
        char const* expectText;
        char const* expectSel;
        int32_t expectCursor;
    } const cases[] = {
        {"typing inserts at the cursor", "ac", 1, 0, 0, false, {{'b', 0}}, "abc", "2..2", 2},
        {"shift upper-cases letters and shifts digits", "", 0, 0, 0, false, {{'a', S}, {'1', S}, {'9', S}}, "A!(",
         "3..3", 3},
        {"typing replaces the selection", "hello", 0, 1, 4, false, {{'a', 0}}, "hao", "2..2", 2},
        {"control or alt: not typed", "ab", 1, 0, 0, false, {{'q', kControl}, {'y', kAlt}}, "ab", "1..1", 1},
        {"numeric: letters and + ignored", "", 0, 0, 0, true, {{'a', 0}, {'+', 0}, {'-', 0}, {'1', 0}, {'.', 0}},
         "-1.", "3..3", 3},
        {"numeric: shift+1 still inserts !", "", 0, 0, 0, true, {{'1', S}}, "!", "1..1", 1},
        {"backspace at 0 changes nothing", "abc", 0, 0, 0, false, {{kXKeyBackspace, 0}}, "abc", "0..0", 0},
        {"backspace removes the character before", "abc", 2, 0, 0, false, {{kXKeyBackspace, 0}}, "ac", "1..1", 1},
        {"backspace removes the selection", "abcd", 0, 1, 3, false, {{kXKeyBackspace, 0}}, "ad", "1..1", 1},
        {"delete removes the character after", "abc", 1, 0, 0, false, {{kXKeyDelete, 0}}, "ac", "1..1", 1},
        {"delete at the end removes nothing", "abc", 3, 0, 0, false, {{kXKeyDelete, 0}}, "abc", "3..3", 3},
        {"alt+backspace undoes", "ab", 2, 0, 0, false, {{'c', 0}, {kXKeyBackspace, kAlt}}, "ab", "2..2", 2},
        {"left collapses to the start, then moves", "abcd", 0, 1, 3, false, {{kXKeyLeft, 0}}, "abcd", "1..1", 0},
        {"right collapses to the end, then moves", "abcd", 0, 1, 3, false, {{kXKeyRight, 0}}, "abcd", "3..3", 4},
        {"home and end move to the ends", "abcd", 2, 0, 0, false, {{kXKeyHome, 0}}, "abcd", "2..2", 0},
        {"end", "abcd", 1, 0, 0, false, {{kXKeyEnd, 0}}, "abcd", "1..1", 4},
        {"shift+home selects to the start", "abcd", 3, 0, 0, false, {{kXKeyHome, S}}, "abcd", "0..3", 0},
        {"shift+end selects to the end", "abcd", 1, 0, 0, false, {{kXKeyEnd, S}}, "abcd", "1..4", 4},
        {"shift+right twice", "abcd", 2, 0, 0, false, {{kXKeyRight, S}, {kXKeyRight, S}}, "abcd", "2..4", 4},
        {"shift+left then shrinks the far end", "abcd", 2, 0, 0, false,
         {{kXKeyRight, S}, {kXKeyRight, S}, {kXKeyLeft, S}}, "abcd", "2..3", 3},
        {"shift+left grows at the near end", "abcd", 2, 0, 0, false, {{kXKeyLeft, S}, {kXKeyLeft, S}}, "abcd",
         "0..2", 0},
    };
    // Every case gets a fresh field, and numeric mode is set before the keys, so filtering applies
    // to the first press.
    for (Case const& c : cases) {
        RecordingField* field = Field(c.text, c.cursor);
        XTextEdit* edit = field->GetEdit();
        edit->SetNumeric(c.numeric);
        if (c.selFrom != c.selTo)
            edit->SetSelectionRange(XPoint(c.selFrom, 0), XPoint(c.selTo, 0), true);
        for (Key const& key : c.keys)
            Press(edit, key.code, key.mods);
        EXPECT_EQ(c.expectText, Text(edit)) << c.what;
        EXPECT_EQ(c.expectSel, Sel(edit)) << c.what;
        EXPECT_EQ(c.expectCursor, edit->GetCursor().x) << c.what;
    }
}

TEST_F(TextEdit, EditingKeysSelectAllCopyCutPasteAndUndo)
{
    // clipboardBefore goes onto both clipboards first; an empty string there makes "" the expected
    // clipboard for cases that copy nothing.
    struct Case
    {
        char const* what;
        char const* text;
        int32_t selFrom, selTo; // the selection, or the cursor when equal
        char const* clipboardBefore;
        bool numeric, readOnly;
        std::vector<Key> keys;
        char const* expectText;
        char const* expectSel;
        char const* expectClipboard;
    } const cases[] = {
        {"Ctrl+A selects all, and typing then replaces it", "typed", 2, 2, "", false, false,
         {{'a', kControl}, {'n', 0}, {'e', 0}, {'w', 0}}, "new", "3..3", ""},
        {"Ctrl+C copies the selection", "hello", 1, 3, "", false, false, {{'c', kControl}}, "hello", "1..3", "el"},
        {"Ctrl+X cuts it", "hello", 1, 3, "", false, false, {{'x', kControl}}, "hlo", "1..1", "el"},
        {"Ctrl+V pastes over the selection", "hello", 1, 3, "XY", false, false, {{'v', kControl}}, "hXYlo",
         "3..3", "XY"},
        {"Ctrl+V takes the first line only", "ab", 1, 1, "one\ntwo", false, false, {{'v', kControl}}, "aoneb",
         "4..4", "one\ntwo"},
        {"Ctrl+V into a numeric field keeps what typing would", "", 0, 0, "a1.5b", true, false, {{'v', kControl}},
         "1.5", "3..3", "a1.5b"},
        {"Ctrl+Z undoes", "ab", 2, 2, "", false, false, {{'c', 0}, {'z', kControl}}, "ab", "2..2", ""},
        {"read-only: selecting and copying work", "fixed", 0, 0, "", false, true, {{'a', kControl}, {'c', kControl}},
         "fixed", "0..5", "fixed"},
        {"read-only: cutting copies, pasting does nothing", "fixed", 0, 2, "zz", false, true,
         {{'x', kControl}, {'v', kControl}}, "fixed", "0..2", "fi"},
    };
    // The read-only flag is set after the selection, so selecting still works on a read-only
    // field.
    for (Case const& c : cases) {
        putOnClipboard(c.clipboardBefore);
        RecordingField* field = Field(c.text, c.selFrom);
        XTextEdit* edit = field->GetEdit();
        edit->SetNumeric(c.numeric);
        if (c.selFrom != c.selTo)
            edit->SetSelectionRange(XPoint(c.selFrom, 0), XPoint(c.selTo, 0), true);
        edit->SetReadOnly(c.readOnly);
        for (Key const& key : c.keys)
            EXPECT_TRUE(Press(edit, key.code, key.mods)) << c.what;
        EXPECT_EQ(c.expectText, Text(edit)) << c.what;
        EXPECT_EQ(c.expectSel, Sel(edit)) << c.what;
        EXPECT_EQ(c.expectClipboard, clipboardText()) << c.what;
        if (XDesktopAvailable()) {
            EXPECT_EQ(c.expectClipboard, juce::SystemClipboard::getTextFromClipboard().toStdString())
                << c.what << ": the desktop's clipboard too";
        }
    }
}

// Press returns false for keys it leaves to others: a control combination, Return, and typing into
// a read-only field; "axb" shows the refused 'y' was not inserted.
TEST_F(TextEdit, KeyResultsAndRefusals)
{
    RecordingField* field = Field("ab", 1);
    XTextEdit* edit = field->GetEdit();
    EXPECT_TRUE(Press(edit, 'x'));
    EXPECT_FALSE(Press(edit, 'q', kControl)) << "left to the hot keys";
    EXPECT_FALSE(Press(edit, kXKeyReturn)) << "Return ends the editing and passes on";
    edit->SetReadOnly(true);
    EXPECT_FALSE(Press(edit, 'y'));
    EXPECT_EQ("axb", Text(edit));
}

TEST_F(TextEdit, EscapeUndoesOneRunAndLeaves)
{
    // The clock stands still, so no pause splits the typing; "ab cd" is two runs, "ab " and "cd".
    XManualClock clock(5000000000ull);
    XScopedClock scoped(&clock);
    RecordingField* field = Field("", 0);
    XTextEdit* edit = field->GetEdit();
    Type(edit, "ab cd");
    // Escape undoes the last run, gives up the focus, clears the changed flag and returns false;
    // after focusing again, a second Escape undoes "ab ".
    EXPECT_FALSE(Press(edit, kXKeyEscape));
    EXPECT_EQ("ab ", Text(edit));
    EXPECT_EQ(nullptr, XTextEdit::FocusEdit()) << "Escape gives up the focus";
    EXPECT_FALSE(edit->IsChanged());
    field->MakeFocus(true);
    Press(edit, kXKeyEscape);
    EXPECT_EQ("", Text(edit));

    // Delete at the end records an empty deletion, so the next Escape shows nothing.
    RecordingField* other = Field("xy", 2);
    XTextEdit* second = other->GetEdit();
    Press(second, kXKeyDelete);
    ASSERT_EQ(1, second->CountUndoNodes());
    EXPECT_EQ("", std::string(second->GetUndoNode(0)->text.CStr()));
    Press(second, kXKeyEscape);
    EXPECT_EQ("xy", Text(second));
}

// Ctrl+Z takes typing back a word, or what was typed up to a pause, at a time, and stops at
// the text the program put in the field.
TEST_F(TextEdit, UndoTakesTypingBackInRunsAndStopsAtTheProgramsText)
{
    // A scripted step: optional pause, optional program text, optional key, then typing.
    struct Step
    {
        uint32_t pauseMs;     // the rest before this step
        char const* program;  // the program sets this text, when not null
        unsigned char key;    // a key pressed before the typing, when not 0
        char const* typed;
    };
    struct Case
    {
        char const* what;
        char const* start; // the program's text; the cursor after it
        std::vector<Step> steps;
        char const* typedText;
        // afterEachUndo has one more entry than there are runs, so an undo with nothing left is
        // shown to leave the text unchanged while still reporting the key handled.
        std::vector<std::string> afterEachUndo;
    } const cases[] = {
        {"a word is one run", "", {{0, nullptr, 0, "hello"}}, "hello", {"", ""}},
        {"each word and the spaces after it", "", {{0, nullptr, 0, "big  red"}}, "big  red", {"big  ", "", ""}},
        {"a pause ends a run", "", {{0, nullptr, 0, "ab"}, {1500, nullptr, 0, "cd"}}, "abcd", {"ab", "", ""}},
        {"a short rest does not", "", {{0, nullptr, 0, "ab"}, {300, nullptr, 0, "cd"}}, "abcd", {"", ""}},
        {"moving the cursor ends a run", "", {{0, nullptr, 0, "ab"}, {0, nullptr, kXKeyLeft, "x"}}, "axb",
         {"ab", "", ""}},
        {"never past the program's text", "Gain", {{0, nullptr, 0, "xy"}}, "Gainxy", {"Gain", "Gain"}},
        {"the program's new text drops the edits before it", "a",
         {{0, nullptr, 0, "bc"}, {0, "Level", 0, ""}, {0, nullptr, 0, "s"}}, "Levels", {"Level", "Level"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own manual clock, so the pauses are measured from the same start.
        XManualClock clock(5000000000ull);
        XScopedClock scoped(&clock);
        RecordingField* field = Field("", 0);
        XTextEdit* edit = field->GetEdit();
        // The start text is set by the program, which makes it the floor that undo stops at.
        field->SetText(XUString(c.start));
        for (Step const& step : c.steps) {
            clock.AdvanceMilliseconds(step.pauseMs);
            if (step.program != nullptr)
                field->SetText(XUString(step.program));
            if (step.key != 0)
                Press(edit, step.key);
            Type(edit, step.typed);
        }
        EXPECT_EQ(c.typedText, Text(edit));
        std::vector<std::string> texts;
        for (size_t i = 0; i < c.afterEachUndo.size(); ++i) {
            EXPECT_TRUE(Press(edit, 'z', kControl));
            texts.push_back(Text(edit));
        }
        EXPECT_EQ(c.afterEachUndo, texts);
    }
}

TEST_F(TextEdit, UndoRecordsAreTrimmedOneAtATimeAndNeverBelowSix)
{
    RecordingField* field = Field("", 0);
    XTextEdit* edit = field->GetEdit();
    // Builds a deletion record carrying text; the sizes below show that each record counts 24 plus
    // its text's length, so "0123456789" counts 34, "first" 29 and "second" 30.
    auto record = [](char const* text) {
        auto* node = new UndoNode;
        node->kind = UndoNode::kDeletion;
        node->text = text;
        return node;
    };
    edit->SetMaxUndoSize(50);
    // Five records total 170, well over the limit of 50, yet all five stay.
    for (int i = 0; i < 5; ++i)
        edit->AddUndoNode(record("0123456789"));
    EXPECT_EQ(5, edit->CountUndoNodes()) << "five records stay whatever the size";
    EXPECT_EQ(5 * 34, edit->GetUndoSize());
    // Each add trims only one oldest record: after "first" and "second" the total is 3 * 34 + 29 +
    // 30 = 161, still over the limit, with five records kept.
    edit->AddUndoNode(record("first"));
    EXPECT_EQ(5, edit->CountUndoNodes()) << "the sixth is over the limit: the oldest goes";
    edit->AddUndoNode(record("second"));
    EXPECT_EQ(5, edit->CountUndoNodes());
    EXPECT_EQ("second", std::string(edit->GetUndoNode(0)->text.CStr())) << "newest first";
    EXPECT_EQ(3 * 34 + 29 + 30, edit->GetUndoSize());

    // A limit of 0 empties the list at once and makes later adds keep nothing.
    edit->SetMaxUndoSize(0);
    EXPECT_EQ(0, edit->CountUndoNodes());
    EXPECT_EQ(0, edit->GetUndoSize());
    edit->AddUndoNode(record("dropped"));
    EXPECT_EQ(0, edit->CountUndoNodes()) << "a limit of 0 keeps none";
}

TEST_F(TextEdit, SelectionIsOrderedClampedAndAnnouncedOnlyWhenItChanges)
{
    RecordingField* field = Field("abc", 0);
    XTextEdit* edit = field->GetEdit();
    // The ends are put in order and clamped to the text: 5..2 on "abc" becomes 2..3, and
    // kXMsgEditSelectionSet is sent once.
    edit->SetSelectionRange(XPoint(5, 0), XPoint(2, 0), true);
    EXPECT_EQ("2..3", Sel(edit));
    EXPECT_EQ(1, field->Count(kXMsgEditSelectionSet));
    edit->SetSelectionRange(XPoint(5, 0), XPoint(2, 0), true);
    EXPECT_EQ(1, field->Count(kXMsgEditSelectionSet)) << "unchanged: no second message";
    EXPECT_EQ(2, edit->GetCursor().x) << "the cursor goes to the start";
    // A negative start clamps to 0, and an end on a later line clamps to the end of the text, so
    // all three characters are selected.
    edit->SetSelectionRange(XPoint(-4, 0), XPoint(1, 3), true);
    EXPECT_EQ("0..3", Sel(edit)) << "a later line is the end of the text";
    EXPECT_TRUE(edit->IsAllSelected());
}

TEST_F(TextEdit, FieldStepping)
{
    // Cursor indexes are character positions; each case selects the field found around the cursor,
    // steps it, and checks the text and selection.
    struct Case
    {
        char const* text;
        int32_t cursor;
        bool up;
        int32_t amount;
        char const* expect;
        char const* expectSel;
    } const cases[] = {
        {"00:59:59:00", 8, true, 1, "00:59:60:00", "6..8"}, // no carry into the minutes
        {"00:59:59:00", 11, false, 1, "00:59:59:00", "9..11"}, // not below 0
        {"10", 2, false, 1, "09", "0..2"},
        {"100", 3, false, 1, "99", "0..2"}, // the selection follows the shorter text
        {"1:5", 3, true, 10, "1:15", "2..4"},
        {"ab:cd", 5, true, 1, "ab:cd", "3..5"}, // not a number: unchanged
    };
    for (Case const& c : cases) {
        RecordingField* field = Field(c.text, c.cursor);
        XTextEdit* edit = field->GetEdit();
        XPoint start;
        XPoint end;
        // SetSelToField finds the digit field around the cursor; the selection is set to it and
        // the cursor put back, because stepping requires the selection to be exactly that field.
        edit->SetSelToField(start, end);
        edit->SetSelectionRange(start, end, true);
        edit->SetCursor(c.cursor, 0);
        // The completion counter is reset so each case counts only its own step; a step completes
        // once and leaves the changed flag clear.
        field->completions = 0;
        edit->IncDecField(c.up, c.amount);
        EXPECT_EQ(c.expect, Text(edit)) << c.text;
        EXPECT_EQ(c.expectSel, Sel(edit)) << c.text;
        EXPECT_EQ(1, field->completions) << c.text;
        EXPECT_FALSE(edit->IsChanged()) << "a step is not an edit: " << c.text;
    }

    // Stepping needs the field around the cursor to be exactly the selection.
    RecordingField* field = Field("12:34", 5);
    field->GetEdit()->SetSelectionRange(XPoint(4, 0), XPoint(5, 0), true);
    field->GetEdit()->IncDecField(true, 1);
    EXPECT_EQ("12:34", Text(field->GetEdit()));
    EXPECT_EQ(0, field->completions);
}

TEST_F(TextEdit, UpAndPageKeysStepThroughTheOwner)
{
    RecordingField* field = Field("00:10", 5);
    XTextEdit* edit = field->GetEdit();
    // With the "10" field selected, PageUp adds 10 to give "20" and Down takes 1 to give "19".
    edit->SetSelectionRange(XPoint(3, 0), XPoint(5, 0), true);
    Press(edit, kXKeyPageUp);
    EXPECT_EQ("00:20", Text(edit));
    Press(edit, kXKeyDown);
    EXPECT_EQ("00:19", Text(edit));
}

TEST_F(TextEdit, TimeCodeCommitKeysSendTheCommitInsteadOfMoving)
{
    // In a time edit with a changed text, Left sends kXMsgEditCommitted, leaves the cursor and
    // selection where they were, and clears the changed flag.
    RecordingField* field = Field("00:12:34:00", 5);
    XTextEdit* edit = field->GetEdit();
    edit->SetIsTimeEdit(true);
    edit->SetSelectionRange(XPoint(3, 0), XPoint(5, 0), true);
    edit->SetChanged(true);
    XPoint const cursor = edit->GetCursor();
    EXPECT_TRUE(Press(edit, kXKeyLeft));
    EXPECT_EQ(1, field->Count(kXMsgEditCommitted));
    EXPECT_EQ(cursor, edit->GetCursor());
    EXPECT_EQ("3..5", Sel(edit));
    EXPECT_FALSE(edit->IsChanged());
    // Once the text is unchanged, Left moves again and collapses 3..5 to its start.
    Press(edit, kXKeyLeft);
    EXPECT_EQ(1, field->Count(kXMsgEditCommitted)) << "unchanged: Left moves again";
    EXPECT_EQ("3..3", Sel(edit));
}

TEST_F(TextEdit, LosingFocusCommitsAChangedTextAndCompletes)
{
    // Field gives the new field the focus.
    RecordingField* field = Field("abc", 3);
    XTextEdit* edit = field->GetEdit();
    EXPECT_EQ(edit, XTextEdit::FocusEdit());
    Type(edit, "d");
    // Losing the focus with a change commits once, completes once, drops the focus and moves the
    // cursor to (0, 0).
    field->MakeFocus(false);
    EXPECT_EQ(1, field->Count(kXMsgEditCommitted));
    EXPECT_EQ(1, field->completions);
    EXPECT_EQ(nullptr, XTextEdit::FocusEdit());
    EXPECT_EQ(XPoint(0, 0), edit->GetCursor());
    field->MakeFocus(true);
    EXPECT_TRUE(edit->IsAllSelected()) << "gaining the focus selects everything";
    // A second loss with no change sends no commit but still completes, so the completion count
    // rises to 2.
    field->MakeFocus(false);
    EXPECT_EQ(1, field->Count(kXMsgEditCommitted)) << "nothing changed: no commit";
    EXPECT_EQ(2, field->completions);
}

// ---- Multi-byte characters ----------------------------------------------------------------

// "a", "é" (2 bytes), "€" (3 bytes), a 4-byte emoji, "b": five characters in 11 bytes.
constexpr char kMixed[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                          "b";

// Lengths and cursor positions count characters, not bytes, so the 11-byte text has length 5.
TEST_F(TextEdit, CursorSelectionAndDeletionMoveWholeCharacters)
{
    RecordingField* field = Field(kMixed, 0);
    XTextEdit* edit = field->GetEdit();
    EXPECT_EQ(5, edit->GetLength());
    struct Case
    {
        char const* what;
        int32_t cursor;
        std::vector<Key> keys;
        char const* expect;
    } const cases[] = {
        {"backspace after the emoji", 4, {{kXKeyBackspace, 0}}, "a\xC3\xA9\xE2\x82\xAC" "b"},
        {"delete before the euro", 2, {{kXKeyDelete, 0}}, "a\xC3\xA9\xF0\x9F\x98\x80" "b"},
        {"right twice, then backspace", 0, {{kXKeyRight, 0}, {kXKeyRight, 0}, {kXKeyBackspace, 0}},
         "a\xE2\x82\xAC\xF0\x9F\x98\x80" "b"},
        {"a shift selection typed over", 1, {{kXKeyRight, kShift}, {kXKeyRight, kShift}, {'x', 0}},
         "ax\xF0\x9F\x98\x80" "b"},
        {"typing between multi-byte characters", 3, {{'-', 0}}, "a\xC3\xA9\xE2\x82\xAC-\xF0\x9F\x98\x80" "b"},
    };
    for (Case const& c : cases) {
        RecordingField* f = Field(kMixed, c.cursor);
        for (Key const& key : c.keys)
            Press(f->GetEdit(), key.code, key.mods);
        EXPECT_EQ(c.expect, Text(f->GetEdit())) << c.what;
        // The edit must never split a character; the validity check reads at most 64 bytes, more
        // than any case holds.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(Text(f->GetEdit()).c_str(), 64)) << c.what;
        // Undo puts the very bytes back.
        while (f->GetEdit()->CountUndoNodes() > 0)
            f->GetEdit()->Undo();
        EXPECT_EQ(kMixed, Text(f->GetEdit())) << c.what;
    }
    // End, then the cursor stands after five characters, not eleven bytes.
    field->MakeFocus(true);
    Press(edit, kXKeyEnd);
    EXPECT_EQ(5, edit->GetCursor().x);
    // Characters 1..4 select three multi-byte characters, and the region holds their full bytes.
    edit->SetSelectionRange(XPoint(1, 0), XPoint(4, 0), true);
    XString region;
    edit->GetTextRegion(region, false);
    EXPECT_EQ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::string(region.CStr()));
}

// A typed character is inserted as itself, as paste inserts it, and is never taken for a
// key: the low byte of "ě" (U+011B) is Escape's, of "ĉ" (U+0109) Tab's, of "İ" (U+0130) the
// digit 0's. A field that cannot hold a character refuses it and keeps its text and
// selection.
TEST_F(TextEdit, TypedCharactersBeyondAsciiAreInsertedAsThemselves)
{
    // Keys here are code points: a typed character is inserted as UTF-8 unless the field refuses
    // it, in which case the text and selection stay as they were.
    struct Case
    {
        char const* what;
        bool numeric;
        bool selectAll; // typed over the whole text "xy", else after it
        std::vector<uint32_t> keys;
        char const* expect;
    } const cases[] = {
        {"accented letters, a sign and an emoji", false, false, {0xE9, 0xC4, 0x20AC, 0x1F600},
         "xy\xC3\xA9\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"letters whose low byte is Escape's and Tab's", false, false, {0x11B, 0x109, 'z'},
         "xy\xC4\x9B\xC4\x89z"},
        {"typed over a selection", false, true, {0x17E}, "\xC5\xBE"},
        {"a numeric field refuses them, the selection stays", true, true, {0xE9, 0x130, 0x12D, 0x663}, "xy"},
        {"control characters beyond ASCII are refused", false, true, {0x85, 0x9B}, "xy"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingField* field = Field("xy", 2);
        XTextEdit* edit = field->GetEdit();
        edit->SetNumeric(c.numeric);
        if (c.selectAll)
            edit->SelectAll();
        std::string const selected = Sel(edit);
        for (uint32_t key : c.keys)
            EXPECT_TRUE(Press(edit, key)) << std::hex << key;
        EXPECT_EQ(c.expect, Text(edit));
        EXPECT_EQ(edit, XTextEdit::FocusEdit()) << "the field keeps the keys";
        if (std::string(c.expect) == "xy")
            EXPECT_EQ(selected, Sel(edit));
        else
            EXPECT_TRUE(edit->IsChanged());
    }
}

TEST_F(TextEdit, ClipboardRoundTripsNonAsciiText)
{
    // Characters 2..7 are copied, five characters spread over more bytes; the clipboard gets their
    // UTF-8 bytes.
    RecordingField* source = Field("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "5", 0);
    source->GetEdit()->SetSelectionRange(XPoint(2, 0), XPoint(7, 0), true);
    source->Copy();
    EXPECT_EQ("\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", clipboardText());

    RecordingField* target = Field("[]", 1);
    // Pasted at index 1 of "[]", the five characters put the cursor at 1 + 5 = 6.
    target->Paste();
    XString pasted;
    target->GetText(pasted);
    EXPECT_EQ("[\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC]", std::string(pasted.CStr()));
    EXPECT_EQ(6, target->GetEdit()->GetCursor().x) << "after the pasted characters";

    // Cut with nothing selected puts an empty text there and removes the next character.
    RecordingField* cut = Field("\xC3\xA9\xC3\xA8", 0);
    cut->Cut();
    EXPECT_EQ("", clipboardText());
    EXPECT_EQ("\xC3\xA8", Text(cut->GetEdit()));
}

// Text that is not UTF-8 goes to and comes from the desktop's clipboard by Ctrl+C and Ctrl+V
// each byte as the character of its code. The toolkit's unchecked reading of an overlong form wrote past its
// buffer, so this runs in a child process.
TEST_F(TextEdit, ClipboardTakesTextThatIsNotUtf8)
{
    // The selection 0..16 covers every byte of the 16-byte source, because text that is not UTF-8
    // is indexed byte for byte.
    char const overlong[] = "\xF0\x80\x80\x81\xF0\x80\x80\x81\xF0\x80\x80\x81\xF0\x80\x80\x81";
    std::string shown;
    for (int i = 0; i < 4; ++i)
        shown += "\xC3\xB0\xC2\x80\xC2\x80\xC2\x81";
    // The child runs in threadsafe style; the old style is saved and put back once it ends.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child collects every check into ok and ends with _Exit(0) or _Exit(1); the empty pattern
    // accepts any output, and stderr shows the pasted text when a check fails.
    EXPECT_EXIT(
        {
            bool ok = true;
            RecordingField* source = Field(overlong, 0);
            source->GetEdit()->SetSelectionRange(XPoint(0, 0), XPoint(16, 0), true);
            Press(source->GetEdit(), 'c', kControl);
            ok = ok && clipboardText() == overlong;
            if (XDesktopAvailable())
                ok = ok && juce::SystemClipboard::getTextFromClipboard().toStdString() == shown;

            // Pasted from the framework's clipboard when the desktop's holds nothing: the
            // characters as UTF-8.
            if (XDesktopAvailable())
                juce::SystemClipboard::copyTextToClipboard(juce::String());
            XClipboard clipboard;
            clipboard.Lock();
            clipboard.Clear();
            clipboard.GetData()->AddString("text/plain", "\xF0\x80\x80\xA9");
            clipboard.UnLock();
            RecordingField* target = Field("[]", 1);
            Press(target->GetEdit(), 'v', kControl);
            ok = ok && Text(target->GetEdit()) == "[\xC3\xB0\xC2\x80\xC2\x80\xC2\xA9]";
            std::fprintf(stderr, "pasted: %s\n", Text(target->GetEdit()).c_str());
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(TextEdit, TextThatIsNotUtf8IsEditedByteForByte)
{
    // A lone Latin-1 byte makes the whole text read byte for byte, as it is drawn.
    RecordingField* field = Field("a\xE9z", 3);
    XTextEdit* edit = field->GetEdit();
    // With the text read as three single bytes, two Backspaces from index 3 leave only "a".
    EXPECT_EQ(3, edit->GetLength());
    Press(edit, kXKeyBackspace);
    Press(edit, kXKeyBackspace);
    EXPECT_EQ("a", Text(edit));
}
