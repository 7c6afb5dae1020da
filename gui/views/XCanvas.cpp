/*
 * Gives XCanvas the drawing that is built on primitives a concrete canvas supplies: lines,
 * rectangles, frames, gradients and bevels are drawn through DrawLine, LineTo, FillRect and Blit
 * with the current colours. Every canvas made by AllocCanvas is a JUCECanvas. It also keeps the
 * default colour table and a pool of three scratch canvases. The pool is built on the first
 * GetScratchSurface, handed out and returned in pairs with ReleaseScratchSurface, grown by
 * CheckMaxScratchCanvasSize, and deleted by ResetScratchCanvases when the toolkit shuts down. The
 * colour helpers Tint and GetMidColor mix channels through clampChannel.
 */
#include "gui/views/XCanvas.h"

#include "gui/views/JUCECanvas.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Indexed by DefaultColor; SetDefaultColor changes an entry for every later GetDefaultColor in the
// program.
XRGB gDefaultColors[kDefaultColorCount] = {
    {170, 170, 170, 255}, {245, 245, 245, 255}, {16, 16, 16, 255},    {180, 180, 180, 255},
    {190, 190, 190, 255}, {0, 0, 0, 255},       {255, 255, 255, 255}, {204, 204, 204, 255},
    {49, 105, 198, 255},  {120, 120, 120, 255}, {170, 170, 170, 255}, {235, 234, 219, 255},
    {255, 255, 255, 255},
};

// Negatives and NaN (for which !(v > 0) holds) give 0, and 255 or more gives 255; anything else is
// truncated, so 254.9 gives 254.
uint8_t clampChannel(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(v);
}

int32_t absDiff(int32_t a, int32_t b)
{
    return std::abs(b - a);
}

// Colour of step i of n between from and to: each channel grows by (to - from) / n per
// step, rounded down.
XRGB gradientStep(XRGB const& from, XRGB const& to, int32_t i, int32_t n, uint8_t alpha)
{
    // From 0 to 255 with n = 4, the step is 63.75, so i = 1 gives 63 and i = 3 gives 191. Because
    // callers run i below n, the last step never reaches to.
    auto channel = [&](uint8_t a, uint8_t b) {
        double const step = (static_cast<double>(b) - static_cast<double>(a)) / n;
        return clampChannel(std::floor(a + step * i));
    };
    return XRGB(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), alpha);
}

// ---- Scratch pool ----
struct ScratchStruct
{
    // Null until SetupScratchCanvases runs, and again after ResetScratchCanvases.
    XCanvas* canvas = nullptr;
    // False while a caller holds the canvas, between GetScratchSurface and ReleaseScratchSurface.
    bool free = true;
};

// At most three surfaces can be out at once; a fourth request gets null.
ScratchStruct gScratchStructs[3];
// Set once the pool exists; ResetScratchCanvases clears it, so the next GetScratchSurface builds a
// new pool.
bool s_CanvasInited = false;

// The size the pool is built with when GetScratchSurface finds none.
constexpr int32_t kScratchWidth = 1600;
constexpr int32_t kScratchHeight = 1200;

} // namespace

// ---- XCanvas ----------------------------------------------------------------------------

XCanvas::XCanvas() = default;

XCanvas::XCanvas(int32_t width, int32_t height) : m_Bounds(0, 0, width, height) {}

XCanvas::~XCanvas() = default;

XCanvas* XCanvas::AllocCanvas(int32_t width, int32_t height, bool alpha)
{
    return new JUCECanvas(width, height, alpha);
}

int32_t XCanvas::GetDIBits(unsigned short, unsigned short, unsigned short&, void**)
{
    return 0;
}

int32_t XCanvas::SetDIBits(unsigned short, unsigned short, void*)
{
    return 0;
}

// Stores the region and its offset and resets the bounds to the whole canvas before the concrete
// canvas applies the region. A null region means no clip, which is how Reset uses it.
void XCanvas::SetClipRegion(XCustomRegion* region, int32_t x, int32_t y)
{
    m_ClipRegion = region;
    m_Bounds = XRect(0, 0, Width(), Height());
    m_RegionOffset = XPoint(x, y);
    SelectNativeRegion();
}

unsigned char XCanvas::GetAlpha()
{
    return m_Alpha;
}

// With size 7, h is 3 and outlines are drawn at k = 3, 2 and 1; the centre point at k = 0 is not
// drawn, and a size of 0 or 1 draws nothing. The default case points left and also catches any
// unknown direction.
void XCanvas::DrawFillTriangle(XPoint centre, int32_t size, TriangleDirection direction)
{
    int32_t const h = std::abs(size) / 2;
    int32_t const x = centre.x;
    int32_t const y = centre.y;
    // Nested outlines, each one pixel further in, fill the triangle line by line.
    for (int32_t k = h; k >= 1; --k) {
        XPoint a, b, c;
        switch (direction) {
        case kTriangleUp: a = XPoint(x - k, y + k); b = XPoint(x, y - k); c = XPoint(x + k, y + k); break;
        case kTriangleDown: a = XPoint(x - k, y - k); b = XPoint(x, y + k); c = XPoint(x + k, y - k); break;
        case kTriangleRight: a = XPoint(x - k, y - k); b = XPoint(x + k, y); c = XPoint(x - k, y + k); break;
        default: a = XPoint(x + k, y - k); b = XPoint(x - k, y); c = XPoint(x + k, y + k); break;
        }
        DrawLine(a.x, a.y, b.x, b.y, false, false);
        DrawLine(b.x, b.y, c.x, c.y, false, false);
        DrawLine(c.x, c.y, a.x, a.y, false, false);
    }
}

// Draws one line per pixel row or column, at the canvas's current alpha, and restores the
// foreground colour afterwards. For top 10 and bottom 14 it draws four lines at rows 10 to 13 with
// steps 0 to 3, so the bottom row is left unpainted.
void XCanvas::FillGradient(XRect const& r, XRGB const& from, XRGB const& to, bool vertical)
{
    int32_t const n = vertical ? absDiff(r.top, r.bottom) : absDiff(r.left, r.right);
    if (n == 0)
        return;
    XRGB const saved = m_ForeColor;
    unsigned char const alpha = GetAlpha();
    for (int32_t i = 0; i < n; ++i) {
        m_ForeColor = gradientStep(from, to, i, n, alpha);
        if (vertical)
            DrawLine(r.left, r.top + i, r.right, r.top + i, false, false);
        else
            DrawLine(r.left + i, r.top, r.left + i, r.bottom, false, false);
    }
    m_ForeColor = saved;
}

// Blends by filling a scratch tile with the foreground colour and then blitting it at the given
// alpha. When all scratch surfaces are taken, nothing is drawn.
void XCanvas::FillRectAlpha(XRect const& r, unsigned char alpha)
{
    if (alpha == 255) {
        FillRect(r);
        return;
    }
    XCanvas* scratch = GetScratchSurface();
    if (!scratch)
        return;
    // The scratch copies this canvas's clip, font and colour, because GetScratchSurface has just
    // Reset it.
    scratch->SetClipRegion(m_ClipRegion, m_RegionOffset.x, m_RegionOffset.y);
    scratch->SetFont(m_Font);
    scratch->SetForeColor(m_ForeColor);

    int32_t const w = absDiff(r.left, r.right);
    int32_t const h = absDiff(r.top, r.bottom);
    int32_t const tileW = std::min(w, scratch->Width());
    int32_t const tileH = std::min(h, scratch->Height());
    // The tile is filled once and then reused for every blit.
    XRect const area(0, 0, tileW, tileH);
    scratch->FillRect(area);
    scratch->SetAlpha(alpha);
    if (tileW > 0 && tileH > 0) {
        // Rows of tiles from the top, left to right, the last ones cut to what remains.
        for (int32_t top = 0; top < h; top += tileH) {
            for (int32_t left = 0; left < w; left += tileW) {
                // A width of 4000 on a 1600-wide scratch gives tiles at 0, 1600 and 3200, with
                // widths 1600, 1600 and 800.
                int32_t const cw = std::min(tileW, w - left);
                int32_t const ch = std::min(tileH, h - top);
                XRect const tile(r.left + left, r.top + top, r.left + left + cw, r.top + top + ch);
                Blit(scratch, XRect(0, 0, cw, ch), tile, kBlitCopy);
            }
        }
    }
    // Puts the alpha back to opaque before the surface goes back to the pool for its next user.
    scratch->SetAlpha(255);
    ReleaseScratchSurface(scratch);
}

void XCanvas::FillPie(XRect const& r, float from, float to, bool flag)
{
    // Turns the corners into a position plus width and height, whichever order the corners are in.
    FillPie(r.left, r.top, absDiff(r.left, r.right), absDiff(r.top, r.bottom), from, to, flag);
}

void XCanvas::DrawPie(XRect const& r, float from, float to, bool flag)
{
    DrawPie(r.left, r.top, absDiff(r.left, r.right), absDiff(r.top, r.bottom), from, to, flag);
}

void XCanvas::DrawArc(XRect const& r, float from, float to)
{
    DrawArc(r.left, r.top, absDiff(r.left, r.right), absDiff(r.top, r.bottom), from, to);
}

void XCanvas::strokePath(juce::Path const&, juce::PathStrokeType const&, juce::AffineTransform const&) {}

void XCanvas::fillPath(juce::Path const&, juce::FillType const*, juce::AffineTransform const&) {}

// Fills the whole canvas with the background colour, ignoring the origin.
void XCanvas::Clear()
{
    BeginDrawing();
    FillRect(XRect(0, 0, Width(), Height()), m_BackColor);
    EndDrawing();
}

// Clears the clip, origin and alpha; the scratch pool calls this on both hand-out and return.
void XCanvas::Reset()
{
    BeginDrawing();
    SetClipRegion(nullptr, 0, 0);
    m_Origin = XPoint();
    m_Alpha = 255;
    EndDrawing();
}

// Only the clip, origin and font are restored; colours and alpha stay as they are.
void XCanvas::RestoreState(XCanvasState& state)
{
    SetClipRegion(state.region, state.regionX, state.regionY);
    m_Origin = state.origin;
    m_Font = state.font;
}

void XCanvas::DrawImage(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode)
{
    // The colour key is passed to the image only for transparent blits.
    if (mode == kBlitTransparent && image)
        image->SetColorKey(m_ColorKey);
    Blit(image, sourceRect, destRect, mode);
}

void XCanvas::DrawImage(XImage* image, XRect const& destRect, int32_t mode)
{
    // The source is the image's top-left area at the destination's size, so no scaling happens.
    XRect const source(0, 0, absDiff(destRect.left, destRect.right), absDiff(destRect.top, destRect.bottom));
    DrawImage(image, source, destRect, mode);
}

// Tint pulls the colours toward grey 127; Tint(255, 0.6) gives 203. A frame counts as sunken only
// when kFrameSunken is set and kFrameNotSunken is not. The outer ring draws the top and left edges
// in a and the bottom and right in b, ending at right - 1 and bottom - 1 so the ring stays inside
// r. Unless single, an inner ring is drawn one pixel further in. The foreground and background
// colours are restored at the end.
void XCanvas::DrawFrame(XRect const& r, unsigned int flags)
{
    XRGB highlight = GetDefaultColor(kFrameHighlight);
    XRGB shadow = GetDefaultColor(kFrameShadow);
    if (flags & kFrameSoft) {
        highlight = Tint(highlight, 0.6f);
        shadow = Tint(shadow, 0.4f);
    }
    XRGB const midHighlight = Tint(highlight, 0.6f);
    XRGB const midShadow = Tint(shadow, 0.5f);
    bool const sunken = (flags & kFrameSunken) && !(flags & kFrameNotSunken);
    bool const single = (flags & kFrameSingleRing) != 0;
    XRGB const savedFore = m_ForeColor;
    XRGB const savedBack = m_BackColor;

    // A plain frame is one rectangle in the shadow colour; the kFrameSingleRing flag still affects
    // the erase inset.
    if (flags & kFramePlain) {
        m_ForeColor = shadow;
        FrameRect(r);
    } else {
        XRGB const a = sunken ? shadow : single ? highlight : midHighlight;
        XRGB const b = sunken ? highlight : single ? shadow : midShadow;
        m_PenPos = XPoint(r.left, r.bottom - 1);
        m_ForeColor = a;
        LineTo(r.left, r.top, false);
        LineTo(r.right - 1, r.top, false);
        m_ForeColor = b;
        LineTo(r.right - 1, r.bottom - 1, false);
        LineTo(r.left, r.bottom - 1, false);
        if (!single) {
            XRGB innerA = a;
            XRGB innerB = b;
            // Uses the full highlight and shadow instead of the mid tones.
            if (flags & kFrameContrastInner) {
                innerA = sunken ? shadow : highlight;
                innerB = sunken ? highlight : shadow;
            }
            m_PenPos = XPoint(r.left + 1, r.bottom - 2);
            m_ForeColor = innerA;
            LineTo(r.left + 1, r.top + 1, false);
            LineTo(r.right - 2, r.top + 1, false);
            m_ForeColor = innerB;
            LineTo(r.right - 2, r.bottom - 2, false);
            LineTo(r.left + 1, r.bottom - 2, false);
        }
    }
    if (!(flags & kFrameNoErase)) {
        // The erase skips the one or two rings that were drawn.
        int32_t const inset = single ? 1 : 2;
        EraseRect(XRect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset));
    }
    m_ForeColor = savedFore;
    m_BackColor = savedBack;
}

void XCanvas::FillSunkenRect(XRect const& r, XRGB c1, XRGB c2, int32_t w)
{
    // The middle is filled in the current colour. Each bevel strip is w wide: top and left run
    // from c2 to c1, bottom and right from c1 to c2. The shapes narrow the top and left strips and
    // widen the bottom and right ones.
    FillRect(XRect(r.left + w, r.top + w, r.right - w + 1, r.bottom - w + 1));
    DrawGradient(XRect(r.left, r.top, r.right, r.top + w), c2, c1, true, 2);
    DrawGradient(XRect(r.left, r.bottom - w + 1, r.right, r.bottom), c1, c2, true, 1);
    DrawGradient(XRect(r.left, r.top, r.left + w, r.bottom), c2, c1, false, 4);
    DrawGradient(XRect(r.right - w + 1, r.top, r.right, r.bottom), c1, c2, false, 3);
}

// from and to are only read. The foreground colour is left at the last step's colour. Vertical
// shape 1 with left 0, right 10 and n = 3 fills columns 3..7, then 2..8, then 1..9; shape 2 fills
// 0..10, 1..9 and 2..8.
void XCanvas::DrawGradient(XRect const& r, XRGB& from, XRGB& to, bool vertical, int32_t shape)
{
    int32_t const n = vertical ? absDiff(r.top, r.bottom) : absDiff(r.left, r.right);
    if (n == 0)
        return;
    // Rows (vertical) or columns, each spanning first..last across; shapes 2 and 4 narrow
    // the span by one pixel a side per step, 1 and 3 start narrow by n and widen.
    bool const widens = shape == (vertical ? 1 : 3);
    bool const narrows = shape == (vertical ? 2 : 4);
    int32_t first = (vertical ? r.left : r.top) + (widens ? n : 0);
    int32_t last = (vertical ? r.right : r.bottom) - (widens ? n : 0);
    int32_t at = vertical ? r.top : r.left;
    for (int32_t i = 0; i < n; ++i, ++at) {
        m_ForeColor = gradientStep(from, to, i, n, 255);
        FillRect(vertical ? XRect(first, at, last + 1, at + 1) : XRect(at, first, at + 1, last + 1));
        int32_t const step = narrows ? 1 : widens ? -1 : 0;
        first += step;
        last -= step;
    }
}

// Without a font, the height is 10 and the width 1. For left 0, right 100, width 40 and centred
// text, left becomes 50 - 20 = 30 and right becomes 71. Text wider than the span keeps its left
// edge.
void XCanvas::AdjustSingleLineTextRect(XUString const& text, XRect& r, unsigned char justify, int32_t)
{
    int32_t const height = m_Font ? m_Font->GetTextHeight(true) : 10;
    if (text.Length() > 0) {
        int32_t const width = m_Font ? m_Font->GetTextWidth(text, true) : 1;
        int32_t const span = absDiff(r.left, r.right);
        if (width <= span) {
            if (justify == kTextRight)
                r.left = r.right - width - 1;
            else if (justify == kTextHCentred)
                r.left = r.left + (span + 1) / 2 - (width + 1) / 2;
        }
        r.right = r.left + width + 1;
        r.bottom = r.top + height;
        return;
    }
    // Empty text leaves a one-pixel-wide rectangle at the point the justification names.
    r.bottom = r.top + height;
    if (justify == kTextRight) {
        r.left = r.right - 1;
    } else if (justify == kTextHCentred) {
        r.left = r.left + (r.right - r.left + 1) / 2;
        r.right = r.left + 1;
    } else if (justify == kTextLeft) {
        r.right = r.left + 1;
    }
}

void XCanvas::SetupScratchCanvases(int32_t width, int32_t height)
{
    // Only the first call builds the pool, so later sizes are ignored; CheckMaxScratchCanvasSize
    // is what grows it.
    if (s_CanvasInited)
        return;
    for (ScratchStruct& s : gScratchStructs) {
        s.canvas = AllocCanvas(width, height, true);
        s.free = true;
    }
    s_CanvasInited = true;
    ReleaseAtToolkitShutdown(ResetScratchCanvases);
}

// ---- Free functions ---------------------------------------------------------------------

XRGB GetDefaultColor(DefaultColor index)
{
    // The index must be below kDefaultColorCount.
    return gDefaultColors[index];
}

void SetDefaultColor(DefaultColor index, XRGB const& colour)
{
    gDefaultColors[index] = colour;
}

XRGB Tint(XRGB const& c, float f)
{
    // f = 1 keeps the channel and f = 0 gives 127; 0.5 turns 200 into 163. Alpha is kept.
    auto channel = [f](uint8_t v) { return clampChannel(std::trunc(v * f + (1.0f - f) * 127.0f)); };
    return XRGB(channel(c.r), channel(c.g), channel(c.b), c.a);
}

XRGB GetMidColor(XRGB const& a, XRGB const& b, float t)
{
    // Alpha is blended as well; with t = 0.5, channels 0 and 200 give 100.
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](uint8_t x, uint8_t y) {
        return clampChannel(std::trunc(x + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return XRGB(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

void CropAndAddDots(XFont* font, XString& text, XRect r)
{
    int32_t const span = absDiff(r.left, r.right);
    // Texts under 12 characters, a null font, or text narrower than the span are left as they are.
    if (!font || text.Length() < 12 || font->GetTextWidth(text, true) < span)
        return;
    int const length = text.Length();
    XString const last = text.SubString(length - 1);
    int headLength = 4;
    auto candidateOf = [&](int n) { return text.SubString(0, n) + "..." + last; };
    XString candidate = candidateOf(headLength);
    // When four leading characters with the dots and the last character already fill the span, the
    // text becomes "..." or, when even that is too wide, ".".
    if (font->GetTextWidth(candidate, true) >= span) {
        text = font->GetTextWidth(XUString("..."), true) > span ? XString(".") : XString("...");
        return;
    }
    XString fits = candidate;
    // The head grows one character at a time, keeping the longest candidate narrower than the
    // span.
    while (headLength < length - 1) {
        candidate = candidateOf(++headLength);
        if (font->GetTextWidth(candidate, true) >= span)
            break;
        fits = candidate;
    }
    text = fits;
}

juce::Colour toJUCEColour(XRGB const& c)
{
    return juce::Colour(c.r, c.g, c.b, c.a);
}

XCanvas* GetScratchSurface()
{
    // Builds the pool on first use. The surface returned is already inside BeginDrawing and Reset,
    // and it must go back through ReleaseScratchSurface.
    if (!s_CanvasInited)
        XCanvas::SetupScratchCanvases(kScratchWidth, kScratchHeight);
    for (ScratchStruct& s : gScratchStructs) {
        if (s.free && s.canvas) {
            s.free = false;
            s.canvas->BeginDrawing();
            s.canvas->Reset();
            return s.canvas;
        }
    }
    return nullptr;
}

void ReleaseScratchSurface(XCanvas* canvas)
{
    // Pointers that are not from the pool are ignored.
    for (ScratchStruct& s : gScratchStructs) {
        if (s.canvas && s.canvas == canvas) {
            canvas->Reset();
            canvas->EndDrawing();
            s.free = true;
        }
    }
}

// Each side only grows, on its own; a surface is never shrunk.
void CheckMaxScratchCanvasSize(int32_t width, int32_t height)
{
    for (ScratchStruct& s : gScratchStructs) {
        if (s.canvas && (s.canvas->Width() < width || s.canvas->Height() < height))
            s.canvas->Resize(std::max(width, s.canvas->Width()), std::max(height, s.canvas->Height()));
    }
}

// Deletes every pool canvas, including any still handed out.
void ResetScratchCanvases()
{
    for (ScratchStruct& s : gScratchStructs) {
        delete s.canvas;
        s.canvas = nullptr;
        s.free = true;
    }
    s_CanvasInited = false;
}
