// A key in the card panel's one-line edit box when it holds one long line (a pasted line
// that filled a name field), with the paint the key causes, at lines of 1,000, 10,000 and
// 30,000 bytes (base64, as a key or a picture copied by mistake), the caret near the line's
// end: the caret keys (Left and Right in turn) and typing (Backspace and a letter in turn).
// The key goes through the window layer's queue to the box, and the box's part of its
// dialog is painted as the presenter paints it. Beside each, JUCE's own text editor, as
// wide and in the same font, takes the same key on the same text and is painted whole.

#include <benchmark/benchmark.h>

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/Theme.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/WinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <random>
#include <string>

namespace
{
// The firmware file dialog and its name field, in pixels.
constexpr int kDialogWidth = 480, kDialogHeight = 324;
constexpr int kFieldX = 96, kFieldY = 254, kFieldWidth = 270, kFieldHeight = 24;

char const* const kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The toolkit, the window layer's controls, and the font with the glyphs of the lines
// loaded (once a process, as in a panel that has shown text), set up once for the program
// and left for the process's end.
void startToolkit()
{
    static bool const started = [] {
        new juce::ScopedJuceInitialiser_GUI;
        afx_theme::Font().getStringWidthFloat(kBase64);
        AfxInitCommonControls();
        WNDCLASSA dialog{};
        dialog.lpfnWndProc = &DefWindowProcA;
        dialog.lpszClassName = "EditBoxBench";
        RegisterClassA(&dialog);
        return true;
    }();
    (void)started;
}

std::string line(int64_t bytes)
{
    std::mt19937 random(52);
    std::string text;
    while (static_cast<int64_t>(text.size()) < bytes)
        text += kBase64[random() % 64];
    return text;
}

void LengthsOfTheLine(benchmark::internal::Benchmark* b)
{
    b->ArgName("bytes")->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
}

// A dialog of the firmware file dialog's size holding the name field, which has the keys
// and holds the line, the caret at its end.
struct EditBoxFixture
{
    explicit EditBoxFixture(std::string const& text)
    {
        startToolkit();
        dialog = CreateWindowExA(0, "EditBoxBench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, kDialogWidth, kDialogHeight,
                                 nullptr, nullptr, nullptr, nullptr);
        DWORD const style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        edit = CreateWindowExA(0, WC_EDITA, "", style, kFieldX, kFieldY, kFieldWidth, kFieldHeight, dialog, nullptr,
                               nullptr, nullptr);
        SetFocus(edit);
        AfxUserSetText(edit, text);
        winuser::PumpMessages();
    }
    ~EditBoxFixture()
    {
        DestroyWindow(dialog);
        winuser::PumpMessages();
    }
    // A key typed at the dialog, taken by the box, and the box's part of the dialog
    // painted, as the presenter paints what the key changed.
    void key(UINT virtualKey, UINT character = 0)
    {
        winuser::PostTypedKey(dialog, virtualKey, 0, character);
        winuser::PumpMessages();
        juce::Graphics g(image);
        g.reduceClipRegion(AfxAreaInTopLevel(edit).expanded(3));
        g.fillAll(afx_theme::kFace);
        AfxPaintWindow(g, dialog, image.getBounds());
    }

    HWND dialog = nullptr;
    HWND edit = nullptr;
    juce::Image image{juce::Image::RGB, kDialogWidth, kDialogHeight, true};
};

// JUCE's text editor as wide as the field, one line, in the panel's font, holding the
// line with the caret at its end.
struct TextEditorFixture
{
    explicit TextEditorFixture(std::string const& text)
    {
        startToolkit();
        editor.setMultiLine(false);
        editor.setFont(afx_theme::Font());
        editor.setBounds(0, 0, kFieldWidth, kFieldHeight);
        editor.setText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())), false);
        editor.moveCaretToEnd();
    }
    void key(juce::KeyPress const& press)
    {
        editor.keyPressed(press);
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
    }

    juce::TextEditor editor;
    juce::Image image{juce::Image::RGB, kFieldWidth, kFieldHeight, true};
};

// Each run ends by checking that its keys took effect: the caret or the text where the
// keys left it.
void BM_EditBoxCaretKey(benchmark::State& state)
{
    EditBoxFixture f(line(state.range(0)));
    bool left = true;
    for (auto _ : state) {
        f.key(left ? VK_LEFT : VK_RIGHT);
        left = !left;
    }
    if (AfxEditOf(f.edit)->caret != state.range(0) - (left ? 0 : 1))
        state.SkipWithError("the caret is not where the keys left it");
}
BENCHMARK(BM_EditBoxCaretKey)->Apply(LengthsOfTheLine);

void BM_ToolkitTextEditorCaretKey(benchmark::State& state)
{
    TextEditorFixture f(line(state.range(0)));
    bool left = true;
    for (auto _ : state) {
        f.key(juce::KeyPress(left ? juce::KeyPress::leftKey : juce::KeyPress::rightKey));
        left = !left;
    }
    if (f.editor.getCaretPosition() != state.range(0) - (left ? 0 : 1))
        state.SkipWithError("the caret is not where the keys left it");
}
BENCHMARK(BM_ToolkitTextEditorCaretKey)->Apply(LengthsOfTheLine);

void BM_EditBoxTypedKey(benchmark::State& state)
{
    EditBoxFixture f(line(state.range(0)));
    bool back = true;  // first: the field may be full
    for (auto _ : state) {
        if (back)
            f.key(VK_BACK);
        else
            f.key('Q', 'q');
        back = !back;
    }
    const std::string text = AfxWindowText(f.edit);
    if (text.size() != static_cast<size_t>(state.range(0) - (back ? 0 : 1)) || (back && text.back() != 'q'))
        state.SkipWithError("the text is not what the keys left");
}
BENCHMARK(BM_EditBoxTypedKey)->Apply(LengthsOfTheLine);

void BM_ToolkitTextEditorTypedKey(benchmark::State& state)
{
    TextEditorFixture f(line(state.range(0)));
    bool back = true;
    for (auto _ : state) {
        f.key(back ? juce::KeyPress(juce::KeyPress::backspaceKey) : juce::KeyPress('q', 0, 'q'));
        back = !back;
    }
    const juce::String text = f.editor.getText();
    if (text.length() != state.range(0) - (back ? 0 : 1) || (back && text.getLastCharacter() != 'q'))
        state.SkipWithError("the text is not what the keys left");
}
BENCHMARK(BM_ToolkitTextEditorTypedKey)->Apply(LengthsOfTheLine);

} // namespace
