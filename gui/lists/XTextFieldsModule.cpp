#include "gui/lists/XTextFieldsModule.h"

#include "gui/lists/XTextEditView.h"
#include "gui/views/XGuiHooks.h"

void VelTextFields_Register()
{
    SetViewRow("edittext", [] { return static_cast<XQView*>(new XTextEditView); });
}
