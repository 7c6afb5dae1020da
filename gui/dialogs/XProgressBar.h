#pragma once
// XProgressBar: the bar of the progress dialogs ("progressbar" in templates). It shows its
// parameter's value as the filled part of a rounded track, from the parameter's minimum
// (empty) to its maximum (full), in the skin's colours: "scrollbarBack" for the track and
// "buttonLit" for the filled part, unless the description gives back and fore colours.
// It takes no input.

#include "gui/controls/XControl.h"

class XProgressBar : public XControl
{
public:
    XProgressBar();
    ~XProgressBar() override;

    // The filled part, 0 to 1: where the parameter's value lies in its range.
    double GetFraction();

    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    // Repaints whenever the value moves, however little.
    void ChangedParam(XParam* param) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;

private:
    bool m_OwnColours = false;
};
