/*
 * Draws the framework's canvas calls through the toolkit's Graphics context, either one handed in
 * for a paint or one the canvas owns over its own ARGB image. Every drawing method first checks
 * for a context, so a canvas without one, such as a zero-size off-screen canvas, silently draws
 * nothing. Framework rectangles are turned into toolkit ones by Area, which adds the canvas
 * origin, while source rectangles of blits stay in the source image's own coordinates. Shape
 * methods take the fore colour at each call, and blits set the context's opacity from an alpha and
 * put it back to opaque afterwards.
 */
#include "gui/views/JUCECanvas.h"

#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle whose left lies past its right, or top below its bottom; the blits refuse such a
// destination.
bool inverted(XRect const& r)
{
    return r.left > r.right || r.top > r.bottom;
}

// Absolute, so an inverted rectangle still gives a positive size measured from its left and top.
int32_t widthOf(XRect const& r)
{
    return std::abs(r.right - r.left);
}

int32_t heightOf(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

// Framework texts as the toolkit draws them: the multi-line form breaks at "\n" only and
// keeps the space that followed a break.
juce::String multiLineText(XUString const& text)
{
    XString out("\r\n");
    int const length = text.Length();
    char const* s = text.CStr();
    for (int i = 0; i < length; ++i) {
        // A "\r" directly before "\n" is dropped, so CR-LF breaks become a single "\n".
        if (s[i] == '\r' && i + 1 < length && s[i + 1] == '\n')
            continue;
        out += s[i];
        if (s[i] == '\n' && i + 1 < length && s[i + 1] == ' ')
            ++i;
    }
    return ToJuceString(out.CStr());
}

} // namespace

// ---- Construction -----------------------------------------------------------------------

JUCECanvas::JUCECanvas(int32_t width, int32_t height, bool) : XCanvas(width, height)
{
    // Sets up m_Image and m_OwnContext; the XCanvas base already holds the bounds.
    MakeImage(width, height);
}

JUCECanvas::JUCECanvas(juce::Graphics& g) : m_Context(&g)
{
    // Only the clip's size is used: the canvas bounds start at 0,0 whatever the clip's offset.
    juce::Rectangle<int> const clip = g.getClipBounds();
    SetBounds(XRect(0, 0, clip.getWidth(), clip.getHeight()));
}

JUCECanvas::~JUCECanvas()
{
    // The owned context draws into m_Image; releasing it here ends that drawing before the image
    // goes.
    m_OwnContext.reset();
}

void JUCECanvas::MakeImage(int32_t width, int32_t height)
{
    // The old context must go before the image it draws into is replaced; clearing m_Context makes
    // a canvas that gets no new image draw nothing.
    m_OwnContext.reset();
    m_Context = nullptr;
    m_Image = juce::Image();
    // The toolkit refuses pictures without pixels: such a canvas draws nothing.
    if (width <= 0 || height <= 0)
        return;
    // The last argument clears the new pixels, so a fresh canvas starts fully transparent.
    m_Image = juce::Image(juce::Image::ARGB, width, height, true);
    m_OwnContext = std::make_unique<juce::Graphics>(m_Image);
    m_Context = m_OwnContext.get();
}

void JUCECanvas::Resize(int32_t width, int32_t height)
{
    // The same size keeps the image and its pixels; any other size makes a new, transparent image
    // and loses the old contents.
    if (m_Image.isValid() && m_Image.getWidth() == width && m_Image.getHeight() == height)
        return;
    MakeImage(width, height);
    SetBounds(XRect(0, 0, width, height));
}

juce::Rectangle<int> JUCECanvas::Area(XRect const& r) const
{
    // With origin (10,5), the rectangle (2,3,12,8) becomes x 12, y 8, width 10, height 5.
    return {r.left + m_Origin.x, r.top + m_Origin.y, widthOf(r), heightOf(r)};
}

// ---- Rectangles, circles, lines ---------------------------------------------------------

void JUCECanvas::FrameRect(XRect const& r)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->drawRect(Area(r), 1);
}

void JUCECanvas::FillRect(XRect const& r, XRGB colour)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(colour));
    m_Context->fillRect(Area(r));
}

void JUCECanvas::FillRect(XRect const& r)
{
    FillRect(r, m_ForeColor);
}

void JUCECanvas::FrameRoundedRect(XRect const& r)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    // Corner radius 3, outline 1 pixel thick.
    m_Context->drawRoundedRectangle(Area(r).toFloat(), 3.0f, 1.0f);
}

void JUCECanvas::FillRoundedRect(XRect const& r)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->fillRoundedRectangle(Area(r).toFloat(), 1.0f);
}

void JUCECanvas::EraseRect(XRect const& r)
{
    FillRect(r, m_BackColor);
}

void JUCECanvas::DrawCircle(int32_t x, int32_t y, int32_t radius, bool)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    // Bounding box of the circle: centre (10,10) with radius 4 gives a box at (6,6), 8 wide and 8
    // high, before the origin is added.
    m_Context->drawEllipse(static_cast<float>(x - radius + m_Origin.x), static_cast<float>(y - radius + m_Origin.y),
                           static_cast<float>(2 * radius), static_cast<float>(2 * radius), 1.0f);
}

void JUCECanvas::FillCircle(int32_t x, int32_t y, int32_t radius, bool)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->fillEllipse(static_cast<float>(x - radius + m_Origin.x), static_cast<float>(y - radius + m_Origin.y),
                           static_cast<float>(2 * radius), static_cast<float>(2 * radius));
}

void JUCECanvas::DrawFillTriangle(XPoint centre, int32_t size, TriangleDirection direction)
{
    if (!m_Context)
        return;
    // Each corner lies d from the centre on each axis, so size 9 gives d = 4 and a triangle 8
    // pixels across. Up has its apex at y - d because y grows downward; any direction not listed
    // points left.
    int32_t const h = size / 2;
    float const x = static_cast<float>(centre.x + m_Origin.x);
    float const y = static_cast<float>(centre.y + m_Origin.y);
    float const d = static_cast<float>(h);
    juce::Point<float> a, b, c;
    switch (direction) {
    case kTriangleUp: a = {x - d, y + d}; b = {x, y - d}; c = {x + d, y + d}; break;
    case kTriangleDown: a = {x - d, y - d}; b = {x, y + d}; c = {x + d, y - d}; break;
    case kTriangleRight: a = {x - d, y - d}; b = {x + d, y}; c = {x - d, y + d}; break;
    default: a = {x + d, y - d}; b = {x - d, y}; c = {x + d, y + d}; break;
    }
    // The member path is emptied and refilled, so no new path is built for each call.
    m_TrianglePath.clear();
    m_TrianglePath.addTriangle(a, b, c);
    m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->fillPath(m_TrianglePath);
}

void JUCECanvas::LineTo(int32_t x, int32_t y, bool)
{
    // Draws from the pen position, then moves the pen to the end point, so LineTo calls chain into
    // a polyline.
    DrawLine(m_PenPos.x, m_PenPos.y, x, y, false, false);
    m_PenPos = XPoint(x, y);
}

void JUCECanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool, bool)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    int const ox = m_Origin.x;
    int const oy = m_Origin.y;
    // A one-pixel pen goes through FillPixelLine; any other width uses the toolkit's drawLine with
    // that thickness.
    if (m_PenWidth == 1) {
        FillPixelLine(*m_Context, x1 + ox, y1 + oy, x2 + ox, y2 + oy);
        return;
    }
    m_Context->drawLine(static_cast<float>(x1 + ox), static_cast<float>(y1 + oy), static_cast<float>(x2 + ox),
                        static_cast<float>(y2 + oy), static_cast<float>(m_PenWidth));
}

void JUCECanvas::PieSegment(juce::Path& path, int32_t x, int32_t y, int32_t w, int32_t h, float from, float to)
{
    path.clear();
    // An inner radius of 0 gives a full wedge from the centre; from and to are angles as the
    // toolkit's addPieSegment takes them.
    path.addPieSegment(static_cast<float>(x + m_Origin.x), static_cast<float>(y + m_Origin.y), static_cast<float>(w),
                       static_cast<float>(h), from, to, 0.0f);
    // Dereferences m_Context, so both callers check it before calling.
    m_Context->setColour(toJUCEColour(m_ForeColor));
}

void JUCECanvas::FillPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool)
{
    if (!m_Context)
        return;
    PieSegment(m_PiePath, x, y, w, h, from, to);
    m_Context->fillPath(m_PiePath);
}

void JUCECanvas::DrawPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool)
{
    if (!m_Context)
        return;
    PieSegment(m_PieOutlinePath, x, y, w, h, from, to);
    m_Context->strokePath(m_PieOutlinePath,
                          juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void JUCECanvas::strokePath(juce::Path const& path, juce::PathStrokeType const& stroke,
                            juce::AffineTransform const& transform)
{
    if (!m_Context)
        return;
    m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->strokePath(path, stroke, transform);
}

void JUCECanvas::fillPath(juce::Path const& path, juce::FillType const* fill, juce::AffineTransform const& transform)
{
    if (!m_Context)
        return;
    // A given fill type replaces the fore colour for this fill.
    if (fill)
        m_Context->setFillType(*fill);
    else
        m_Context->setColour(toJUCEColour(m_ForeColor));
    m_Context->fillPath(path, transform);
}

// ---- Blits ------------------------------------------------------------------------------

void JUCECanvas::Blit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t)
{
    // Only another JUCECanvas with a valid image can be a source; any other canvas is ignored.
    auto* from = dynamic_cast<JUCECanvas*>(source);
    if (!m_Context || !from || inverted(destRect) || !from->m_Image.isValid())
        return;
    juce::Image const& image = from->m_Image;
    // Opacity comes from the source canvas's alpha here, while the image blits below use this
    // canvas's own alpha.
    m_Context->setOpacity(static_cast<float>(source->GetAlpha()) / 255.0f);
    juce::Rectangle<int> const dest = Area(destRect);
    // The source rectangle is not moved by the origin: it is in the source image's own
    // coordinates.
    juce::Rectangle<int> src(sourceRect.left, sourceRect.top, widthOf(sourceRect), heightOf(sourceRect));
    if (src.getWidth() == dest.getWidth() && src.getHeight() == dest.getHeight()) {
        // Unscaled: no further than the source canvas reaches.
        int const w = std::min(src.getWidth(), image.getWidth() - src.getX());
        int const h = std::min(src.getHeight(), image.getHeight() - src.getY());
        DrawImagePart(*m_Context, image, src.withSize(w, h), dest.withSize(w, h));
    } else {
        // Sizes differ: the toolkit scales the source part to the destination.
        DrawImagePart(*m_Context, image, src, dest);
    }
    // Put back, so later drawing on this context is opaque again.
    m_Context->setOpacity(1.0f);
}

void JUCECanvas::Blit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t)
{
    if (!m_Context || !image || !image->IsValid() || inverted(destRect))
        return;
    m_Context->setOpacity(static_cast<float>(GetAlpha()) / 255.0f);
    // No scaling: the copy is as wide as the smallest of source, destination and image, so a
    // 50-wide source into a 30-wide destination copies 30 columns.
    int const w = std::min({widthOf(sourceRect), widthOf(destRect), static_cast<int>(image->GetWidth())});
    int const h = std::min({heightOf(sourceRect), heightOf(destRect), static_cast<int>(image->GetHeight())});
    juce::Rectangle<int> const dest = Area(destRect);
    DrawImagePart(*m_Context, image->GetJuceImage(), {sourceRect.left, sourceRect.top, w, h},
                  {dest.getX(), dest.getY(), w, h});
    m_Context->setOpacity(1.0f);
}

void JUCECanvas::StretchBlit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t mode)
{
    // The canvas Blit already scales when source and destination sizes differ.
    Blit(source, sourceRect, destRect, mode);
}

void JUCECanvas::StretchBlit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t)
{
    if (!m_Context || !image || !image->IsValid() || inverted(destRect))
        return;
    int32_t const srcW = widthOf(sourceRect);
    int32_t const srcH = heightOf(sourceRect);
    // A source without width or height holds no pixels to stretch (and would divide the
    // tiling test by zero).
    if (srcW == 0 || srcH == 0)
        return;
    m_Context->setOpacity(static_cast<float>(GetAlpha()) / 255.0f);
    juce::Rectangle<int> const src(sourceRect.left, sourceRect.top, srcW, srcH);
    juce::Rectangle<int> const dest = Area(destRect);
    juce::Image const& picture = image->GetJuceImage();
    // Integer ratio: a 10-wide source into 100 pixels gives 10 > 8, so it is tiled at x 0, 10 ...
    // 90, while 89 pixels gives 8 and a single stretch.
    if (dest.getWidth() / srcW > 8) {
        // Far wider than the source: repeat it across, scaling only in height.
        for (int x = 0; x < dest.getWidth(); x += srcW) {
            // The last tile is cut to the destination's right edge.
            int const w = std::min(srcW, dest.getWidth() - x);
            DrawImagePart(*m_Context, picture, src, {dest.getX() + x, dest.getY(), w, dest.getHeight()});
        }
    } else {
        DrawImagePart(*m_Context, picture, src, dest);
    }
    m_Context->setOpacity(1.0f);
}

// ---- Text -------------------------------------------------------------------------------

void JUCECanvas::DrawString(XFont* font, XPoint at, XUString const& text, int32_t count, bool)
{
    if (!m_Context || !font || text.Length() == 0 || count <= 0)
        return;
    // count limits the drawn characters; a count at or past the length draws the whole text.
    XString const shown = count < text.Length() ? text.SubString(0, count) : XString(text);
    m_Context->setFont(font->GetJuceFont());
    m_Context->setColour(toJUCEColour(m_ForeColor));
    // The toolkit draws single-line text with y as the baseline.
    m_Context->drawSingleLineText(ToJuceString(shown.CStr()), at.x + m_Origin.x, at.y + m_Origin.y);
}

void JUCECanvas::DrawString(XRect const& r, XUString const& text, int32_t flags, int32_t)
{
    // This form draws in the canvas's current font, not a font passed in.
    if (!m_Context || !m_Font)
        return;
    m_Context->setFont(m_Font->GetJuceFont());
    m_Context->setColour(toJUCEColour(m_ForeColor));
    juce::Rectangle<int> const area = Area(r);
    // -1 stands for the canvas's own justification.
    if (flags == -1)
        flags = m_Justification;
    // Without a vertical choice the text is centred vertically.
    if (!(flags & (kTextTop | kTextBottom | kTextVCentred)))
        flags |= kTextVCentred;
    if (flags < 0 || !(flags & kTextMultiLine)) {
        // Single line, with the toolkit shortening the text by an ellipsis when it does not fit.
        m_Context->drawText(ToJuceString(text.CStr()), area, ToJustification(flags), true);
        return;
    }
    // Wrapped at the area's width from its top left; the area's height and the justification flags
    // play no part here.
    m_Context->drawMultiLineText(multiLineText(text), area.getX(), area.getY(), area.getWidth());
}

// ---- The video canvas -------------------------------------------------------------------

JUCEVideoCanvas::JUCEVideoCanvas(XQView*) : JUCECanvas(0, 0, false) {}

JUCEVideoCanvas* AllocVideoCanvas(XQView* view)
{
    // The caller owns the canvas; with size 0 x 0 it has no image and draws nothing.
    return new JUCEVideoCanvas(view);
}
