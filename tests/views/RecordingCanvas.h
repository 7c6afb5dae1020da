/*
 * Each override turns its arguments into text with the static helpers Rect and Colour and passes
 * it to Note, which appends it to calls in arrival order. A colour that the call does not carry is
 * read from the canvas's current fore or back colour, so the record shows whatever was set before
 * the call. Some overrides route through others, so one request can be recorded under another
 * operation's name. Device hooks do nothing, and loads read nothing.
 */
#pragma once
// A canvas that draws nothing and writes down every drawing call it receives, with its
// arguments and the colour in force, so that tests can check what a view or the style
// asked for without reading pixels. The built-in drawing of XCanvas (frames, gradients,
// translucent fills) still runs and shows up as the primitive calls it makes.
//
// Each call is one text: the operation's name, then its arguments, e.g.
//   "FillRect 0,0,10,10 #ff102030"   (rectangle, colour as alpha-red-green-blue)
//   "DrawLine 1,2-5,2 #ff000000 w1"  (from, to, fore colour, pen width)
//   "DrawString 0,0,50,20 'OK' f164" (rectangle, text, flags)

#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"

#include <cstdio>
#include <string>
#include <vector>

class RecordingCanvas : public XCanvas
{
public:
    explicit RecordingCanvas(int32_t width = 100, int32_t height = 100) : XCanvas(width, height) {}

    // The class never clears this list, so a test that wants only later calls must clear it
    // itself.
    std::vector<std::string> calls;

    // The calls whose text starts with prefix.
    std::vector<std::string> CallsStartingWith(std::string const& prefix) const
    {
        std::vector<std::string> found;
        // With an empty prefix, every call matches; a call shorter than the prefix never matches.
        for (std::string const& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                found.push_back(c);
        return found;
    }

    static std::string Rect(XRect const& r)
    {
        // The rectangle is written as its four edges, not as width and height: XRect(2,3,12,8)
        // becomes "2,3,12,8".
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    static std::string Colour(XRGB const& c)
    {
        char text[16];
        // Alpha comes first. The result is at most nine characters plus the terminator, which fits
        // in the 16-byte buffer.
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.a, c.r, c.g, c.b);
        return text;
    }

    bool IsDirectVideo() override { return false; }
    void* GetDC() override { return nullptr; }
    // Both loads ignore their input and return 0 without reading any file or bytes.
    int32_t LoadBitmap(char const*) override { return 0; }
    int32_t LoadBitmap(char*, unsigned long) override { return 0; }
    void FrameRect(XRect const& r) override { Note("FrameRect " + Rect(r) + " " + Colour(m_ForeColor)); }
    void FillRect(XRect const& r, XRGB colour) override { Note("FillRect " + Rect(r) + " " + Colour(colour)); }
    // This forwards with the fore colour, so it is recorded exactly like an explicit FillRect in
    // that colour, and a test cannot tell the two apart.
    void FillRect(XRect const& r) override { FillRect(r, m_ForeColor); }
    void FrameRoundedRect(XRect const& r) override { Note("FrameRoundedRect " + Rect(r) + " " + Colour(m_ForeColor)); }
    void FillRoundedRect(XRect const& r) override { Note("FillRoundedRect " + Rect(r) + " " + Colour(m_ForeColor)); }
    // Erasing records the back colour, unlike the other fills, which record the fore colour.
    void EraseRect(XRect const& r) override { Note("EraseRect " + Rect(r) + " " + Colour(m_BackColor)); }
    void Resize(int32_t w, int32_t h) override
    {
        // The bounds are updated before recording, so base-class drawing after a resize sees the
        // new size.
        SetBounds(XRect(0, 0, w, h));
        Note("Resize " + std::to_string(w) + "," + std::to_string(h));
    }
    void DrawCircle(int32_t x, int32_t y, int32_t radius, bool) override
    {
        // The trailing bool argument is not recorded, here and in FillCircle.
        Note("DrawCircle " + std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(radius) + " " +
             Colour(m_ForeColor));
    }
    void FillCircle(int32_t x, int32_t y, int32_t radius, bool) override
    {
        Note("FillCircle " + std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(radius) + " " +
             Colour(m_ForeColor));
    }
    void Blit(XCanvas*, XRect const& s, XRect const& d, int32_t mode) override
    {
        Note("BlitCanvas " + Rect(s) + " -> " + Rect(d) + " m" + std::to_string(mode));
    }
    void Blit(XImage* image, XRect const& s, XRect const& d, int32_t mode) override
    {
        // A null image is marked with "null " before the source rectangle rather than being
        // skipped.
        Note("BlitImage " + std::string(image ? "" : "null ") + Rect(s) + " -> " + Rect(d) + " m" +
             std::to_string(mode));
    }
    void StretchBlit(XCanvas*, XRect const& s, XRect const& d, int32_t mode) override
    {
        Note("StretchBlitCanvas " + Rect(s) + " -> " + Rect(d) + " m" + std::to_string(mode));
    }
    void StretchBlit(XImage* image, XRect const& s, XRect const& d, int32_t mode) override
    {
        Note("StretchBlitImage " + std::string(image ? "" : "null ") + Rect(s) + " -> " + Rect(d) + " m" +
             std::to_string(mode));
    }
    void SetXORMode(unsigned char) override {}
    void LineTo(int32_t x, int32_t y, bool) override
    {
        // The line is recorded before the pen moves. Moving it first would record a zero-length
        // line from the new point to itself.
        DrawLine(m_PenPos.x, m_PenPos.y, x, y, false, false);
        m_PenPos = XPoint(x, y);
    }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool, bool) override
    {
        Note("DrawLine " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
             std::to_string(y2) + " " + Colour(m_ForeColor) + " w" + std::to_string(m_PenWidth));
    }
    void FillPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) override
    {
        // x, y, w and h become edges: (1,2,10,5) gives "1,2,11,7". std::to_string prints angles
        // with six decimals, so 0.5 becomes "0.500000".
        Note("FillPie " + Rect(XRect(x, y, x + w, y + h)) + " " + std::to_string(from) + ":" + std::to_string(to));
    }
    void DrawPie(int32_t x, int32_t y, int32_t w, int32_t h, float from, float to, bool) override
    {
        Note("DrawPie " + Rect(XRect(x, y, x + w, y + h)) + " " + std::to_string(from) + ":" + std::to_string(to));
    }
    void DrawArc(int32_t x, int32_t y, int32_t w, int32_t h, float, float) override
    {
        // Only the box is recorded; the angles are dropped.
        Note("DrawArc " + Rect(XRect(x, y, x + w, y + h)));
    }
    using XCanvas::DrawArc;
    using XCanvas::DrawPie;
    using XCanvas::FillPie;
    void SelectDC() override {}
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void DrawString(XFont* font, XPoint at, XUString const& text, int32_t count, bool) override
    {
        // The point form is recorded as "DrawStringAt", apart from the rectangle form. It records
        // the count given, and " nofont" when no font is passed.
        Note("DrawStringAt " + std::to_string(at.x) + "," + std::to_string(at.y) + " '" + text.CStr() + "' n" +
             std::to_string(count) + (font ? "" : " nofont"));
    }
    void DrawString(XRect const& r, XUString const& text, int32_t flags, int32_t) override
    {
        // The last int argument is not recorded.
        Note("DrawString " + Rect(r) + " '" + text.CStr() + "' f" + std::to_string(flags) + " " +
             Colour(m_ForeColor));
    }
    void SelectNativeRegion() override {}

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
};
