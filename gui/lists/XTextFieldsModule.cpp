/*
 * Gives each of the factory rows "edittext", "spinner", "timeedit" and "mastertimeedit" a lambda
 * that creates a new view of the matching class, returned as an XQView pointer.
 */
#include "gui/lists/XTextFieldsModule.h"

#include "gui/lists/XSpinner.h"
#include "gui/lists/XTextEditView.h"
#include "gui/lists/XTimeView.h"
#include "gui/views/XGuiHooks.h"

void VelTextFields_Register()
{
    SetViewRow("edittext", [] { return static_cast<XQView*>(new XTextEditView); });
    SetViewRow("spinner", [] { return static_cast<XQView*>(new XSpinner); });
    SetViewRow("timeedit", [] { return static_cast<XQView*>(new XTimeView); });
    SetViewRow("mastertimeedit", [] { return static_cast<XQView*>(new MasterTimeView); });
}
