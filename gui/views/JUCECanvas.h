#pragma once
// JUCECanvas: the canvas on the toolkit's graphics context. A view's paint wraps the
// component's Graphics in one for that paint only; an off-screen canvas owns an ARGB image
// and a context drawing into it (AllocCanvas, the scratch pool, the LCD view's buffer).

#include "gui/views/XCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class JUCECanvas : public XCanvas
{
public:
    // Off-screen: a w x h ARGB image cleared to transparent. A size of zero or less gives a
    // canvas without image that draws nothing.
    JUCECanvas(int32_t width, int32_t height, bool alpha);
    // Over a context the toolkit hands in; the canvas is as large as its clip area. The
    // context is not copyable in the toolkit, so the canvas draws through g itself and
    // must not outlive it.
    explicit JUCECanvas(juce::Graphics& g);
    ~JUCECanvas() override;

    bool IsDirectVideo() override { return false; }
    void* GetDC() override { return nullptr; }
    int32_t LoadBitmap(char const*) override { return 0; }
    int32_t LoadBitmap(char*, unsigned long) override { return 0; }
    void FrameRect(XRect const& r) override;
    void FillRect(XRect const& r, XRGB colour) override;
    void FillRect(XRect const& r) override;
    void FrameRoundedRect(XRect const& r) override;
    void FillRoundedRect(XRect const& r) override;
    void EraseRect(XRect const& r) override;
    void Resize(int32_t width, int32_t height) override;
    void DrawCircle(int32_t x, int32_t y, int32_t radius, bool) override;
    void FillCircle(int32_t x, int32_t y, int32_t radius, bool) override;
    void DrawFillTriangle(XPoint centre, int32_t size, TriangleDirection direction) override;
    void Blit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t mode) override;
    void Blit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode) override;
    void StretchBlit(XCanvas* source, XRect const& sourceRect, XRect const& destRect, int32_t mode) override;
    void StretchBlit(XImage* image, XRect const& sourceRect, XRect const& destRect, int32_t mode) override;
    void SetXORMode(unsigned char) override {}
    void LineTo(int32_t x, int32_t y, bool) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool, bool) override;
    void FillPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) override;
    void DrawPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) override;
    void DrawArc(int32_t, int32_t, int32_t, int32_t, float, float) override {}
    using XCanvas::DrawArc;
    using XCanvas::DrawPie;
    using XCanvas::FillPie;
    void strokePath(juce::Path const& path, juce::PathStrokeType const& stroke,
                    juce::AffineTransform const& transform) override;
    void fillPath(juce::Path const& path, juce::FillType const* fill,
                  juce::AffineTransform const& transform) override;
    void SelectDC() override {}
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void DrawString(XFont* font, XPoint at, XUString const& text, int32_t count, bool) override;
    void DrawString(XRect const& r, XUString const& text, int32_t flags, int32_t) override;
    void SelectNativeRegion() override {}

    // Neither reads nor writes pixels: kept for callers that expect them.
    void PutPixel(int32_t, int32_t) {}
    XRGB GetPixel(int32_t, int32_t) { return gBlackRGB; }

    // The off-screen image (invalid for a canvas over a toolkit context); what Blit
    // copies from and what tests inspect.
    juce::Image const& GetImage() const { return m_Image; }
    // The toolkit context the canvas draws through, for drawing the toolkit's way (the
    // style's window frames); null for a canvas without one.
    juce::Graphics* GetGraphics() const { return m_Context; }

protected:
    juce::Graphics* Context() const { return m_Context; }

private:
    // The toolkit's rectangle of r, moved by the origin: left, top, |w|, |h|.
    juce::Rectangle<int> Area(XRect const& r) const;
    void MakeImage(int32_t width, int32_t height);
    // Refills path with the pie segment, moved by the origin, and takes the fore colour.
    void PieSegment(juce::Path& path, int32_t x, int32_t y, int32_t w, int32_t h, float from, float to);

    juce::Image m_Image;
    std::unique_ptr<juce::Graphics> m_OwnContext;
    juce::Graphics* m_Context = nullptr;
    // One path per shape operation, refilled on every call instead of built anew.
    juce::Path m_TrianglePath;
    juce::Path m_PiePath;
    juce::Path m_PieOutlinePath;
};

// A canvas drawn straight to the screen; nothing on this platform makes one.
class JUCEVideoCanvas : public JUCECanvas
{
public:
    explicit JUCEVideoCanvas(XQView*);

    bool IsDirectVideo() override { return true; }
    unsigned char GetAlpha() override { return 255; }
    void Resize(int32_t, int32_t) override {}
};

JUCEVideoCanvas* AllocVideoCanvas(XQView* view);
