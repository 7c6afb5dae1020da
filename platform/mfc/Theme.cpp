/*
 * Supplies the look of the library's windows: one font of height 13, the line height and the line
 * breaking measured with it, and a toolkit LookAndFeel coloured from the theme's constants.
 * TextLines splits the text at its own newlines and wraps each piece greedily at spaces. TextWidth
 * reuses TextLines with a width no line reaches, so it measures the widest unwrapped line. The
 * LookAndFeel sets the colours of the toolkit's own widgets, and its overrides give menus the same
 * font and flat backgrounds.
 */
#include "Theme.h"

#include "ControlPaint.h"

namespace afx_theme {

juce::Font Font()
{
    return juce::Font(13.0f);
}

int LineHeight()
{
    // Two pixels are added to the font's height rounded up, so a height of 13 gives a line of 15.
    return static_cast<int>(std::ceil(Font().getHeight())) + 2;
}

std::vector<std::string> TextLines(const std::string& text, int width)
{
    const juce::Font font = Font();
    auto widthOf = [&font](const std::string& s) {
        return font.getStringWidthFloat(AfxToolkitText(s));
    };
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The carriage return of a CRLF break is dropped so that it is neither measured nor drawn.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Break only a line that does not fit, at the last space that lets the rest fit.
        while (widthOf(line) > static_cast<float>(width)) {
            // `cut` ends as the last space whose prefix still fits. The scan stops at the first
            // prefix that is too wide, since later prefixes only grow longer.
            size_t cut = std::string::npos;
            for (size_t space = line.find(' '); space != std::string::npos; space = line.find(' ', space + 1)) {
                if (widthOf(line.substr(0, space)) > static_cast<float>(width))
                    break;
                cut = space;
            }
            // With no fitting space, or only one at the very start, the rest stays as one line
            // wider than `width`, and the loop ends.
            if (cut == std::string::npos || cut == 0)
                break;
            lines.push_back(line.substr(0, cut));
            // The spaces after the cut are dropped so that the next line starts at a word. If only
            // spaces follow the cut, the rest becomes empty.
            line.erase(0, line.find_first_not_of(' ', cut));
        }
        // What remains is pushed even when empty, so an empty text gives one empty line.
        lines.push_back(line);
        if (end == std::string::npos)
            return lines;
        // A text that ends in a newline gets a final empty line on the next pass.
        start = end + 1;
    }
}

int TextWidth(const std::string& text)
{
    const juce::Font font = Font();
    float widest = 0.0f;
    // 1 << 20 is 1048576 pixels, wide enough that no line is wrapped.
    for (const std::string& line : TextLines(text, 1 << 20))
        widest = std::max(widest, font.getStringWidthFloat(AfxToolkitText(line)));
    return static_cast<int>(std::ceil(widest));
}

LookAndFeel::LookAndFeel()
    : juce::LookAndFeel_V4(juce::LookAndFeel_V4::ColourScheme(
          kFace, kFace, kWindow, kLightBorder, kText, kButton, kText, kAccent, kText))
{
    using juce::PopupMenu;
    // Colours set per widget here override whatever the scheme passed to the base class gave those
    // ids.
    setColour(PopupMenu::backgroundColourId, kWindow);
    setColour(PopupMenu::textColourId, kText);
    setColour(PopupMenu::headerTextColourId, kText);
    setColour(PopupMenu::highlightedBackgroundColourId, kHover);
    setColour(PopupMenu::highlightedTextColourId, kText);
    setColour(juce::ResizableWindow::backgroundColourId, kFace);
    setColour(juce::DocumentWindow::textColourId, kText);
    setColour(juce::TextEditor::backgroundColourId, kWindow);
    setColour(juce::TextEditor::textColourId, kText);
    setColour(juce::TextEditor::outlineColourId, kBorder);
    setColour(juce::TextEditor::focusedOutlineColourId, kAccent);
    setColour(juce::TextEditor::highlightColourId, kAccent.withAlpha(0.3f));
    setColour(juce::TextButton::buttonColourId, kButton);
    setColour(juce::TextButton::textColourOffId, kText);
    setColour(juce::TextButton::textColourOnId, kText);
    setColour(juce::ComboBox::backgroundColourId, kWindow);
    setColour(juce::ComboBox::textColourId, kText);
    setColour(juce::ComboBox::outlineColourId, kBorder);
    setColour(juce::ComboBox::arrowColourId, kText);
    setColour(juce::ListBox::backgroundColourId, kWindow);
    setColour(juce::ListBox::textColourId, kText);
    setColour(juce::ListBox::outlineColourId, kBorder);
    setColour(juce::Label::textColourId, kText);
    setColour(juce::ScrollBar::thumbColourId, kLightBorder);
    setColour(juce::DirectoryContentsDisplayComponent::highlightColourId, kAccent);
    setColour(juce::DirectoryContentsDisplayComponent::textColourId, kText);
    setColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId, kHighlightText);
    setColour(juce::FileChooserDialogBox::titleTextColourId, kText);
    setColour(juce::AlertWindow::backgroundColourId, kFace);
    setColour(juce::AlertWindow::textColourId, kText);
    setColour(juce::AlertWindow::outlineColourId, kBorder);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return Font();
}

juce::Font LookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return Font();
}

void LookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                        juce::MenuBarComponent&)
{
    g.fillAll(kWindow);
    // A one-pixel line, slightly darker than the face colour, marks the bottom edge of the menu
    // bar.
    g.setColour(kFace.darker(0.05f));
    g.fillRect(0, height - 1, width, 1);
}

void LookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(kWindow);
    g.setColour(kBorder);
    // The pop-up gets a one-pixel outline in the border colour around its white fill.
    g.drawRect(0, 0, width, height);
}

}  // namespace afx_theme
