#pragma once
// XCheckBox: the check box and the radio button, a button drawn as a small box or circle
// with its label to the right. It presses, releases, lights and talks to its parameter as
// a button does, but never blinks. A radio group is several check boxes on one parameter,
// each with its own match value: a click writes its match value, and each box of the group
// is lit exactly while the parameter holds its value. Being a radio button changes only
// the default images and how the style draws it.

#include "gui/controls/XButton.h"

class XCheckBox : public XButton
{
public:
    XCheckBox();
    XCheckBox(XRect const& frame, char const* label, bool radio);
    XCheckBox(XRect const& frame, char const* label, XParam* param, bool radio);
    ~XCheckBox() override;

    // Images by name (an empty lit or pressed name keeps what was there); unlike a
    // button's, the frame stays as it is.
    void SetImages(char const* dim, char const* lit, char const* pressed);
    // The check box font ("checkbox", else "small"), looked up once for all check boxes.
    void SetupCheckboxDefaults();
    // The frame's height becomes the dim image's.
    void AdjustBounds();

    virtual bool IsRadio() { return m_IsRadio; }
    virtual void SetIsRadio(bool radio) { m_IsRadio = radio; }

    // The parent's back colour, the control's attaching (not the button's: the width
    // stays), the default images when none were given, and the image's height.
    void AttachedToWindow() override;
    // The button's keys, then "isRadio".
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    void LabelChanged() override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // Only the control's: a check box has no third state.
    void SetValue(uint32_t value) override;
    // The focus mark goes round the label, as on the desktop, clear of the box or its
    // picture; a check box without a label is marked whole.
    void paintOverChildren(juce::Graphics& g) override;

private:
    void fitHeightToImage();

    bool m_IsRadio = false;
};

// Forgets the shared check box font (after the font cache was emptied).
void ResetCheckboxFont();
