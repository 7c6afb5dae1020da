#pragma once
// The dialogs layer's start-up: the view types its templates use ("progressbar",
// "touchkey") and the on-screen keyboard's start-up and Caps Lock for the GUI module. A
// program (or test) calls it with the other layers' registrations, before VelGui_Init.

void VelDialogs_Register();
