#pragma once
// The one light look of the class library's windows: the colours and the font the
// window presenter paints with, the toolkit look that the toolkit's own pieces (menus,
// drop-down lists, the file chooser) take on, and how a text is broken into lines.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace afx_theme {

const juce::Colour kFace(0xfff0f0f0);        // dialog and window background
const juce::Colour kWindow(0xffffffff);      // lists, edit boxes, menus
const juce::Colour kText(0xff000000);
const juce::Colour kGreyText(0xff6d6d6d);    // disabled
const juce::Colour kBorder(0xff828790);
const juce::Colour kLightBorder(0xffadadad);
const juce::Colour kButton(0xffe1e1e1);
const juce::Colour kAccent(0xff0078d7);      // selection, default button, focus
const juce::Colour kHighlightText(0xffffffff);
const juce::Colour kHover(0xffcce8ff);

// The font of every text of the windows.
juce::Font Font();
// Height of one line of text.
int LineHeight();

// The lines of `text` as they are drawn `width` pixels wide: its own line breaks kept,
// and a line broken at spaces only where it is wider than `width` (a single word that
// is wider still stands alone).
std::vector<std::string> TextLines(const std::string& text, int width);
// The width of the widest of `text`'s own lines.
int TextWidth(const std::string& text);

// The toolkit look in the same colours, for the toolkit's own windows.
class LookAndFeel : public juce::LookAndFeel_V4 {
public:
    LookAndFeel();
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
};

}  // namespace afx_theme
