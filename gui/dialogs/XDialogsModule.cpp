/*
 * Registers the dialogs layer with the view and GUI layers. Three view types get factory
 * functions. The GUI hooks table is pointed at the on-screen keyboard's start-up, the Caps Lock
 * parameter lookup, the color dialog and the view properties editor's entry points. Some of those
 * entry points are wrapped here to adapt argument types or to do nothing when no editor exists.
 */
#include "gui/dialogs/XDialogsModule.h"

#include "gui/dialogs/XProgressBar.h"
#include "gui/dialogs/XQColorDialog.h"
#include "gui/dialogs/XQFileManager.h"
#include "gui/dialogs/XTextEntryDialog.h"
#include "gui/dialogs/XTouchKey.h"
#include "gui/dialogs/XViewPropertiesDialog.h"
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

// The view properties editor, as the view layer reaches it.
void publishToEditor(XViewPropertiesDialog* editor, int type, char const* element, char const* attribute,
                     char const* label)
{
    // A null editor makes the call do nothing; the int type is cast straight to the editor's
    // attribute enum.
    if (editor != nullptr)
        editor->PublishAttribute(static_cast<XViewPropertiesDialog::AttributeType>(type), element, attribute, label);
}

void paintEditorFocus(XQView* window, juce::Graphics& g)
{
    // A view that is not an XQPopupWindow reaches the editor as null.
    XViewPropertiesDialog::paintFocusForWindow(dynamic_cast<XQPopupWindow*>(window), g);
}

void reloadActiveWindow()
{
    // Does nothing when no editor instance exists; saveActiveWindow below behaves the same way.
    if (XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance())
        editor->ReloadUI();
}

void saveActiveWindow()
{
    if (XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance())
        editor->SaveUI();
}

} // namespace

void VelDialogs_Register()
{
    // "progressbar" goes through the view factory, while "touchkey" and "filemanager" are
    // registered with SetViewRow.
    XQViewFactory::RegisterView("progressbar", makeProgressBar);
    SetViewRow("touchkey", makeTouchKey);
    SetViewRow("filemanager", makeFileManager);
    XGuiHooks& hooks = GetGuiHooks();
    hooks.textEntryDialogInit = TextEntryDialog_Init;
    hooks.capsLockParam = capsLockParam;
    hooks.propertiesSetActiveView = XViewPropertiesDialog::TakePress;
    hooks.propertiesCloseEditor = XViewPropertiesDialog::closeGlobalEditing;
    hooks.propertiesOpenForGlobalEditing = XViewPropertiesDialog::openForGlobalEditing;
    hooks.propertiesPublishAttribute = publishToEditor;
    hooks.propertiesPaintFocusForWindow = paintEditorFocus;
    hooks.propertiesReloadUI = reloadActiveWindow;
    hooks.propertiesSaveUI = saveActiveWindow;
    hooks.propertiesDestroyEditor = XViewPropertiesDialog::DestroyInstance;
    hooks.runColorDialog = XQColorDialog::Run;
}
