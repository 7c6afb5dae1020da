#include "SkinPaintSliders.h"

#include "SkinPaint.h"

#include <cmath>

namespace {

constexpr char kWidgets[] = "Skins/Skin1/Images/widgets/";

// A vertical groove with tick marks either side, on nothing: the window shows around it.
void paintSliderTrack(juce::Graphics& g, juce::Rectangle<float> area)
{
    SkinPalette const& p = Palette();
    float const cx = area.getCentreX();
    juce::Rectangle<float> const groove(cx - 3.0f, area.getY() + 6.0f, 6.0f, area.getHeight() - 12.0f);
    g.setColour(p.separator.darker(0.35f));
    for (int i = 0; i <= 10; ++i) {
        float const y = groove.getY() + 1.0f + (groove.getHeight() - 2.0f) * static_cast<float>(i) / 10.0f;
        float const length = i % 5 == 0 ? 6.0f : 3.0f;
        g.fillRect(juce::Rectangle<float>(area.getX() + 1.0f, std::round(y), length, 1.0f));
        g.fillRect(juce::Rectangle<float>(area.getRight() - 1.0f - length, std::round(y), length, 1.0f));
    }
    g.setGradientFill(juce::ColourGradient(p.separator.darker(0.5f), groove.getX(), 0.0f, p.separator,
                                           groove.getRight(), 0.0f, false));
    g.fillRoundedRectangle(groove, 3.0f);
    g.setColour(p.separator.darker(0.6f));
    g.drawRoundedRectangle(groove.reduced(0.5f), 2.5f, 1.0f);
}

// A fader cap: a white-to-face body with a line across its middle in the text colour, or
// in white on the accent face while dragged.
void paintSliderKnob(juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const body = area.reduced(1.0f);
    if (lit)
        g.setGradientFill(juce::ColourGradient(p.accent.brighter(0.15f), 0.0f, body.getY(), p.accent.darker(0.1f),
                                               0.0f, body.getBottom(), false));
    else
        g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, body.getY(), p.face.darker(0.08f), 0.0f,
                                               body.getBottom(), false));
    g.fillRoundedRectangle(body, 3.0f);
    g.setColour(lit ? p.accent.darker(0.35f) : p.separator.darker(0.3f));
    g.drawRoundedRectangle(body.reduced(0.5f), 2.5f, 1.0f);
    g.setColour(lit ? juce::Colours::white : p.text);
    g.fillRect(juce::Rectangle<float>(body.getX() + 3.0f, std::round(body.getCentreY()) - 1.0f,
                                      body.getWidth() - 6.0f, 2.0f));
}

// A meter face of segments 3 pixels high with 1-pixel gaps: the lit face runs from green
// at the bottom through amber to red at the top; the unlit face shows the same segments
// dimmed.
void paintMeter(juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    SkinPalette const& p = Palette();
    g.setColour(p.text.darker(0.2f));
    g.fillRoundedRectangle(area, 2.0f);
    juce::Colour const low(52, 199, 89);
    juce::Colour const mid(255, 196, 0);
    juce::Colour const high(255, 69, 58);
    juce::Rectangle<float> const inner = area.reduced(2.0f);
    for (float y = inner.getBottom() - 3.0f; y >= inner.getY(); y -= 4.0f) {
        float const level = (inner.getBottom() - y) / inner.getHeight();
        juce::Colour c = level < 0.7f ? low : (level < 0.9f ? mid : high);
        if (!lit)
            c = c.withMultipliedBrightness(0.28f).withMultipliedSaturation(0.5f);
        g.setColour(c);
        g.fillRect(juce::Rectangle<float>(inner.getX(), y, inner.getWidth(), 3.0f));
    }
}

// One frame of the pot strip: a raised white knob on a soft ring, a scale of dots, and
// its pointer at the angle the style's drawn pot uses (clockwise from down-left).
void paintKnob(juce::Graphics& g, juce::Rectangle<float> area, int frame)
{
    SkinPalette const& p = Palette();
    juce::Point<float> const c = area.getCentre();
    float const outer = area.getWidth() * 0.5f - 1.0f;
    float const turn = static_cast<float>(frame) / static_cast<float>(kSkinKnobFrames - 1);
    auto const at = [c](float degrees, float radius) {
        float const t = degrees / 180.0f * juce::MathConstants<float>::pi;
        return juce::Point<float>(c.x - radius * std::sin(t), c.y + radius * std::cos(t));
    };
    // The scale, lit up to the value.
    for (int i = 0; i <= 10; ++i) {
        float const degrees = 22.0f + 316.0f * static_cast<float>(i) / 10.0f;
        g.setColour(static_cast<float>(i) / 10.0f <= turn + 0.001f ? p.accent : p.separator);
        juce::Point<float> const d = at(degrees, outer - 1.0f);
        g.fillEllipse(d.x - 1.2f, d.y - 1.2f, 2.4f, 2.4f);
    }
    float const body = outer - 5.0f;
    g.setColour(p.separator.darker(0.4f).withAlpha(0.6f));
    g.fillEllipse(c.x - body - 0.5f, c.y - body + 0.5f, 2.0f * body + 1.0f, 2.0f * body + 1.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, c.x, c.y - body, p.face.darker(0.1f), c.x,
                                           c.y + body, false));
    g.fillEllipse(c.x - body, c.y - body, 2.0f * body, 2.0f * body);
    g.setColour(p.separator.darker(0.3f));
    g.drawEllipse(c.x - body + 0.5f, c.y - body + 0.5f, 2.0f * body - 1.0f, 2.0f * body - 1.0f, 1.0f);
    float const degrees = 22.0f + 316.0f * turn;
    g.setColour(p.accent);
    g.drawLine(juce::Line<float>(at(degrees, body * 0.25f), at(degrees, body - 2.0f)), 2.4f);
}

} // namespace

std::vector<SkinPicture> SliderSkinPictures()
{
    juce::String const widgets(kWidgets);
    std::vector<SkinPicture> pictures = {
        {widgets + "sliderTrack.png", 24, 140, paintSliderTrack},
        {widgets + "sliderKnob.png", 24, 16, [](juce::Graphics& g, juce::Rectangle<float> r) { paintSliderKnob(g, r, false); }},
        {widgets + "sliderKnobLit.png", 24, 16, [](juce::Graphics& g, juce::Rectangle<float> r) { paintSliderKnob(g, r, true); }},
        {widgets + "meterOff.png", 14, 122, [](juce::Graphics& g, juce::Rectangle<float> r) { paintMeter(g, r, false); }},
        {widgets + "meterOn.png", 14, 122, [](juce::Graphics& g, juce::Rectangle<float> r) { paintMeter(g, r, true); }},
    };
    for (int frame = 0; frame < kSkinKnobFrames; ++frame)
        pictures.push_back({widgets + "knob" + juce::String(frame) + ".png", 36, 36,
                            [frame](juce::Graphics& g, juce::Rectangle<float> r) { paintKnob(g, r, frame); }});
    return pictures;
}
