#pragma once
// XCanvas: the surface every view paints on in its Draw. It keeps the drawing state the
// views rely on (fore and back colour, font, pen, origin, default justification, alpha)
// and offers the framework's drawing operations; JUCECanvas maps them onto the toolkit's
// graphics context. Off-screen canvases come from AllocCanvas, and a small pool of shared
// scratch canvases serves translucent drawing without allocating a surface per call.
//
// Rectangles give a position (left, top) and a size (|right - left| x |bottom - top|):
// {0, 0, 10, 10} covers ten by ten pixels and leaves column 10 and row 10 untouched.

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XUString.h"
#include "foundation/XValueTypes.h"

#include <cstdint>

namespace juce {
class AffineTransform;
class Colour;
class FillType;
class Path;
class PathStrokeType;
} // namespace juce

class XCustomRegion;
class XFont;
class XImage;
class XQView;

// What RestoreState puts back.
struct XCanvasState
{
    XCustomRegion* region = nullptr;
    int32_t regionX = 0;
    int32_t regionY = 0;
    XPoint origin;
    XFont* font = nullptr;
};

enum TriangleDirection : int32_t
{
    kTriangleUp = 0,
    kTriangleDown = 1,
    kTriangleRight = 2,
    kTriangleLeft = 3
};

// Entries of the default colour table (see GetDefaultColor).
enum DefaultColor : int32_t
{
    kDefaultColor0 = 0,
    kFrameHighlight = 1,
    kFrameShadow = 2,
    kDefaultColor3,
    kDefaultColor4,
    kDefaultColor5,
    kDefaultColor6,
    kDefaultColor7,
    kDefaultColor8,
    kDefaultColor9,
    kDefaultColor10,
    kDefaultColor11,
    kDefaultColor12,
    kDefaultColorCount
};

// Transfer modes of DrawImage, Blit and StretchBlit. Images carry their own alpha, so
// both draw alike; the transparent one hands the canvas colour key to the image first.
constexpr int32_t kBlitCopy = 0;
constexpr int32_t kBlitTransparent = 36;

// Text flags of DrawString(XRect...). The low seven bits are the toolkit's justification
// (left 1, right 2, centred 4, top 8, bottom 16, vertically centred 32, justified 64).
constexpr int32_t kTextLeft = 1;
constexpr int32_t kTextRight = 2;
constexpr int32_t kTextHCentred = 4;
constexpr int32_t kTextTop = 8;
constexpr int32_t kTextBottom = 16;
constexpr int32_t kTextVCentred = 32;
constexpr int32_t kTextHJustified = 64;
constexpr int32_t kTextMultiLine = 256;

// Flags of DrawFrame.
constexpr uint32_t kFrameSunken = 0x8;
constexpr uint32_t kFrameNotSunken = 0x10;
constexpr uint32_t kFrameSingleRing = 0x20;
constexpr uint32_t kFrameContrastInner = 0x80;
constexpr uint32_t kFramePlain = 0x100;
constexpr uint32_t kFrameSoft = 0x200;
constexpr uint32_t kFrameNoErase = 0x10000;

class XCanvas
{
public:
    XCanvas();
    XCanvas(int32_t width, int32_t height);
    virtual ~XCanvas();

    XCanvas(XCanvas const&) = delete;
    XCanvas& operator=(XCanvas const&) = delete;

    // A new off-screen canvas of w x h with its own image, owned by the caller.
    static XCanvas* AllocCanvas(int32_t width, int32_t height, bool alpha);

    // ---- Virtual operations ------------------------------------------------------------
    virtual bool IsDirectVideo() = 0;
    virtual int32_t GetDIBits(unsigned short, unsigned short, unsigned short&, void**);
    virtual int32_t SetDIBits(unsigned short, unsigned short, void*);
    // Keeps the region and its offset; the size of the bounds stays.
    virtual void SetClipRegion(XCustomRegion* region, int32_t x, int32_t y);
    virtual unsigned char GetAlpha();
    virtual void* GetDC() = 0;
    virtual int32_t LoadBitmap(char const* path) = 0;
    virtual int32_t LoadBitmap(char* data, unsigned long size) = 0;
    virtual void FrameRect(XRect const& r) = 0;
    virtual void FillRect(XRect const& r, XRGB colour) = 0;
    virtual void FillRect(XRect const& r) = 0;
    virtual void FrameRoundedRect(XRect const& r) = 0;
    virtual void FillRoundedRect(XRect const& r) = 0;
    virtual void EraseRect(XRect const& r) = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    virtual void DrawCircle(int32_t x, int32_t y, int32_t radius, bool) = 0;
    virtual void FillCircle(int32_t x, int32_t y, int32_t radius, bool) = 0;
    virtual void DrawFillTriangle(XPoint centre, int32_t size, TriangleDirection direction);
    virtual void FillGradient(XRect const& r, XRGB const& from, XRGB const& to, bool vertical);
    virtual void FillRectAlpha(XRect const& r, unsigned char alpha);
    virtual void Blit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t mode) = 0;
    virtual void Blit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode) = 0;
    virtual void StretchBlit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t mode) = 0;
    virtual void StretchBlit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode) = 0;
    virtual void SetXORMode(unsigned char) = 0;
    virtual void LineTo(int32_t x, int32_t y, bool) = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool, bool) = 0;
    virtual void FillPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) = 0;
    virtual void DrawPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) = 0;
    virtual void DrawArc(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to) = 0;
    virtual void FillPie(XRect const& r, float from, float to, bool flag);
    virtual void DrawPie(XRect const& r, float from, float to, bool flag);
    virtual void DrawArc(XRect const& r, float from, float to);
    virtual void strokePath(juce::Path const& path, juce::PathStrokeType const& stroke,
                            juce::AffineTransform const& transform);
    // A null fill means the fore colour.
    virtual void fillPath(juce::Path const& path, juce::FillType const* fill,
                          juce::AffineTransform const& transform);
    virtual void SelectDC() = 0;
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void DrawString(XFont* font, XPoint at, XUString const& text, int32_t count, bool) = 0;
    // flags -1 means the canvas's default justification; see the kText constants.
    virtual void DrawString(XRect const& r, XUString const& text, int32_t flags, int32_t) = 0;
    virtual void SelectNativeRegion() = 0;

    // ---- Drawing built on the operations above ------------------------------------------
    void Clear();
    // Drops the clip region and the origin and makes the canvas opaque again; colours,
    // font, pen and justification stay.
    void Reset();
    void RestoreState(XCanvasState& state);
    void DrawImage(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode);
    // The image's top-left part of the destination's size.
    void DrawImage(XImage* image, XRect const& destRect, int32_t mode);
    void DrawFrame(XRect const& r, unsigned int flags);
    void FillSunkenRect(XRect const& r, XRGB c1, XRGB c2, int32_t width);
    void DrawGradient(XRect const& r, XRGB& from, XRGB& to, bool vertical, int32_t shape);
    // Fits r around text in the canvas font, placed by justification 1, 2 or 4.
    void AdjustSingleLineTextRect(XUString const& text, XRect& r, unsigned char justify, int32_t);

    static void SetupScratchCanvases(int32_t width, int32_t height);

    // ---- State ------------------------------------------------------------------------
    XRect GetBounds() const { return m_Bounds; }
    int32_t Width() const { return m_Bounds.right - m_Bounds.left; }
    int32_t Height() const { return m_Bounds.bottom - m_Bounds.top; }
    XCustomRegion* GetClipRegion() const { return m_ClipRegion; }
    XPoint GetRegionOffset() const { return m_RegionOffset; }

    XRGB GetForeColor() const { return m_ForeColor; }
    void SetForeColor(XRGB const& c) { m_ForeColor = c; }
    XRGB GetBackColor() const { return m_BackColor; }
    void SetBackColor(XRGB const& c) { m_BackColor = c; }
    XFont* GetFont() const { return m_Font; }
    void SetFont(XFont* font) { m_Font = font; }
    unsigned char GetJustification() const { return m_Justification; }
    void SetJustification(unsigned char j) { m_Justification = j; }
    XPoint GetOrigin() const { return m_Origin; }
    XPoint GetPenPos() const { return m_PenPos; }
    void SetPenPos(XPoint const& p) { m_PenPos = p; }
    int32_t GetPenWidth() const { return m_PenWidth; }
    void SetPenWidth(int32_t w) { m_PenWidth = w; }
    void SetAlpha(unsigned char a) { m_Alpha = a; }
    XRGB GetColorKey() const { return m_ColorKey; }
    void SetColorKey(XRGB const& key) { m_ColorKey = key; }

protected:
    void SetBounds(XRect const& r) { m_Bounds = r; }

    XCustomRegion* m_ClipRegion = nullptr;
    XRect m_Bounds;
    XPoint m_RegionOffset;
    XRGB m_ForeColor{0, 0, 0, 255};
    XRGB m_BackColor{0, 0, 0, 255};
    XFont* m_Font = nullptr;
    unsigned char m_Justification = 1;
    XPoint m_Origin;
    XPoint m_PenPos;
    int32_t m_PenWidth = 1;
    unsigned char m_Alpha = 255;
    XRGB m_ColorKey = gDefaultColorKey;
};

// ---- Default colours, colour helpers, text cropping -------------------------------------

XRGB GetDefaultColor(DefaultColor index);
void SetDefaultColor(DefaultColor index, XRGB const& colour);

// Pulls a colour towards mid grey: c * f + (1 - f) * 127 per channel; alpha stays.
XRGB Tint(XRGB const& c, float f);
// a + (b - a) * t per channel, alpha included, t limited to 0..1.
XRGB GetMidColor(XRGB const& a, XRGB const& b, float t);
// Shortens a text of 12 or more characters that is too wide for r to head + "..." + its
// last character.
void CropAndAddDots(XFont* font, XString& text, XRect r);

juce::Colour toJUCEColour(XRGB const& c);

// ---- Scratch canvases for translucent drawing -------------------------------------------

// The first free scratch canvas, now busy and reset; null when all three are busy.
XCanvas* GetScratchSurface();
void ReleaseScratchSurface(XCanvas* canvas);
// Grows every scratch canvas smaller than w x h.
void CheckMaxScratchCanvasSize(int32_t width, int32_t height);
// Frees the scratch canvases and marks the pool as never set up (tests, toolkit shut-down).
void ResetScratchCanvases();
