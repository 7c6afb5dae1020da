#include "SkinPaint.h"

#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"

namespace {

SkinPalette gPalette;

juce::Colour toColour(XRGB const& c)
{
    return juce::Colour(c.r, c.g, c.b, c.a);
}

} // namespace

bool LoadPalette(juce::File const& colours)
{
    juce::String const text = colours.loadFileAsString();
    XColorDictionary d;
    if (d.LoadFromText(text.toRawUTF8(), text.getNumBytesAsUTF8()) != kXNoErr)
        return false;
    bool complete = true;
    auto colour = [&](char const* name) {
        XRGB c;
        complete = d.GetColor(name, c) == kXNoErr && complete;
        return toColour(c);
    };
    gPalette.window = colour("windowBackground");
    gPalette.titlebar = colour("windowTitlebar");
    gPalette.text = colour("windowTitleText");
    gPalette.label = colour("label");
    gPalette.accent = colour("buttonLit");
    gPalette.accentText = colour("buttonTextLit");
    gPalette.face = colour("buttonDim");
    gPalette.faceText = colour("buttonText");
    gPalette.card = colour("listBack");
    gPalette.separator = colour("listFore");
    gPalette.close = colour("closeButtonDim");
    gPalette.closeHit = colour("closeButtonLit");
    gPalette.secondaryText = juce::Colour(99, 99, 99);
    gPalette.border = gPalette.window.darker(0.2f);
    gPalette.minimise = juce::Colour(245, 190, 79);
    return complete;
}

SkinPalette const& Palette()
{
    return gPalette;
}

juce::Font SkinFont(int size, bool bold)
{
    return XFont::GetFont("arial", size, bold, false, false)->GetJuceFont();
}

void ReleaseSkinFonts()
{
    XFont::ResetAll();
}

void DrawText(juce::Graphics& g, juce::String const& text, juce::Font const& font, juce::Colour colour,
              juce::Rectangle<float> area, juce::Justification justification)
{
    g.setFont(font);
    g.setColour(colour);
    g.drawText(text, area, justification, true);
}

void DrawCard(juce::Graphics& g, juce::Rectangle<float> area)
{
    float const radius = 8.0f;
    juce::Path shape;
    shape.addRoundedRectangle(area, radius);
    juce::DropShadow(juce::Colours::black.withAlpha(0.10f), 6, {0, 2}).drawForPath(g, shape);
    g.setColour(Palette().card);
    g.fillPath(shape);
    g.setColour(Palette().separator);
    g.drawRoundedRectangle(area.reduced(0.5f), radius, 1.0f);
}

void DrawRoundButton(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, Glyph glyph, bool hit)
{
    juce::Rectangle<float> const disc = area.reduced(1.0f);
    g.setColour(colour);
    g.fillEllipse(disc);
    g.setColour(colour.darker(0.35f));
    g.drawEllipse(disc.reduced(0.5f), 1.0f);

    juce::Rectangle<float> const mark = disc.reduced(disc.getWidth() * 0.3f);
    juce::Path path;
    if (glyph == Glyph::Cross) {
        path.startNewSubPath(mark.getTopLeft());
        path.lineTo(mark.getBottomRight());
        path.startNewSubPath(mark.getTopRight());
        path.lineTo(mark.getBottomLeft());
    } else {
        path.startNewSubPath(mark.getX(), mark.getCentreY());
        path.lineTo(mark.getRight(), mark.getCentreY());
    }
    g.setColour(hit ? juce::Colours::white : colour.darker(0.9f).withAlpha(0.75f));
    g.strokePath(path, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void DrawPushButton(juce::Graphics& g, juce::Rectangle<float> area, juce::String const& label, bool hit)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const body = area.reduced(0.5f);
    float const radius = 6.0f;
    if (hit) {
        g.setGradientFill(juce::ColourGradient(p.accent.brighter(0.12f), 0.0f, body.getY(), p.accent.darker(0.08f),
                                               0.0f, body.getBottom(), false));
    } else {
        g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, body.getY(), p.face.darker(0.03f), 0.0f,
                                               body.getBottom(), false));
    }
    g.fillRoundedRectangle(body, radius);
    g.setColour(hit ? p.accent.darker(0.3f) : p.separator.darker(0.12f));
    g.drawRoundedRectangle(body, radius, 1.0f);
    DrawText(g, label, SkinFont(12, true), hit ? p.accentText : p.faceText, area, juce::Justification::centred);
}

void DrawRadio(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const ring = area.reduced(1.0f);
    bool const on = look != ToggleLook::Off;
    juce::Colour const accent = look == ToggleLook::Pressed ? p.accent.darker(0.25f) : p.accent;
    g.setColour(on ? accent : juce::Colours::white);
    g.fillEllipse(ring);
    g.setColour(on ? accent.darker(0.2f) : p.separator.darker(0.25f));
    g.drawEllipse(ring.reduced(0.5f), 1.0f);
    if (on) {
        g.setColour(juce::Colours::white);
        g.fillEllipse(ring.withSizeKeepingCentre(ring.getWidth() * 0.38f, ring.getHeight() * 0.38f));
    }
}

void DrawCheckBox(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const box = area.reduced(1.0f);
    bool const on = look != ToggleLook::Off;
    juce::Colour const accent = look == ToggleLook::Pressed ? p.accent.darker(0.25f) : p.accent;
    g.setColour(on ? accent : juce::Colours::white);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(on ? accent.darker(0.2f) : p.separator.darker(0.25f));
    g.drawRoundedRectangle(box.reduced(0.5f), 3.0f, 1.0f);
    if (on) {
        juce::Path tick;
        tick.startNewSubPath(box.getX() + box.getWidth() * 0.24f, box.getY() + box.getHeight() * 0.52f);
        tick.lineTo(box.getX() + box.getWidth() * 0.43f, box.getY() + box.getHeight() * 0.70f);
        tick.lineTo(box.getX() + box.getWidth() * 0.77f, box.getY() + box.getHeight() * 0.30f);
        g.setColour(juce::Colours::white);
        g.strokePath(tick, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
