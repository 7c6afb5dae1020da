// The style's drawing of frames: windows that draw their own frame and title bar.

#include "gui/views/XStyle.h"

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
    g.setGradientFill(juce::ColourGradient(tc.darker(0.1f), static_cast<float>(w / 2), 0.0f, tc, 0.0f, th - fw, true));
    g.fillPath(shape);

    g.setColour(tc.brighter(0.5f));
    g.drawLine(1.0f + fw, 1.0f + fw, width - 2.0f * fw - 2.0f, 1.0f + fw);
    g.setColour(tc.darker(0.3f));
    g.drawLine(1.0f + fw, th - 2.0f * fw, width - 2.0f * fw, th - 2.0f * fw, 1.0f);
    g.setColour(tc.darker(0.6f));
    g.drawLine(1.0f + fw, th, width - 2.0f * fw, th, 1.0f);

    g.setColour(juce::Colours::black);
    g.strokePath(shape, juce::PathStrokeType(0.5f));

    g.setColour(tc.contrasting(1.0f));
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    g.drawFittedText(title.toUpperCase(), 0, static_cast<int>(fw), w, static_cast<int>(th) - 2,
                     juce::Justification::centred, 1);
}
