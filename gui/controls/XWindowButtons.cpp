#include "gui/controls/XWindowButtons.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

// ---- Close box ------------------------------------------------------------------------------

XCloseBox::XCloseBox()
{
    XRGB colour = GetDimColor();
    if (FindSkinColor("closeButtonDim", colour))
        SetDimColor(colour);
    colour = GetLitColor();
    if (FindSkinColor("closeButtonLit", colour))
        SetLitColor(colour);
}

XCloseBox::~XCloseBox() = default;

void XCloseBox::AttachedToWindow()
{
    if (GetMessage() == nullptr) {
        SetName("closeBox");
        SetMessage(new XMessage(kXMsgCloseRequested));
        if (XQView* top = GetTopLevelView())
            SetTarget(top, nullptr);
    }
    if (GetParam() != nullptr)
        SetParam(nullptr);
}

void XCloseBox::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawCloseBox(this, GetDrawBounds(true), canvas, IsLit(GetValue()), IsDown());
}

// ---- Minimise and maximise ------------------------------------------------------------------

XMinimizeButton::XMinimizeButton() = default;
XMinimizeButton::~XMinimizeButton() = default;

void XMinimizeButton::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawMinimizeButton(this, GetDrawBounds(true), canvas, IsLit(GetValue()), IsDown());
}

XMaximizeButton::XMaximizeButton() = default;
XMaximizeButton::~XMaximizeButton() = default;

void XMaximizeButton::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawMaximizeButton(this, GetDrawBounds(true), canvas, IsLit(GetValue()), IsDown());
}

// ---- Toggle switch --------------------------------------------------------------------------

XToggleSwitch::XToggleSwitch() = default;
XToggleSwitch::~XToggleSwitch() = default;

bool XToggleSwitch::MouseDown(XPoint const& point, unsigned int button)
{
    bool const handled = XButton::MouseDown(point, button);
    RemoveTimer(kXButtonRepeatTimer);
    if (XMessage const* message = GetMessage()) {
        XMessage copy(*message);
        copy.AddPointer("source", static_cast<XHandler*>(this));
        copy.AddInt32("value", static_cast<int>(GetValue()));
        copy.AddPointer("pView", GetTopLevelView());
        copy.AddBool("isDown", true);
        XInvoker::Invoke(&copy);
    }
    return handled;
}
