/*
 * Shows a colour as a framed swatch whose control value is the packed colour, and sets the fore
 * colour from every value. A click opens the platform colour dialog and writes back the chosen
 * colour.
 */
#include "gui/controls/XColorPicker.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XColorDialog.h"
#include "gui/views/XColorRules.h"
#include "model/XParam.h"

namespace {

constexpr uint32_t kStepsWithoutParam = 100;

} // namespace

XQView* CreateColorPickerView()
{
    return new XColorPicker;
}

XColorPicker::XColorPicker() = default;
XColorPicker::~XColorPicker() = default;

uint32_t XColorPicker::PackColor(XRGB const& colour)
{
    // Example: red 255, green 128, blue 0 packs to 0x0080FF.
    return uint32_t(colour.r) | (uint32_t(colour.g) << 8) | (uint32_t(colour.b) << 16);
}

XRGB XColorPicker::UnpackColor(uint32_t value)
{
    // The top byte is ignored and alpha is always 255.
    return XRGB(value & 255, (value >> 8) & 255, (value >> 16) & 255, 255);
}

void XColorPicker::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
}

void XColorPicker::SetValue(uint32_t value)
{
    SetTemplateForeColor(UnpackColor(value));
    XControl::SetValue(value);
}

uint32_t XColorPicker::GetControlPixelSize()
{
    XParam* param = GetParam();
    return param != nullptr ? param->GetNumSteps() : kStepsWithoutParam;
}

bool XColorPicker::MouseDown(XPoint const& point, unsigned int button)
{
    XControl::MouseDown(point, button);
    if (!IsEnabled())
        return true;
    XRGB colour = GetTemplateForeColor();
    // A zero result means no colour was chosen, which leaves the value unchanged and sends
    // nothing.
    if (NativeColorPickerDialog(colour) != 0) {
        SetValue(PackColor(colour));
        Invoke();
    }
    MakeFocus(true);
    return true;
}

bool XColorPicker::MouseUp(XPoint const& point, unsigned int buttons)
{
    // This goes straight to the view's handler and bypasses XControl's release handling.
    return XQView::MouseUp(point, buttons);
}

void XColorPicker::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    XRGB swatch = GetTemplateForeColor();
    XRGB edge = gBlackRGB;
    if (!IsEnabled()) {
        // Both the swatch and the outline are toned with the back colour when the picker is
        // disabled.
        swatch = DisabledColor(swatch, GetTemplateBackColor());
        edge = DisabledColor(edge, GetTemplateBackColor());
    }
    canvas.SetForeColor(swatch);
    canvas.FillRect(bounds);
    canvas.SetForeColor(edge);
    canvas.FrameRect(bounds);
}
