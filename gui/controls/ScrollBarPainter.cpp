/*
 * Skin-look scroll bars, drawn as JUCE paths filled on the canvas. The colours are looked up from
 * the skin on each paint. The drawing order is: the track with its hairline, both arrow buttons,
 * then the knob as a pill with a stroked edge. Each part is skipped when its rectangle is empty.
 * The knob comes last, so it lies on top of the track.
 */
#include "gui/controls/ScrollBarPainter.h"

#include <juce_graphics/juce_graphics.h>

#include "gui/controls/XControl.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XResourceMgr.h"

namespace {

// The skin's palette, as its pictures were painted with.
struct ScrollColours
{
    juce::Colour track;
    juce::Colour hairline;
    juce::Colour knob;
    juce::Colour knobEdge;
    juce::Colour arrow;
    juce::Colour accent;
    juce::Colour accentArrow;
};

juce::Colour skin(char const* name, XRGB const& fallback)
{
    // The fallback is the starting value handed to FindSkinColor.
    XRGB colour = fallback;
    FindSkinColor(name, colour);
    return toJUCEColour(colour);
}

ScrollColours coloursOfTheSkin()
{
    juce::Colour const window = skin("windowBackground", XRGB(236, 239, 243, 255));
    juce::Colour const separator = skin("listFore", XRGB(206, 212, 220, 255));
    // The knob and its edge come from the same separator colour, darkened by 0.18 and 0.40, so the
    // edge is always darker than the body. The track is the window background darkened by 0.04.
    return ScrollColours{window.darker(0.04f),
                         separator.withAlpha(0.55f),
                         separator.darker(0.18f),
                         separator.darker(0.40f),
                         skin("label", XRGB(43, 48, 56, 255)),
                         skin("buttonLit", XRGB(47, 111, 219, 255)),
                         skin("buttonTextLit", XRGB(255, 255, 255, 255))};
}

juce::Rectangle<float> area(XRect const& r)
{
    // Width and height are taken as right minus left and bottom minus top, so callers test isEmpty
    // first.
    return juce::Rectangle<float>(static_cast<float>(r.left), static_cast<float>(r.top),
                                  static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
}

bool isEmpty(XRect const& r)
{
    // Zero or inverted sides count as empty, which is how a bar without buttons skips them.
    return r.right <= r.left || r.bottom <= r.top;
}

void fill(XCanvas& canvas, juce::Path const& path, juce::Colour colour)
{
    juce::FillType const type(colour);
    canvas.fillPath(path, &type, {});
}

void fillRect(XCanvas& canvas, juce::Rectangle<float> r, juce::Colour colour)
{
    juce::Path path;
    path.addRectangle(r);
    fill(canvas, path, colour);
}

enum class Towards { Up, Down, Left, Right };

void paintArrow(XCanvas& canvas, XRect const& button, Towards towards, bool held, ScrollColours const& c)
{
    if (isEmpty(button))
        return;
    juce::Rectangle<float> const r = area(button);
    // The button is backed in the track colour so that it merges with the track. A held button
    // adds an accent pad, inset 1.5 with corners of 3.
    fillRect(canvas, r, c.track);
    if (held) {
        juce::Path pad;
        pad.addRoundedRectangle(r.reduced(1.5f), 3.0f);
        fill(canvas, pad, c.accent);
    }
    // For a 16 x 16 button, m is 5.76 square and w and h are about 1.15.
    juce::Rectangle<float> const m = r.withSizeKeepingCentre(r.getWidth() * 0.36f, r.getHeight() * 0.36f);
    float const w = m.getWidth() * 0.2f;
    float const h = m.getHeight() * 0.2f;
    juce::Path chevron;
    switch (towards) {
    case Towards::Up:
        // Up and Down pull the ends in vertically by h, and Left and Right pull them in
        // horizontally by w. The tip lies on m's centre line.
        chevron.startNewSubPath(m.getX(), m.getBottom() - h);
        chevron.lineTo(m.getCentreX(), m.getY() + h);
        chevron.lineTo(m.getRight(), m.getBottom() - h);
        break;
    case Towards::Down:
        chevron.startNewSubPath(m.getX(), m.getY() + h);
        chevron.lineTo(m.getCentreX(), m.getBottom() - h);
        chevron.lineTo(m.getRight(), m.getY() + h);
        break;
    case Towards::Left:
        chevron.startNewSubPath(m.getRight() - w, m.getY());
        chevron.lineTo(m.getX() + w, m.getCentreY());
        chevron.lineTo(m.getRight() - w, m.getBottom());
        break;
    case Towards::Right:
        chevron.startNewSubPath(m.getX() + w, m.getY());
        chevron.lineTo(m.getRight() - w, m.getCentreY());
        chevron.lineTo(m.getX() + w, m.getBottom());
        break;
    }
    juce::Path stroke;
    // The open chevron is turned into a 1.6-wide outline with rounded ends, then filled, because
    // fill is the only drawing route used here.
    juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath(stroke,
                                                                                                            chevron);
    fill(canvas, stroke, held ? c.accentArrow : c.arrow);
}

} // namespace

bool SkinHasScrollBarPictures()
{
    return XResourceMgr::Instance()->GetImage(XString("winframe\\scrollthumb.bmp"), false) != nullptr;
}

void PaintSkinScrollBar(XCanvas& canvas, XScrollBarParts const& parts)
{
    ScrollColours const c = coloursOfTheSkin();
    bool const vertical = parts.vertical;
    if (!isEmpty(parts.track)) {
        juce::Rectangle<float> const track = area(parts.track);
        fillRect(canvas, track, c.track);
        // The hairline runs one pixel wide down the track's left edge on a vertical bar, and along
        // its top edge on a horizontal one.
        fillRect(canvas, vertical ? track.withWidth(1.0f) : track.withHeight(1.0f), c.hairline);
    }
    paintArrow(canvas, parts.decrement, vertical ? Towards::Up : Towards::Left, parts.decrementHeld, c);
    paintArrow(canvas, parts.increment, vertical ? Towards::Down : Towards::Right, parts.incrementHeld, c);
    if (isEmpty(parts.knob))
        return;
    // A pill across the middle of the bar, inset from its long sides.
    juce::Rectangle<float> const knob = area(parts.knob);
    juce::Rectangle<float> const pill = vertical ? knob.reduced(3.5f, 1.0f) : knob.reduced(1.0f, 3.5f);
    // For a vertical knob 14 x 40, the pill is 7 x 38 with radius 3.5, giving fully round ends.
    float const radius = (vertical ? pill.getWidth() : pill.getHeight()) / 2.0f;
    juce::Path body;
    body.addRoundedRectangle(pill, radius);
    fill(canvas, body, c.knob);
    juce::Path edge;
    juce::Path outline;
    // The outline is inset by half a pixel so the one-pixel stroke stays inside the pill.
    outline.addRoundedRectangle(pill.reduced(0.5f), radius);
    juce::PathStrokeType(1.0f).createStrokedPath(edge, outline);
    fill(canvas, edge, c.knobEdge);
}
