// The on-screen keyboard: what each key press types under Caps Lock and Shift, the touch
// keys themselves (sending, repeating while held, toggling the modifiers), and the caller's
// parameter, written once the text is accepted, whichever way OK was given.

#include "DialogTestSupport.h"

#include "gui/dialogs/XTextEntryDialog.h"
#include "gui/dialogs/XTouchKey.h"
#include "gui/lists/XTextEditView.h"
#include "model/StringParam.h"
#include "model/XParamRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The keyboard's template, with backslash separators escaped in the literal.
char const* const kKeyboard = "Dialogs\\KeyboardDialog.txt";

// Dereferenced without a check; SetUp asserts that both parameters exist before any test uses
// them.
XParam& caps()
{
    return *FindParam("keyboard\\caps");
}

XParam& shift()
{
    return *FindParam("keyboard\\shift");
}

// Reads what the field holds now, unlike GetText, which the other tests read only after the dialog
// has ended.
std::string fieldText(XQGetTextDialog& dialog)
{
    XString text;
    dialog.GetTextField()->GetText(text);
    return text.CStr();
}

// Sends the touch-key message straight to the dialog, with the key's name as its "value",
// bypassing the key views and their timers.
void pressKey(XQDialog& dialog, char const* name)
{
    XMessage press(kXMsgTouchKeyPress);
    press.AddString("value", name);
    dialog.ReceiveMessage(&press);
}

// A validator that gives the same answer for any text.
class AcceptOnly : public XTextValidator
{
public:
    explicit AcceptOnly(bool accept) : m_Accept(accept) {}
    bool IsValid(char const*, XQDialog*) override { return m_Accept; }

private:
    bool m_Accept;
};

class Keyboard : public DialogTest
{
protected:
    // Both modifiers start off, so no test inherits Caps Lock or Shift from another.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_NE(nullptr, FindParam("keyboard\\caps"));
        ASSERT_NE(nullptr, FindParam("keyboard\\shift"));
        caps().ReadValue(0.0, true);
        shift().ReadValue(0.0, true);
    }
    // Both are switched off again, so later tests start with Caps Lock and Shift off.
    void TearDown() override
    {
        caps().ReadValue(0.0, true);
        shift().ReadValue(0.0, true);
        DialogTest::TearDown();
    }
};

} // namespace

TEST_F(Keyboard, KeyPressesTypeUnderCapsLockAndShift)
{
    struct Case
    {
        char const* what;
        bool caps;
        bool shift;
        bool physicalShift;
        std::vector<char const*> keys;
        char const* typed;
        bool shiftAfter;
    };
    Case const cases[] = {
        {"plain letters and a digit", false, false, false, {"key/a", "key/1"}, "a1", false},
        {"Caps Lock shifts the backquote to a tilde", true, false, false, {"key/`"}, "~", false},
        {"Caps Lock and Shift cancel, Shift then goes", true, true, false, {"key/`", "key/b"}, "`B", false},
        {"a held Shift key shifts", false, false, true, {"key/q"}, "Q", false},
        {"Shift is kept by a space and spent on a letter", false, true, false, {"space", "key/b", "key/c"}, " Bc",
         false},
        {"the last path part names the key", false, false, false, {"a/long/path/x//"}, "x", false},
        {"named keys", false, false, false, {"key/a", "key/b", "backspace", "backslash", "space"}, "a\\ ", false},
        {"unknown names type nothing", false, false, false, {"key/enter", "", "key/"}, "", false},
        {"a key named by one character beyond ASCII types it, never a named key", false, false, false,
         {"key/\xC3\xA4", "key/\xC4\x9B", "key/\xC4\x89", "key/z"}, "\xC3\xA4\xC4\x9B\xC4\x89z", false},
    };
    for (Case const& c : cases) {
        // Set before the dialog is built, for each row.
        caps().ReadValue(c.caps ? 1.0 : 0.0, true);
        shift().ReadValue(c.shift ? 1.0 : 0.0, true);
        // Simulates a Shift key held on the real keyboard; SetModifierQuery({}) clears it again at
        // the end of the row.
        if (c.physicalShift)
            Hold(juce::ModifierKeys::shiftModifier);
        XTextEntryDialog dialog("Name", kKeyboard, "", nullptr, "KeyboardTest", nullptr);
        // Called directly, without running the dialog modally, so the key messages below are
        // handled synchronously.
        dialog.InitDialog();
        for (char const* key : c.keys)
            pressKey(dialog, key);
        // Read from the field, because the dialog is never accepted.
        EXPECT_EQ(c.typed, fieldText(dialog)) << c.what;
        // Every row expects Shift to be off afterwards.
        EXPECT_EQ(c.shiftAfter ? 1.0 : 0.0, shift().GetValue()) << c.what;
        SetModifierQuery({});
    }
}

TEST_F(Keyboard, TouchKeysTypeToggleAndClear)
{
    XTextEntryDialog dialog("Track name", kKeyboard, "", nullptr, "KeyboardTest", nullptr);
    std::string beforeClear;
    bool capsAfter = true;
    // Each step waits for the keys before it to be typed, as a user's taps would.
    auto tap = [&](std::vector<char const*> keys, std::function<void()> then) {
        for (char const* key : keys)
            ClickChild(dialog, key);
        AfterLooper(std::move(then));
    };
    Later([&] {
        tap({"Keyh", "Keyi"}, [&] {
            tap({"KeyCaps", "Keyx"}, [&] {
                tap({"KeyCaps", "KeySpace", "Key2"}, [&] {
                    beforeClear = fieldText(dialog);
                    // Caps Lock was toggled twice, so it is off again.
                    capsAfter = caps().GetValue() == 1.0;
                    Render(dialog, "dialogs-keyboard");
                    tap({"KeyClear"}, [&] { tap({"Keyz"}, [&] { ClickChild(dialog, "OKButton"); }); });
                });
            });
        });
    });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_EQ("hiX 2", beforeClear);
    EXPECT_FALSE(capsAfter);
    EXPECT_STREQ("z", dialog.GetText().CStr());
    // Caps was toggled, so closing released Shift; Caps itself stays as the user left it.
    EXPECT_TRUE(XTouchKey::ModifierKeyWasUsed());
}

TEST_F(Keyboard, AHeldKeyRepeatsFromTheFifthPulseAndAParameterKeyNeverDoes)
{
    XTextEntryDialog dialog("Name", kKeyboard, "", nullptr, "KeyboardTest", nullptr);
    std::string typed;
    double capsHeld = -1.0, capsReleased = -1.0;
    Later([&] {
        auto* key = dynamic_cast<XTouchKey*>(dialog.GetClientView()->FindChild("Keyk", true));
        auto* capsKey = dynamic_cast<XTouchKey*>(dialog.GetClientView()->FindChild("KeyCaps", true));
        ASSERT_NE(nullptr, key);
        ASSERT_NE(nullptr, capsKey);
        // The point 5,5 lies inside the key.
        key->MouseDown(XPoint(5, 5), kXMouseLeft);
        // The press itself types once and the fifth and sixth pulses type again, which gives the
        // three letters expected below.
        for (int pulse = 1; pulse <= 6; ++pulse)
            key->TimerPulse(kXTouchKeyRepeatTimer); // the fifth and sixth send again
        key->MouseUp(XPoint(5, 5), kXMouseLeft);
        // Once released, a pulse types nothing more.
        key->TimerPulse(kXTouchKeyRepeatTimer);     // released: nothing more

        // The Caps key held through six pulses toggles only once: Caps Lock is on both while it is
        // held and after its release.
        capsKey->MouseDown(XPoint(5, 5), kXMouseLeft);
        for (int pulse = 1; pulse <= 6; ++pulse)
            capsKey->TimerPulse(kXTouchKeyRepeatTimer);
        capsHeld = caps().GetValue();
        capsKey->MouseUp(XPoint(5, 5), kXMouseLeft);
        capsReleased = caps().GetValue();
        // Queued so that the key sends have been typed before the field is read.
        AfterLooper([&] {
            typed = fieldText(dialog);
            dialog.CompleteDialog(kXDialogCancel);
        });
    });
    RunModal(dialog);
    EXPECT_EQ("KKK", typed); // Caps was off while k was typed; it is on now
    EXPECT_EQ(1.0, capsHeld);
    EXPECT_EQ(1.0, capsReleased);
}

// OK used to write the caller's parameter before the validator had accepted the text, and
// Return did not write it at all. Now it is written once, when the text is accepted.
TEST_F(Keyboard, TheTargetParameterGetsTheTextOnlyOnceItIsAccepted)
{
    struct Case
    {
        char const* what;
        bool accept;
        void (*input)(XQDialog&);
        int32_t expected;
        char const* target;
    };
    // The target starts as "old" and the dialog's text as "new". The target becomes "new" only
    // when the validator accepts, whether through OK or Return. Cancel keeps "old", even with an
    // accepting validator.
    Case const cases[] = {
        {"OK, refused", false, [](XQDialog& d) { ClickChild(d, "OKButton"); }, kStayedOpen, "old"},
        {"OK, accepted", true, [](XQDialog& d) { ClickChild(d, "OKButton"); }, kXDialogOK, "new"},
        {"Return, refused", false, [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); },
         kStayedOpen, "old"},
        {"Return, accepted", true, [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); },
         kXDialogOK, "new"},
        {"Cancel", true, [](XQDialog& d) { ClickChild(d, "CancelButton"); }, kXDialogCancel, "old"},
    };
    for (Case const& c : cases) {
        StringParam target;
        target.SetValue("old", false);
        AcceptOnly validator(c.accept);
        XTextEntryDialog dialog("Name", kKeyboard, "new", &target, "KeyboardTest", &validator);
        Later([&] {
            c.input(dialog);
            // Rows refused by the validator stay open and are ended here, so RunModal returns.
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.expected, RunModal(dialog)) << c.what;
        EXPECT_STREQ(c.target, target.GetStr()) << c.what;
    }
}
