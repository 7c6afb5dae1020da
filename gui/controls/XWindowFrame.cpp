/*
 * Draws window decoration inside a view tree. XWindowFrame takes skin colours when built, a title
 * offset from its description, and eight picture slots, and leaves its body to the style.
 * XTitleBar fills the first three slots with skin pictures when attached and paints them around
 * the shared shadowed title.
 */
#include "gui/controls/XWindowFrame.h"

#include <cstdlib>

#include "gui/controls/XControl.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

char const* kImagePath = "Widgets\\windowBg";

namespace {

constexpr int32_t kTitleFlags = 1; // left-aligned

} // namespace

// ---- XWindowFrame ---------------------------------------------------------------------------

XWindowFrame::XWindowFrame()
{
    XRGB colour;
    // Where the skin lacks a colour, the template colour keeps its default; one variable serves
    // both lookups, since each find that succeeds overwrites it.
    if (FindSkinColor("windowBack", colour))
        SetTemplateBackColor(colour);
    if (FindSkinColor("windowTitleText", colour))
        SetTemplateTextColor(colour);
}

XWindowFrame::~XWindowFrame() = default;

void XWindowFrame::AttachedToWindow()
{
    XQView::AttachedToWindow();
}

void XWindowFrame::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    int32_t offset = 0;
    // Without the key the offset stays at its default of 1.
    if (desc.FindInt32("textvoffset", &offset) == kXNoErr)
        m_TextVOffset = offset;
}

void XWindowFrame::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawWindowFrame(this, GetBounds(true), canvas);
}

void XWindowFrame::SetImage(char const* name, wfImagePos position)
{
    if (name == nullptr)
        return;
    XImage* image = XResourceMgr::Instance()->GetImage(XString(name), false);
    // A name the resource manager does not know, or a position outside 0 to 7, leaves the slot as
    // it was.
    if (image != nullptr && position >= 0 && position < kWFImageCount)
        m_FrameImages[position] = image;
}

XImage* XWindowFrame::GetImage(wfImagePos position) const
{
    return position >= 0 && position < kWFImageCount ? m_FrameImages[position] : nullptr;
}

void XWindowFrame::DrawTitle(XCanvas& canvas, XRect rect)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XUString title(GetLabel());
    title.MakeUpperCase();
    XRGB const fore = GetTemplateForeColor();
    // The shadow goes first and the text over it: with offset 1 the shadow's top is rect.top + 1
    // and the text's is rect.top, one pixel up and left of its shadow.
    canvas.SetForeColor(ScaledColor(fore, 40));
    canvas.DrawString(XRect(rect.left + 1, rect.top + m_TextVOffset, rect.right + 1, rect.bottom + m_TextVOffset),
                      title, kTitleFlags, -1);
    canvas.SetForeColor(fore);
    canvas.DrawString(XRect(rect.left, rect.top + m_TextVOffset - 1, rect.right, rect.bottom + m_TextVOffset - 1),
                      title, kTitleFlags, -1);
}

// ---- XTitleBar ------------------------------------------------------------------------------

XTitleBar::XTitleBar() = default;
XTitleBar::~XTitleBar() = default;

void XTitleBar::AttachedToWindow()
{
    XWindowFrame::AttachedToWindow();
    // The folder is ours and fixed; the piece names are appended as text.
    static char const* const pieces[] = {"titleBarLeft.png", "titleBarRight.png", "titleBarMid.png"};
    // Only empty slots are looked up, so a picture set before attaching stays; i runs from
    // kWFTitleLeft to kWFTitleMid.
    for (int32_t i = 0; i < 3; ++i) {
        if (m_FrameImages[i] != nullptr)
            continue;
        XString name(kImagePath);
        name += "\\";
        name += pieces[i];
        SetImage(name.CStr(), static_cast<wfImagePos>(i));
    }
    if (XImage* left = m_FrameImages[kWFTitleLeft]) {
        // The height follows the left cap, and the width stays as placed.
        XRect frame = GetFrame();
        frame.bottom = frame.top + left->GetHeight();
        SetFrame(frame);
    }
}

void XTitleBar::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    // The bar is erased first, so a bar missing any picture still shows its background.
    canvas.EraseRect(bounds);
    XImage* left = m_FrameImages[kWFTitleLeft];
    XImage* right = m_FrameImages[kWFTitleRight];
    XImage* mid = m_FrameImages[kWFTitleMid];
    if (left == nullptr || right == nullptr || mid == nullptr)
        return;
    int32_t const w0 = left->GetWidth();
    int32_t const h0 = left->GetHeight();
    int32_t const w1 = right->GetWidth();
    int32_t const h1 = right->GetHeight();
    canvas.DrawImage(left, XRect(0, 0, w0, h0), kBlitCopy);
    canvas.DrawImage(right, XRect(bounds.right - w1, bounds.top, bounds.right, bounds.top + h1), kBlitCopy);
    // The middle piece is stretched across the gap between the caps, and the title goes in the
    // same rect. For a 300-wide bar with caps 20 and 30 wide, both span x 20 to 270.
    canvas.DrawImage(mid, mid->GetBounds(), XRect(w0, 0, bounds.right - w1, h0), kBlitCopy);
    DrawTitle(canvas, XRect(w0, 0, bounds.right - w1, h0));
}

XQView* CreateWindowFrameView()
{
    return new XWindowFrame;
}

XQView* CreateTitleBarView()
{
    return new XTitleBar;
}
