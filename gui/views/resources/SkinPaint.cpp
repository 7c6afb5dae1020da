/*
 * Keeps one file-wide palette, filled by LoadPalette from a skin's colour text file and read by
 * every drawing helper through Palette(). Until LoadPalette runs, the helpers draw with the
 * palette's default-constructed colours. Fonts come from the XFont cache, which ReleaseSkinFonts
 * empties. The helpers draw cards, round title-bar buttons, push buttons, title-bar pieces and the
 * radio and check-box toggles, all with colours taken from the palette.
 */
#include "SkinPaint.h"

#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"

namespace {

SkinPalette gPalette;

juce::Colour toColour(XRGB const& c)
{
    // Alpha is kept from the skin colour.
    return juce::Colour(c.r, c.g, c.b, c.a);
}

} // namespace

bool LoadPalette(juce::File const& colours)
{
    juce::String const text = colours.loadFileAsString();
    XColorDictionary d;
    // A file that does not parse leaves the whole palette as it was.
    if (d.LoadFromText(text.toRawUTF8(), text.getNumBytesAsUTF8()) != kXNoErr)
        return false;
    // The palette's colours that the skin's colour file names.
    struct Named
    {
        // A pointer to a member lets one loop fill each named field.
        juce::Colour SkinPalette::*member;
        char const* name;
    } const named[] = {
        {&SkinPalette::window, "windowBackground"}, {&SkinPalette::titlebar, "windowTitlebar"},
        {&SkinPalette::text, "windowTitleText"},    {&SkinPalette::label, "label"},
        {&SkinPalette::accent, "buttonLit"},        {&SkinPalette::accentText, "buttonTextLit"},
        {&SkinPalette::face, "buttonDim"},          {&SkinPalette::faceText, "buttonText"},
        {&SkinPalette::card, "listBack"},           {&SkinPalette::separator, "listFore"},
        {&SkinPalette::close, "closeButtonDim"},    {&SkinPalette::closeHit, "closeButtonLit"},
    };
    bool complete = true;
    for (Named const& n : named) {
        XRGB c;
        // GetColor runs before the && test, so every name is looked up even after a miss, and the
        // member is still assigned from c when the lookup failed.
        complete = d.GetColor(n.name, c) == kXNoErr && complete;
        gPalette.*n.member = toColour(c);
    }
    // These colours do not come from the file; border is derived from window, so it must follow
    // the loop.
    gPalette.secondaryText = juce::Colour(99, 99, 99);
    gPalette.border = gPalette.window.darker(0.2f);
    gPalette.minimise = juce::Colour(245, 190, 79);
    // False when any name was missing, though the palette has already been changed.
    return complete;
}

SkinPalette const& Palette()
{
    return gPalette;
}

juce::Font SkinFont(int size, bool bold)
{
    // Every skin font is Arial at the requested size, plain style apart from bold.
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
    // The shadow goes down before the fill, so the card covers its inner part: 10% black, radius
    // 6, shifted 2 down.
    juce::DropShadow(juce::Colours::black.withAlpha(0.10f), 6, {0, 2}).drawForPath(g, shape);
    g.setColour(Palette().card);
    g.fillPath(shape);
    g.setColour(Palette().separator);
    // Reduced by half a pixel so the 1-pixel rim falls on pixel centres inside the area.
    g.drawRoundedRectangle(area.reduced(0.5f), radius, 1.0f);
}

void DrawRoundButton(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, Glyph glyph, bool hit)
{
    juce::Rectangle<float> const disc = area.reduced(1.0f);
    g.setColour(colour);
    g.fillEllipse(disc);
    g.setColour(colour.darker(0.35f));
    g.drawEllipse(disc.reduced(0.5f), 1.0f);

    // 30% off each side leaves the middle 40%: a 20-pixel area gives an 18-pixel disc and a mark
    // about 7.2 pixels square.
    juce::Rectangle<float> const mark = disc.reduced(disc.getWidth() * 0.3f);
    juce::Path path;
    // Cross draws both diagonals; any other glyph draws a horizontal bar through the middle.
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
    // When hit, an accent gradient from top to bottom; otherwise white fading to the face colour.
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
    // The label is centred in the full area, not the inset body.
    DrawText(g, label, SkinFont(12, true), hit ? p.accentText : p.faceText, area, juce::Justification::centred);
}

void DrawTitleBarPiece(juce::Graphics& g, juce::Rectangle<float> area, TitleBarPiece piece)
{
    SkinPalette const& p = Palette();
    float const radius = 6.0f;
    bool const left = piece == TitleBarPiece::Left;
    bool const right = piece == TitleBarPiece::Right;
    // Each piece is cut from a wider band, so that only its own outer side shows an edge
    // and the pieces join without seams.
    juce::Rectangle<float> band = area;
    // Widened by two radii on each inner side. After the clip below, only the outer corners show
    // rounded: a Middle piece widens both ways and shows none.
    if (!right)
        band = band.withRight(area.getRight() + radius * 2.0f);
    if (!left)
        band = band.withLeft(area.getX() - radius * 2.0f);
    juce::Path shape;
    // Only the top corners may be rounded (left piece top-left, right piece top-right), and the
    // bottom is never rounded.
    shape.addRoundedRectangle(band.getX() + 0.5f, band.getY() + 0.5f, band.getWidth() - 1.0f, band.getHeight(), radius,
                              radius, left, right, false, false);
    // Restores the clip when the function returns, so the reduced clip does not leak to the
    // caller.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area.toNearestInt());
    g.setGradientFill(juce::ColourGradient(p.titlebar.brighter(0.4f), 0.0f, area.getY(), p.titlebar.darker(0.05f),
                                           0.0f, area.getBottom(), false));
    g.fillPath(shape);
    g.setColour(p.border);
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    g.setColour(p.separator);
    // A 1-pixel separator along the bottom joins the pieces into one line.
    g.fillRect(area.withTop(area.getBottom() - 1.0f));
}

namespace {

// A radio button or check box: white with a grey rim when off, the accent (darker while
// pressed) with a white mark when on.
void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look,
                void (*shape)(juce::Graphics&, juce::Rectangle<float>, bool outline),
                void (*mark)(juce::Graphics&, juce::Rectangle<float>))
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const box = area.reduced(1.0f);
    // On and Pressed both count as on; only Pressed darkens the accent.
    bool const on = look != ToggleLook::Off;
    juce::Colour const accent = look == ToggleLook::Pressed ? p.accent.darker(0.25f) : p.accent;
    g.setColour(on ? accent : juce::Colours::white);
    shape(g, box, false);
    g.setColour(on ? accent.darker(0.2f) : p.separator.darker(0.25f));
    // Outline drawn after the fill, inset half a pixel.
    shape(g, box.reduced(0.5f), true);
    if (on) {
        g.setColour(juce::Colours::white);
        mark(g, box);
    }
}

} // namespace

void DrawRadio(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look)
{
    drawToggle(
        g, area, look,
        [](juce::Graphics& gc, juce::Rectangle<float> r, bool outline) {
            if (outline)
                gc.drawEllipse(r, 1.0f);
            else
                gc.fillEllipse(r);
        },
        [](juce::Graphics& gc, juce::Rectangle<float> r) {
            // Dot is 38% of the box, centred.
            gc.fillEllipse(r.withSizeKeepingCentre(r.getWidth() * 0.38f, r.getHeight() * 0.38f));
        });
}

void DrawCheckBox(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look)
{
    drawToggle(
        g, area, look,
        [](juce::Graphics& gc, juce::Rectangle<float> r, bool outline) {
            if (outline)
                gc.drawRoundedRectangle(r, 3.0f, 1.0f);
            else
                gc.fillRoundedRectangle(r, 3.0f);
        },
        [](juce::Graphics& gc, juce::Rectangle<float> r) {
            juce::Path tick;
            // Tick points are fractions of the box: start at 24%,52%, bend at 43%,70%, end at
            // 77%,30%.
            tick.startNewSubPath(r.getX() + r.getWidth() * 0.24f, r.getY() + r.getHeight() * 0.52f);
            tick.lineTo(r.getX() + r.getWidth() * 0.43f, r.getY() + r.getHeight() * 0.70f);
            tick.lineTo(r.getX() + r.getWidth() * 0.77f, r.getY() + r.getHeight() * 0.30f);
            gc.strokePath(tick, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        });
}
