#pragma once
// XColorPicker: a colour swatch. Its control value is a colour packed into an integer (red
// in bits 0..7, green 8..15, blue 16..23; the top byte is not used), shown as a filled
// rectangle with a black outline. A click offers the colour in the platform's colour
// dialog; a colour chosen there becomes the value and is sent with the control's message.

#include <cstdint>

#include "gui/controls/XControl.h"

class XColorPicker : public XControl
{
public:
    XColorPicker();
    ~XColorPicker() override;

    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    // An enabled picker opens the colour dialog and takes the keyboard focus.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // The fore colour follows the value.
    void SetValue(uint32_t value) override;
    // The parameter's step count (100 without one): a bound picker shows the step index.
    uint32_t GetControlPixelSize() override;

    static uint32_t PackColor(XRGB const& colour);
    static XRGB UnpackColor(uint32_t value);
};

// The factory's create procedure for "colorpicker".
XQView* CreateColorPickerView();
