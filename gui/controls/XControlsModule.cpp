/*
 * Registers the control views with the view factory under their row names, then fills the GUI
 * hooks with the controls' automation refresh and their painting procedures, so the view layer
 * reaches the controls only through these rows and hooks. ResetControlFonts drops the fonts that
 * buttons, check boxes and text views cache, so each is looked up again. Every assignment stores
 * the same procedure on each call, so running the registration again leaves rows and hooks as they
 * were.
 */
#include "gui/controls/XControlsModule.h"

#include "gui/controls/ButtonPainter.h"
#include "gui/controls/SliderPainter.h"
#include "gui/controls/XButton.h"
#include "gui/controls/XCheckBox.h"
#include "gui/controls/XColorPicker.h"
#include "gui/controls/XControl.h"
#include "gui/controls/XFaderBar.h"
#include "gui/controls/XLCDView.h"
#include "gui/controls/XMatrixView.h"
#include "gui/controls/XMeterStick.h"
#include "gui/controls/XPot.h"
#include "gui/controls/XScaler.h"
#include "gui/controls/XScrollBar.h"
#include "gui/controls/XScrollPane.h"
#include "gui/controls/XSizer.h"
#include "gui/controls/XSlider.h"
#include "gui/controls/XText.h"
#include "gui/controls/XWindowButtons.h"
#include "gui/controls/XWindowFrame.h"
#include "gui/views/XGuiHooks.h"

namespace {

// One create procedure per view type: each call returns a new, default-constructed view of that
// type.
template <class View>
XQView* make()
{
    // The view is built with no description; the factory's caller applies one afterwards
    // (ParseDesc and attach).
    return new View;
}

} // namespace

void VelControls_Register()
{
    SetViewRow("checkbox", make<XCheckBox>);
    SetViewRow("button", make<XButton>);
    // "button" and "switch" are built by the same procedure, so both give an XButton.
    SetViewRow("switch", make<XButton>);
    SetViewRow("text", make<XText>);
    SetViewRow("closebox", make<XCloseBox>);
    SetViewRow("toggleSwitch", make<XToggleSwitch>);
    // These rows use their own create procedures instead of make, from the modules that define
    // those views.
    SetViewRow("windowframe", CreateWindowFrameView);
    SetViewRow("titlebar", CreateTitleBarView);
    SetViewRow("lcdview", CreateLCDView);
    SetViewRow("matrix", CreateMatrixView);
    SetViewRow("colorpicker", CreateColorPickerView);
    // Scrolling and layout.
    SetViewRow("scrollbar", make<XScrollBar>);
    SetViewRow("scrollpane", make<XScrollPane>);
    SetViewRow("sizer", make<XSizer>);
    // Sliders, fader bars, meters and pots.
    SetViewRow("slider", make<XSlider>);
    SetViewRow("faderbar", make<XFaderBar>);
    SetViewRow("meterstick", make<XMeterStick>);
    SetViewRow("pot", make<XPot>);

    XGuiHooks& hooks = GetGuiHooks();
    // The GUI application's idle work calls through these two hooks to refresh controls queued by
    // automation threads and to ask whether any are waiting.
    hooks.idleAutomationUpdates = XControl::IdleAutomationUpdates;
    hooks.automationPending = XControl::AutomationUpdatesPending;
    hooks.drawScaler = PaintScaler;
    hooks.drawButton = PaintButton;
    hooks.drawButtonImages = PaintButtonImages;
    hooks.drawButtonRendered = PaintButtonRendered;
    hooks.drawButtonLabel = PaintButtonLabel;
    hooks.drawCheckBox = PaintCheckBox;
    hooks.drawCloseBox = PaintCloseBox;
    hooks.drawMinimizeButton = PaintMinimizeButton;
    hooks.drawMaximizeButton = PaintMaximizeButton;
    hooks.drawSlider = PaintSlider;
    hooks.drawPot = PaintPot;
    hooks.makeWindowButton = MakeWindowButton;
}

void ResetControlFonts()
{
    // Only these three controls keep a cached font here; other controls are not affected.
    ResetButtonFont();
    ResetCheckboxFont();
    ResetTextFont();
}
