#include "gui/controls/XWindowButtons.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XStyle.h"
#include "runtime/XMessage.h"

namespace {

// Held with the pointer dragged off, a window button looks as it will when let go there.
bool looksLit(XButton& button)
{
    return button.IsLit(button.GetValue()) && (!button.IsDown() || button.IsPressedInside());
}

} // namespace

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
        style->DrawCloseBox(this, GetDrawBounds(true), canvas, looksLit(*this), IsPressedInside());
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
        style->DrawMinimizeButton(this, GetDrawBounds(true), canvas, looksLit(*this), IsPressedInside());
}

XMaximizeButton::XMaximizeButton() = default;
XMaximizeButton::~XMaximizeButton() = default;

void XMaximizeButton::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    if (XStyle* style = GetStyle())
        style->DrawMaximizeButton(this, GetDrawBounds(true), canvas, looksLit(*this), IsPressedInside());
}

// ---- The buttons of a window's title bar ---------------------------------------------------

XQView* MakeWindowButton(XWindowButtonKind kind, XQPopupWindow* window)
{
    XButton* button = nullptr;
    switch (kind) {
    case XWindowButtonKind::Close:
        // Its own attaching aims the close request at the window.
        button = new XCloseBox;
        break;
    case XWindowButtonKind::Maximize:
        button = new XMaximizeButton;
        if (window != nullptr)
            button->clickSignal.connect(window, &XQPopupWindow::Maximize);
        break;
    case XWindowButtonKind::Minimize:
        button = new XMinimizeButton;
        if (window != nullptr)
            button->clickSignal.connect(window, &XQPopupWindow::Minimize);
        break;
    }
    // As on every desktop, the title bar's buttons are for the pointer: Tab passes them by
    // (Escape closes a dialog), and a click on one leaves the focus where it was.
    if (button != nullptr)
        button->SetNoFocus(true);
    return button;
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
