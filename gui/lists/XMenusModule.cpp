/*
 * Registers the popup-menu control with the view factory under "popupmenu". It then fills the GUI
 * hooks for opening menus, painting popups and panel frames, and registering the panner and panel
 * view types.
 */
#include "gui/lists/XMenusModule.h"

#include "gui/lists/PopupPainter.h"
#include "gui/lists/XPanelContainerView.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XQMenu.h"
#include "gui/lists/XYPanner.h"
#include "gui/views/XGuiHooks.h"

namespace {

XQView* makePopupMenu()
{
    return new XPopupMenu;
}

void openMenu(XQMenu* menu, XPoint const& screenPoint, IViewContainer* owner, XMessage* message, XFont* font)
{
    // A null menu makes a context-menu request do nothing.
    if (menu != nullptr)
        menu->Open(screenPoint, owner, message, font);
}

} // namespace

void VelMenus_Register()
{
    SetViewRow("popupmenu", makePopupMenu);
    XGuiHooks& hooks = GetGuiHooks();
    hooks.openMenu = openMenu;
    hooks.drawPopup = PaintPopup;
    hooks.registerXYPanner = RegisterXYPanner;
    hooks.registerPanelViews = RegisterPanelViews;
    hooks.drawPanelViewFrame = PaintPanelViewFrame;
}
