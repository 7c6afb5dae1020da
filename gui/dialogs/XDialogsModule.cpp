#include "gui/dialogs/XDialogsModule.h"

#include "gui/dialogs/XProgressBar.h"
#include "gui/views/XQViewFactory.h"

namespace {

XQView* makeProgressBar()
{
    return new XProgressBar;
}

} // namespace

void VelDialogs_Register()
{
    XQViewFactory::RegisterView("progressbar", makeProgressBar);
}
