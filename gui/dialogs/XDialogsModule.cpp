#include "gui/dialogs/XDialogsModule.h"

#include "gui/dialogs/XProgressBar.h"
#include "gui/dialogs/XQFileManager.h"
#include "gui/dialogs/XTextEntryDialog.h"
#include "gui/dialogs/XTouchKey.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XQViewFactory.h"
#include "model/XParamRegistry.h"

namespace {

XQView* makeProgressBar()
{
    return new XProgressBar;
}

XQView* makeTouchKey()
{
    return new XTouchKey;
}

// Descriptions make the manager without a start folder or options of its own.
XQView* makeFileManager()
{
    return new XQFileManager(nullptr, false, false, false, false);
}

XParam* capsLockParam()
{
    return FindParam("keyboard\\caps");
}

} // namespace

void VelDialogs_Register()
{
    XQViewFactory::RegisterView("progressbar", makeProgressBar);
    SetViewRow("touchkey", makeTouchKey);
    SetViewRow("filemanager", makeFileManager);
    XGuiHooks& hooks = GetGuiHooks();
    hooks.textEntryDialogInit = TextEntryDialog_Init;
    hooks.capsLockParam = capsLockParam;
}
