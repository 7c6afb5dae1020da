#pragma once
// The dialogs layer's start-up: the view types its templates use ("progressbar",
// "touchkey"), the on-screen keyboard's start-up and Caps Lock for the GUI module, and the
// view properties editor behind the windows' Alt+F3 and the views' mouse presses. A
// program (or test) calls it with the other layers' registrations, before VelGui_Init.

void VelDialogs_Register();
