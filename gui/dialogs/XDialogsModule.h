#pragma once
// The dialogs layer's start-up: the view types its templates use. A program (or test)
// calls it with the other layers' registrations, before it builds any dialog.

void VelDialogs_Register();
