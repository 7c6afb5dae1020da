/*
 * Implements the check box and the radio button on top of the button. Each constructor applies the
 * shared check box font, which is kept in a file-level variable until ResetCheckboxFont clears it.
 * Attaching to a window fills in the default images for the radio or check kind and borrows the
 * lit image when there is no pressed one. It then sets the frame's height to the dim image's
 * height. Drawing passes the value, the lit state and the press to the style, and the focus mark
 * is painted over the children around the label only.
 */
#include "gui/controls/XCheckBox.h"

#include <algorithm>

#include "gui/views/JUCECanvas.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

namespace {

// The check box font, looked up once for every check box (and again after a reset).
XRememberedFont sDefCheckboxFont;

XImage* imageNamed(char const* name)
{
    // A null or empty name gives no image, so the resource manager is never asked for an empty
    // name.
    if (name == nullptr || *name == 0)
        return nullptr;
    return XResourceMgr::Instance()->GetImage(XString(name));
}

} // namespace

void ResetCheckboxFont()
{
    sDefCheckboxFont = XRememberedFont();
}

XCheckBox::XCheckBox()
{
    SetupCheckboxDefaults();
}

XCheckBox::XCheckBox(XRect const& frame, char const* label, bool radio)
    : XButton(frame, label, static_cast<XParam*>(nullptr)), m_IsRadio(radio)
{
    SetupCheckboxDefaults();
}

XCheckBox::XCheckBox(XRect const& frame, char const* label, XParam* param, bool radio)
    : XButton(frame, label, param), m_IsRadio(radio)
{
    SetupCheckboxDefaults();
}

XCheckBox::~XCheckBox() = default;

void XCheckBox::SetupCheckboxDefaults()
{
    // The font is looked up only while none is remembered; when the style has no "checkbox" font,
    // "small" is used instead.
    if (sDefCheckboxFont == nullptr) {
        sDefCheckboxFont = XStyle::GetFont("checkbox", false);
        if (sDefCheckboxFont == nullptr)
            sDefCheckboxFont = XStyle::GetFont("small", true);
    }
    if (sDefCheckboxFont != nullptr)
        SetFont(sDefCheckboxFont);
}

void XCheckBox::SetImages(char const* dim, char const* lit, char const* pressed)
{
    // An empty dim name clears the dim image, while empty lit and pressed names keep the current
    // ones.
    XImage* const dimImage = imageNamed(dim);
    XImage* const litImage = lit != nullptr && *lit != 0 ? imageNamed(lit) : GetImageLit();
    XImage* const pressedImage = pressed != nullptr && *pressed != 0 ? imageNamed(pressed) : GetImagePressed();
    SetImageFields(dimImage, litImage, pressedImage);
    Invalidate(GetBounds(true));
}

void XCheckBox::fitHeightToImage()
{
    if (XImage* dim = GetImageDim()) {
        // As tall as the image: its bottom row lies inside the frame.
        XRect frame = GetFrame();
        // Example: with top 10 and a 16-pixel image, bottom becomes 26.
        frame.bottom = frame.top + dim->GetHeight();
        SetFrame(frame);
    }
}

void XCheckBox::AdjustBounds()
{
    fitHeightToImage();
}

void XCheckBox::AttachedToWindow()
{
    if (XQView* parent = GetParent())
        SetTemplateBackColor(parent->GetTemplateBackColor());
    XControl::AttachedToWindow();
    // Defaults apply only when no dim image was given, for instance through SetImages or the
    // description.
    if (GetImageDim() == nullptr) {
        if (m_IsRadio)
            SetImageFields(imageNamed("widgets\\radioDim.png"), imageNamed("widgets\\radioLit.png"),
                           imageNamed("widgets\\radioPressed.png"));
        else
            SetImageFields(imageNamed("widgets\\checkBoxDim.png"), imageNamed("widgets\\checkBoxLit.png"),
                           imageNamed("widgets\\checkBoxPressed.png"));
    }
    // Without a pressed image, the lit one is used for it, so a press still shows the lit picture.
    if (GetImagePressed() == nullptr)
        SetImageFields(GetImageDim(), GetImageLit(), GetImageLit());
    // An image with alpha lets the parent show through, so the control must not claim to be
    // opaque.
    if (GetImageDim() != nullptr && GetImageDim()->hasAlphaChannel())
        setOpaque(false);
    fitHeightToImage();
    SetTransparent(true);
}

void XCheckBox::ParseDesc(XMessage& desc)
{
    XButton::ParseDesc(desc);
    bool radio = false;
    // A description without "isRadio" keeps the kind set by the constructor.
    if (desc.FindBool("isRadio", &radio) == kXNoErr)
        m_IsRadio = radio;
}

void XCheckBox::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    uint32_t const value = GetValue();
    // Recording the drawn value lets XControl::SetValue skip the repaint when a later value equals
    // it.
    SetDrawnValue(value);
    if (XStyle* style = GetStyle())
        style->DrawCheckBox(this, GetDrawBounds(true), canvas, IsLit(value), IsPressedInside());
}

void XCheckBox::LabelChanged()
{
    fitHeightToImage();
    Invalidate(GetBounds(true));
}

bool XCheckBox::MouseUp(XPoint const& point, unsigned int buttons)
{
    bool const handled = XButton::MouseUp(point, buttons);
    // The whole box is repainted after a release, so the new lit state shows whatever the button
    // did.
    Invalidate(GetBounds(true));
    return handled;
}

void XCheckBox::SetValue(uint32_t value)
{
    XControl::SetValue(value);
}

void XCheckBox::paintOverChildren(juce::Graphics& g)
{
    if (!ShowsFocusMark())
        return;
    XStyle* style = GetStyle();
    if (style == nullptr)
        return;
    XRect area = GetBounds(true);
    XFont* font = GetFont();
    if (GetLabel().Length() != 0 && font != nullptr) {
        // The box as the style draws it: the picture, else a square of the height; the
        // label starts 8 pixels after it.
        XImage* picture = GetImageDim();
        // Example: with left 0, bottom 15, no picture and a 40-pixel label, boxRight is 14, left
        // becomes 18 and right is at most 66.
        int32_t const boxRight =
            picture != nullptr ? area.left + picture->GetWidth() : area.left + (area.bottom - area.top) - 1;
        int32_t const textWidth = font->GetTextWidth(XUString(GetLabel()), true);
        area.left = boxRight + 4;
        area.right = std::min(area.right, boxRight + 8 + textWidth + 4);
    }
    JUCECanvas canvas(g);
    style->DrawFocusMark(this, area, canvas);
}
