// The style's drawing of frames: windows that draw their own frame and title bar.

#include "gui/views/XStyle.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"
#include "gui/views/XPrimitiveViews.h"

// Fills the whole component with the window colour and draws a 1-pixel black border. Then draws a
// rounded title band inset by the frame width fw, bevel lines, a thin outline and the title in
// upper case. A null window draws nothing.
void XStyle::drawWindow(juce::Graphics& g, juce::Component* window, juce::String const& title)
{
    if (window == nullptr)
        return;
    int const w = window->getWidth();
    int const h = window->getHeight();
    auto const th = static_cast<float>(getWindowTitlebarHeight());
    auto const fw = static_cast<float>(getWindowFrameWidth());
    auto const width = static_cast<float>(w);

    g.fillAll(getWindowBackColour());
    g.setColour(juce::Colours::black);
    g.drawRect(0, 0, w, h, 1);

    juce::Path shape;
    shape.addRoundedRectangle(fw, fw, width - 2.0f * fw, th - fw, 1.0f);
    juce::Colour const tc = getWindowTitlebarColour();
    // The final true makes the gradient radial: darker at the top middle, reaching the plain
    // titlebar colour at (0, th-fw).
    g.setGradientFill(juce::ColourGradient(tc.darker(0.1f), static_cast<float>(w / 2), 0.0f, tc, 0.0f, th - fw, true));
    g.fillPath(shape);

    g.setColour(tc.brighter(0.5f));
    // Highlight near the top; the two lines after it shade the lower edge. With fw=2 and th=20
    // they fall at y=3, 16 and 20.
    g.drawLine(1.0f + fw, 1.0f + fw, width - 2.0f * fw - 2.0f, 1.0f + fw);
    g.setColour(tc.darker(0.3f));
    g.drawLine(1.0f + fw, th - 2.0f * fw, width - 2.0f * fw, th - 2.0f * fw, 1.0f);
    g.setColour(tc.darker(0.6f));
    g.drawLine(1.0f + fw, th, width - 2.0f * fw, th, 1.0f);

    g.setColour(juce::Colours::black);
    g.strokePath(shape, juce::PathStrokeType(0.5f));

    g.setColour(tc.contrasting(1.0f));
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    // At most one line; drawFittedText shrinks or shortens the title rather than wrapping it.
    g.drawFittedText(title.toUpperCase(), 0, static_cast<int>(fw), w, static_cast<int>(th) - 2,
                     juce::Justification::centred, 1);
}

// ---- Frames inside view trees --------------------------------------------------------------

namespace {

constexpr int32_t kCentredText = 164; // centred both ways

uint16_t textHeightOf(XCanvas const& canvas)
{
    XFont* font = canvas.GetFont();
    // 10 pixels when the canvas has no font.
    return static_cast<uint16_t>(font != nullptr ? font->GetTextHeight(true) : 10);
}

} // namespace

// Erases the rect unless the frame is transparent. Without a label it draws width nested outlines,
// each 1 pixel inside the last. With a label it draws the text 20 pixels in from the left and
// breaks the top line around it.
void XStyle::DrawFrame(XFrame* frame, XRect const& rect, XCanvas& canvas, unsigned int width)
{
    if (frame == nullptr)
        return;
    XRect r = rect;
    if (!frame->IsTransparent())
        canvas.EraseRect(r);
    XUString const label(frame->GetLabel().CStr());
    // With width 0 only the erase happens.
    if (label.Length() == 0) {
        for (unsigned int i = 0; i < width; ++i) {
            canvas.FrameRect(r);
            r = XRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        }
        return;
    }

    XFont* font = canvas.GetFont();
    uint16_t const h = textHeightOf(canvas);
    auto const w = static_cast<uint16_t>(font != nullptr ? font->GetTextWidth(label, true) : 1);
    XRect const text(r.left + 20, r.top, r.left + 20 + w, r.top + h);
    XRGB const colour = canvas.GetForeColor();
    canvas.SetForeColor(frame->GetTemplateTextColor());
    canvas.DrawString(text, label, kCentredText, -1);
    // The caller's foreground colour is restored.
    canvas.SetForeColor(colour);

    // The top line runs through the middle of the text: h=12 puts it 6 pixels down.
    r.top += h / 2;
    for (unsigned int i = 0; i < width; ++i) {
        // Gap of 10 pixels each side: with left 0 and a 40-pixel label at 20..60, the line runs
        // 0..10 and 70..right.
        canvas.DrawLine(r.left, r.top, text.left - 10, r.top, true, true);
        canvas.DrawLine(text.right + 10, r.top, r.right, r.top, true, true);
        // The right and bottom lines sit 1 pixel in from r.right and r.bottom.
        canvas.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom, true, true);
        canvas.DrawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, true, true);
        canvas.DrawLine(r.left, r.bottom - 1, r.left, r.top, true, true);
        r = XRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
}

// Fills a title strip of text height plus 5, starting 3 pixels down, rules a line under it,
// centres any label in it and outlines the whole rect in black.
void XStyle::DrawWindowFrame(XQView* view, XRect const& rect, XCanvas& canvas)
{
    if (view == nullptr)
        return;
    if (!view->IsTransparent())
        canvas.EraseRect(rect);
    uint16_t const h = textHeightOf(canvas);
    XRect const strip(rect.left, rect.top + 3, rect.right, rect.top + 3 + h + 5);
    canvas.FillRect(strip, ScaledColor(canvas.GetBackColor(), 85));

    XRGB const text = view->GetTemplateTextColor();
    canvas.SetForeColor(ScaledColor(text, 80));
    canvas.DrawLine(strip.left + 5, strip.bottom, strip.right - 5, strip.bottom, true, true);
    if (view->GetLabel().Length() != 0) {
        canvas.SetForeColor(text);
        canvas.DrawString(strip, XUString(view->GetLabel().CStr()), kCentredText, -1);
    }
    // The canvas foreground is left black on return; DrawFrame, by contrast, restores the caller's
    // colour.
    canvas.SetForeColor(gBlackRGB);
    canvas.FrameRect(rect);
}
