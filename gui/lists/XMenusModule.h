#pragma once
// The start-up of menus, popup-menu controls, panels and panners: joins them to the view
// system, which never includes this layer. It gives the view factory its "popupmenu" row,
// the views' context-menu requests their menu opening, the style its painting of popup-menu
// controls and panel headers, and the view system's start-up the registration of the panel
// and panner types. A program calls it once, before the GUI module starts.

// Fills the factory row and the hooks; calling it again changes nothing.
void VelMenus_Register();
