#pragma once
// The class library's message box: a small modal dialog of the window layer, laid out to
// fit its text, so that it takes the program's look and the dialog manager's keys like
// every other dialog. The presenter installs it as the window layer's message box.

#include "win32/WinUser.h"

#include <string>

// Shows `text` under `caption` with the buttons, icon and default button that `type`
// asks for (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL; MB_ICONERROR, MB_ICONWARNING,
// MB_ICONQUESTION, MB_ICONINFORMATION; MB_DEFBUTTON1 to MB_DEFBUTTON3), over `owner`
// (else the main window). The default button has the focus, so Enter presses it; Escape
// and the close box answer Cancel, or No where there is no Cancel. Returns the answer.
int AfxShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// Its text is broken into lines no wider than this (its own line breaks always hold).
constexpr int kAfxMessageBoxTextWidth = 420;
