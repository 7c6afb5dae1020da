/*
 * Paints the basic shape views. Each view's ParseDesc first lets the base view read the common
 * keys, then reads its own keys and may reshape its frame. Draw then paints into the bounds with
 * the template fore and back colours that the description or the constructor set. Fills and
 * circles take their memory from one pool per class through takeBlock and poolOf; the other views
 * use the ordinary heap. The create procedures at the end hand the four described kinds to the
 * factory.
 */
#include "gui/views/XPrimitiveViews.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/XMemPool.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

namespace {

// How many blocks of the class's size each pool chunk holds.
constexpr uint32_t kPoolObjectsPerChunk = 50;

// One pool per class, made on first use and kept for the life of the process: views may
// outlive any static that would own it.
template <class View>
XMemPool& poolOf()
{
    // The pool is created once, on the first allocation of that class, and never freed. C++ runs
    // the initialisation of a local static only once, even with several threads.
    static XMemPool* const pool = new XMemPool(sizeof(View), kPoolObjectsPerChunk, 0, "");
    return *pool;
}

template <class View>
void* takeBlock(size_t size)
{
    // A pool that cannot give a block leads to std::bad_alloc. A new-expression therefore never
    // gets a null pointer back, and the constructor never runs on one.
    if (void* block = poolOf<View>().Allocate(static_cast<uint32_t>(size)))
        return block;
    throw std::bad_alloc();
}

int32_t span(int32_t a, int32_t b)
{
    // The length between two coordinates, whatever their order: span(30, 10) is 20.
    return std::abs(b - a);
}

XRect shrunkByOne(XRect const& r)
{
    // Each side moves one pixel inward, so a 20 by 20 rectangle becomes 18 by 18.
    return XRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
}

int32_t radiusOf(XRect const& r)
{
    // Half the smaller side, rounded down: a 21 by 30 rectangle gives 10.
    return std::min(span(r.left, r.right), span(r.top, r.bottom)) / 2;
}

} // namespace

// ---- XFill ------------------------------------------------------------------------------

XFill::XFill() = default;

XFill::XFill(XRect const& frame, XRGB const& colour, long resizeMask) : XQView(frame)
{
    SetTemplateForeColor(colour);
    // The long mask is narrowed to the 32-bit value SetResizeMask takes.
    SetResizeMask(static_cast<int32_t>(resizeMask));
}

XFill::~XFill() = default;

void* XFill::operator new(size_t size)
{
    return takeBlock<XFill>(size);
}

void XFill::operator delete(void* block, size_t size)
{
    poolOf<XFill>().Free(block, static_cast<uint32_t>(size));
}

void XFill::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    int32_t size = 0;
    // A missing "effectsize" keeps the current depth, 4 unless set before. A found value is cut to
    // 16 bits.
    if (desc.FindInt32("effectsize", &size) == kXNoErr)
        m_EffectSize = static_cast<int16_t>(size);
    char const* effect = nullptr;
    // Any other effect word, or none, leaves the effect as it was.
    if (desc.FindString("effect", &effect) == kXNoErr && effect != nullptr && std::strcmp(effect, "sunken") == 0)
        m_Effect = kSunken;
}

void XFill::Draw(XCanvas& canvas)
{
    XRect const r = GetBounds(true);
    XRGB const fore = GetTemplateForeColor();
    canvas.SetForeColor(fore);
    // A plain fill uses the fore colour just set on the canvas. A sunken fill hands both template
    // colours and the depth to the canvas's sunken fill.
    if (m_Effect == kPlain)
        canvas.FillRect(r);
    else if (m_Effect == kSunken)
        canvas.FillSunkenRect(r, fore, GetTemplateBackColor(), m_EffectSize);
}

// ---- XCircle ----------------------------------------------------------------------------

XCircle::XCircle()
{
    SetTransparent(true);
}

XCircle::~XCircle() = default;

void* XCircle::operator new(size_t size)
{
    return takeBlock<XCircle>(size);
}

void XCircle::operator delete(void* block, size_t size)
{
    poolOf<XCircle>().Free(block, static_cast<uint32_t>(size));
}

void XCircle::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    int32_t width = 0;
    // A "linewidth" of 0 or below is ignored, so the outline count stays at least 1. "filled" is
    // read second and wins over any line width by setting 0.
    if (desc.FindInt32("linewidth", &width) == kXNoErr && width > 0)
        m_LineWidth = width;
    // The only way a description asks for the filled disc: no line width selects it.
    char const* effect = nullptr;
    if (desc.FindString("effect", &effect) == kXNoErr && effect != nullptr && std::strcmp(effect, "filled") == 0)
        m_LineWidth = 0;

    XRect frame = GetFrame();
    int32_t const w = span(frame.left, frame.right);
    int32_t const h = span(frame.top, frame.bottom);
    // Example: a 30 by 20 frame has w 30 and h 20, so right becomes left + 20 and the frame is 20
    // by 20. A square frame is left alone.
    if (w == h)
        return;
    if (w < h)
        frame.bottom = frame.top + w;
    else
        frame.right = frame.left + h;
    SetFrame(frame);
}

void XCircle::Draw(XCanvas& canvas)
{
    XRect r = GetBounds(true);
    XRGB const fore = GetTemplateForeColor();
    if (m_LineWidth > 0) {
        canvas.SetForeColor(fore);
        // Each pass draws one outline, then shrinks the rectangle by a pixel per side. Three
        // outlines in a 20 by 20 view have radii 10, 9 and 8, each centred at the shrunken
        // rectangle's top left plus its radius.
        for (int32_t i = 0; i < m_LineWidth; ++i) {
            int32_t const radius = radiusOf(r);
            canvas.DrawCircle(r.left + radius, r.top + radius, radius, true);
            r = shrunkByOne(r);
        }
    } else if (m_LineWidth == 0) {
        // The disc is two fills. First comes the full circle in the colour ScaledColor makes from
        // fore with 50. Then a circle one pixel smaller all round is filled in fore itself, which
        // leaves the outer ring as the rim.
        int32_t radius = radiusOf(r);
        canvas.SetForeColor(ScaledColor(fore, 50));
        canvas.FillCircle(r.left + radius, r.top + radius, radius, true);
        r = shrunkByOne(r);
        radius = radiusOf(r);
        canvas.SetForeColor(fore);
        canvas.FillCircle(r.left + radius, r.top + radius, radius, true);
    }
}

// ---- XFrame -----------------------------------------------------------------------------

XFrame::XFrame() = default;
XFrame::~XFrame() = default;

void XFrame::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    int32_t width = 0;
    if (desc.FindInt32("framewidth", &width) == kXNoErr && width > 0)
        m_FrameWidth = static_cast<uint32_t>(width);
}

void XFrame::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    // Nothing is painted when the view cannot draw or has no style; otherwise the style draws the
    // frame with the configured width.
    if (XStyle* style = GetStyle())
        style->DrawFrame(this, GetBounds(true), canvas, m_FrameWidth);
}

// ---- XLine ------------------------------------------------------------------------------

XLine::XLine() = default;
XLine::~XLine() = default;

void XLine::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    bool found = false;
    XPoint point;
    // Entries 0 and 1 are read separately. When only one is present, the other end keeps whatever
    // value it already held.
    if (desc.FindPoint("location", point, 0) == kXNoErr) {
        m_Start = point;
        found = true;
    }
    if (desc.FindPoint("location", point, 1) == kXNoErr) {
        m_End = point;
        found = true;
    }

    XRect frame = GetFrame();
    if (found) {
        // A description may name the right end first; the frame always runs left to right
        // and the ends keep their order, so such a line still shows where it was put.
        frame = XRect(std::min(m_Start.x, m_End.x), std::min(m_Start.y, m_End.y), std::max(m_Start.x, m_End.x),
                      std::max(m_Start.y, m_End.y));
        // The frame is set before the ends are converted out of the parent's coordinates, so the
        // conversion uses the new frame and the ends become positions inside the view.
        SetFrame(frame);
        ConvertFromParent(&m_Start);
        ConvertFromParent(&m_End);
    } else {
        // Without locations, the line runs from the view's top left to its bottom right corner,
        // the frame's diagonal.
        m_Start = XPoint(0, 0);
        m_End = XPoint(Width(), Height());
    }

    // Flatness is tested before widening, so the transparency below follows the described shape. A
    // frame with no height becomes one pixel high; one with no width becomes one pixel wide.
    bool const flat = frame.bottom == frame.top;
    bool const upright = frame.right == frame.left;
    if (upright) {
        frame.right += 1;
        SetFrame(frame);
    }
    if (flat) {
        frame.bottom += 1;
        SetFrame(frame);
    }
    // A straight line fills its whole one-pixel frame; a slanted one shows what lies
    // around it.
    SetTransparency(!(flat || upright), GetTemplateBackColor());
}

void XLine::Draw(XCanvas& canvas)
{
    canvas.SetForeColor(GetTemplateForeColor());
    canvas.SetBackColor(GetTemplateBackColor());
    canvas.SetPenWidth(1);
    canvas.SetPenPos(m_Start);
    canvas.LineTo(m_End.x, m_End.y, true);
}

// ---- XGradient --------------------------------------------------------------------------

XGradient::XGradient() = default;

XGradient::XGradient(XRect const& frame, XRGB const& start, XRGB const& end, bool split, bool horizontal,
                     float opacity)
{
    SetFrame(frame);
    m_Horizontal = horizontal;
    m_Split = split;
    SetTemplateBackColor(start);
    SetTemplateForeColor(end);
    SetOpacity(opacity);
}

XGradient::~XGradient() = default;

void XGradient::SetOpacity(float opacity)
{
    // Example: 0.5 gives 127.5, stored as 127. Negative input and NaN fail the greater-than test
    // and give 0; 1.0 or more gives 255.
    float const scaled = opacity * 255.0f;
    if (!(scaled > 0.0f))
        m_Opacity = 0;
    else if (scaled >= 255.0f)
        m_Opacity = 255;
    else
        m_Opacity = static_cast<uint8_t>(scaled);
}

void XGradient::Draw(XCanvas& canvas)
{
    XRect const r = GetBounds(true);
    XRGB const start = GetTemplateBackColor();
    XRGB const end = GetTemplateForeColor();
    canvas.SetAlpha(m_Opacity);
    // An opaque gradient first fills the whole bounds with the start colour, under the gradient,
    // at the set alpha.
    if (!IsTransparent())
        canvas.FillRect(r, start);
    if (!m_Split) {
        // The last argument is true for a vertical run, so a horizontal gradient passes false.
        canvas.FillGradient(r, start, end, !m_Horizontal);
        return;
    }
    if (m_Horizontal) {
        // Split: the first half runs from start to end, the second from end to start, mirrored
        // about the middle. A width of 100 gives halves of 50 beginning at r.left and r.left + 50.
        int32_t const half = (r.right - r.left) / 2;
        canvas.FillGradient(XRect(r.left, r.top, r.left + half, r.bottom), start, end, false);
        canvas.FillGradient(XRect(r.left + half, r.top, r.left + 2 * half, r.bottom), end, start, false);
    } else {
        int32_t const half = (r.bottom - r.top) / 2;
        canvas.FillGradient(XRect(r.left, r.top, r.right, r.top + half), start, end, true);
        canvas.FillGradient(XRect(r.left, r.top + half, r.right, r.top + 2 * half), end, start, true);
    }
}

// ---- Factory ------------------------------------------------------------------------------

XQView* CreateFillView()
{
    // Fills and circles come from their class pools through their own operator new; frames and
    // lines come from the ordinary heap.
    return new XFill;
}

XQView* CreateCircleView()
{
    return new XCircle;
}

XQView* CreateFrameView()
{
    return new XFrame;
}

XQView* CreateLineView()
{
    return new XLine;
}
