// The toolkit text editor field: appending, numeric entry, and binding to a parameter
// (shown, committed on Return and focus loss, restored by Escape, emptied when unbound).

#include "gui/lists/XTextEditor.h"

#include "tests/controls/ControlTestSupport.h"

#include "gui/views/ToolkitAdapters.h"
#include "model/StringParam.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class TextEditor : public SkinnedControlsTest
{
protected:
    static std::string Text(XTextEditor& editor) { return editor.getText().toStdString(); }
    // Runs the toolkit's messages until one posted now has run, so that every message
    // posted before it has (within ten seconds).
    static bool MessagesPostedBeforeHaveRun()
    {
        auto ran = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([ran] { *ran = true; });
        auto const until = juce::Time::getMillisecondCounter() + 10000;
        while (!*ran && juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return *ran;
    }
};

class CommitLog : public sigslot::has_slots<>
{
public:
    void Committed(XString const& text) { texts.emplace_back(text.CStr()); }
    std::vector<std::string> texts;
};

} // namespace

TEST_F(TextEditor, AppendJoinsWithoutASeparator)
{
    XTextEditor editor(XRect(10, 10, 110, 40));
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 100, 30), editor.getBounds());
    editor.append("first line", true);
    editor.append("second \xC3\xA9", true);
    EXPECT_EQ("first linesecond \xC3\xA9", Text(editor));
    EXPECT_EQ(toJUCEColour(SkinColor("editTextBack")), editor.findColour(juce::TextEditor::backgroundColourId));
}

TEST_F(TextEditor, NumericEntryDropsOtherCharactersAndStopsAt1000)
{
    XTextEditor editor(XRect(0, 0, 100, 20));
    editor.SetNumericEntryOnly();
    editor.insertTextAtCaret("a1+b-2.c");
    EXPECT_EQ("1+-2.", Text(editor));
    editor.insertTextAtCaret(juce::String::repeatedString("9", 2000));
    EXPECT_EQ(1000, editor.getTotalNumChars());
}

TEST_F(TextEditor, BoundEditorShowsCommitsAndRestoresItsParameter)
{
    XParamInfo const info = ParamRecord(1, "name", kUnitsString, 0.0, 0.0, 0);
    StringParam name(&info);
    name.SetValue("Card A", true);
    XTextEditor editor(XRect(0, 0, 100, 20));
    CommitLog log;
    editor.CommitSignal.connect(&log, &CommitLog::Committed);

    editor.textEditorEscapeKeyPressed(editor);
    EXPECT_EQ("", Text(editor)) << "unbound: Escape changes nothing";

    editor.SetParam(&name);
    EXPECT_EQ("Card A", Text(editor)) << "bound: its text at once";
    name.SetValue("Card B", true);
    EXPECT_EQ("Card B", Text(editor));

    editor.setText("Studio", false);
    editor.textEditorReturnKeyPressed(editor);
    EXPECT_STREQ("Studio", name.GetStr());
    editor.setText("Edited", false);
    editor.textEditorEscapeKeyPressed(editor);
    EXPECT_EQ("Studio", Text(editor)) << "Escape shows the parameter's text again";
    editor.setText("Live", false);
    editor.textEditorFocusLost(editor);
    EXPECT_STREQ("Live", name.GetStr());
    EXPECT_EQ((std::vector<std::string>{"Studio", "Live"}), log.texts);

    editor.SetParam(nullptr);
    EXPECT_EQ("", Text(editor)) << "unbinding empties it";
    name.SetValue("Later", true);
    EXPECT_EQ("", Text(editor));
}

// The program fills the field, and the user types before the message loop has turned: the
// field's text tells of the program's text later, and that late notice no longer takes back
// what was typed. The properties editor fills its fields when a view is picked, and what
// was typed at once into one of them vanished.
TEST_F(TextEditor, TextTypedRightAfterTheProgramFilledTheFieldIsKept)
{
    XTextEditor editor(XRect(0, 0, 100, 20));
    for (bool notify : {true, false}) {
        editor.setText("40", notify);
        editor.moveCaretToEnd();
        editor.keyPressed(juce::KeyPress('7', {}, '7'));
        ASSERT_TRUE(MessagesPostedBeforeHaveRun());
        EXPECT_EQ("407", Text(editor)) << (notify ? "with" : "without") << " its change message";
    }
}
