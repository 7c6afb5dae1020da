#pragma once
// Primitive drawing views: one basic shape each, painted into the view's frame with the
// view's own fore and back colours, so that descriptions can place panels, separators,
// borders and indicators without images. The factory makes the first four as "fill",
// "circle", "frame" and "line"; the gradient is built in code only.
//
// XFill     a filled rectangle, plain or sunken.
// XCircle   concentric one-pixel outlines, or a disc with a rim at half its brightness.
// XFrame    a rectangular frame (its label set into the top edge) as the style draws it.
// XLine     a straight line between two points.
// XGradient a colour gradient, over the whole view or mirrored about its middle.

#include <cstddef>
#include <cstdint>

#include "foundation/XValueTypes.h"
#include "gui/views/XQView.h"

class XCanvas;
class XMessage;

class XFill : public XQView
{
public:
    enum Effect : int32_t { kPlain = 0, kSunken = 1 };

    XFill();
    // The fore colour becomes colour and the resize mask resizeMask.
    XFill(XRect const& frame, XRGB const& colour, long resizeMask);
    ~XFill() override;

    // "effectsize" (depth of the sunken edges) and "effect": exactly "sunken" sinks it.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    virtual bool SupportsNewDraw() { return true; }

    int32_t GetEffect() const { return m_Effect; }
    int16_t GetEffectSize() const { return m_EffectSize; }

    // Fills and circles are made and dropped in numbers by descriptions: they come from a
    // pool of their own.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    int32_t m_Effect = kPlain;
    int16_t m_EffectSize = 4;
};

class XCircle : public XQView
{
public:
    // Transparent: only the circle is painted over what lies behind it.
    XCircle();
    ~XCircle() override;

    // "linewidth" above 0 sets the number of outlines; "effect" "filled" makes it a disc.
    // The frame then becomes the square of its smaller side, anchored at its top left.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    virtual bool SupportsNewDraw() { return true; }

    int32_t GetLineWidth() const { return m_LineWidth; }
    // 0 draws a filled disc; below 0 nothing.
    void SetLineWidth(int32_t width) { m_LineWidth = width; }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    int32_t m_LineWidth = 1;
};

class XFrame : public XQView
{
public:
    XFrame();
    ~XFrame() override;

    // A frame is decoration only: the style has nothing to polish on it.
    void AttachedToWindow() override {}
    // "framewidth" above 0.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    virtual bool SupportsNewDraw() { return true; }

    uint32_t GetFrameWidth() const { return m_FrameWidth; }
    void SetFrameWidth(uint32_t width) { m_FrameWidth = width; }

private:
    uint32_t m_FrameWidth = 1;
};

class XLine : public XQView
{
public:
    XLine();
    ~XLine() override;

    // "location" entries 0 and 1 are the two ends in the parent's coordinates; the frame
    // becomes the box around them (at least one pixel wide and high). Without them the
    // line is the diagonal of the described frame. A slanted line is transparent; a
    // horizontal or vertical one fills its one-pixel frame.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    virtual bool SupportsNewDraw() { return true; }

    XPoint GetStart() const { return m_Start; }
    XPoint GetEnd() const { return m_End; }

private:
    XPoint m_Start;
    XPoint m_End;
};

class XGradient : public XQView
{
public:
    XGradient();
    // The back colour is the start colour and the fore colour the end colour.
    XGradient(XRect const& frame, XRGB const& start, XRGB const& end, bool split, bool horizontal, float opacity);
    ~XGradient() override;

    void Draw(XCanvas& canvas) override;

    void SetStartColor(XRGB const& colour) { SetTemplateBackColor(colour); }
    void SetEndColor(XRGB const& colour) { SetTemplateForeColor(colour); }
    // 0..1, kept as 0..255 (truncated, limited).
    void SetOpacity(float opacity);
    void SetIsHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    void SetIsVertical(bool vertical) { m_Horizontal = !vertical; }
    void SetSplit(bool split) { m_Split = split; }

    uint8_t GetOpacity() const { return m_Opacity; }
    bool IsHorizontal() const { return m_Horizontal; }
    bool IsSplit() const { return m_Split; }

private:
    bool m_Horizontal = true;
    bool m_Split = false;
    uint8_t m_Opacity = 255;
};

// The factory's create procedures.
XQView* CreateFillView();
XQView* CreateCircleView();
XQView* CreateFrameView();
XQView* CreateLineView();
