#pragma once
// Everything of the class library in one include, for the program's own sources.

#include "AfxString.h"
#include "CmdTarget.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "FrameWnd.h"
#include "Menu.h"
#include "StatusBar.h"
#include "TreeCtrl.h"
#include "View.h"
#include "WinApp.h"
#include "Wnd.h"
#include "win32/Shell.h"
#include "win32/WinUser.h"
