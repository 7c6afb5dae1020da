#pragma once
// The small buttons of windows and the toggle switch: buttons with one or two operations
// of their own.
//  - XCloseBox: when it joins a window it aims the close request (10000006) at its
//    top-level view, unless it was given a message of its own.
//  - XMinimizeButton, XMaximizeButton: plain buttons; the window connects their
//    clickSignal to its Minimize and Maximize.
//  - XToggleSwitch: invokes its message already at the press, marked "isDown".
// The three window buttons are drawn by the style with a glyph over the button's body.

#include "gui/controls/XButton.h"
#include "gui/views/XGuiHooks.h"

class XQPopupWindow;

class XCloseBox : public XButton
{
public:
    // The button's colours, then "closeButtonDim" and "closeButtonLit" of the skin.
    XCloseBox();
    ~XCloseBox() override;

    // Neither the control's nor the button's attaching: names itself "closeBox", takes the
    // close request when it has no message, and lets go of any parameter.
    void AttachedToWindow() override;
    void Draw(XCanvas& canvas) override;
};

class XMinimizeButton : public XButton
{
public:
    XMinimizeButton();
    ~XMinimizeButton() override;

    void Draw(XCanvas& canvas) override;
};

class XMaximizeButton : public XButton
{
public:
    XMaximizeButton();
    ~XMaximizeButton() override;

    void Draw(XCanvas& canvas) override;
};

class XToggleSwitch : public XButton
{
public:
    XToggleSwitch();
    ~XToggleSwitch() override;

    // The button's press, no repeats, then the message with "isDown" at every press.
    bool MouseDown(XPoint const& point, unsigned int button) override;
};

// The title-bar button a window that draws its own frame asks for (the view system's
// makeWindowButton hook): a close box, or a maximise or minimise button whose click is
// connected to the window's Maximize or Minimize. The window adds, places and owns it.
XQView* MakeWindowButton(XWindowButtonKind kind, XQPopupWindow* window);
