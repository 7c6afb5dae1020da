/*
 * Holds the process's single hook table and the view factory rows. The table is built by
 * defaults(), whose entries are stubs that paint nothing and open nothing, and that report no
 * editor, no dialog choice and no pending automation. Layers overwrite entries through
 * GetGuiHooks, and ResetGuiHooks copies the defaults back over all of them. The factory rows are a
 * fixed array in which only the view types this layer makes itself start with a create procedure;
 * SetViewRow fills the others by name, and GetViewRows with CountViewRows hand the array to
 * registration.
 */
#include "gui/views/XGuiHooks.h"

#include <cstring>

#include "gui/views/XPict.h"
#include "gui/views/XPrimitiveViews.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQView.h"
#include "model/XParamRegistry.h"

namespace {

void paintNoScaler(XStyle&, XScaler*, XRect const&, XCanvas&, bool) {}
void doNothing() {}
void openNoMenu(XQMenu*, XPoint const&, IViewContainer*, XMessage*, XFont*) {}
// Reports success, so the start-up that runs it carries on as if the text entry had started.
bool noTextEntry() { return true; }
XParam* capsLockByPath() { return FindParam("keyboard\\caps"); }
// False lets the pressed view act on the press itself, since no editor is there to take it.
bool noActiveView(XQView*) { return false; }
bool noEditorShown() { return false; }
// False with the colour left unchanged, which callers see as a cancelled dialog.
bool noColourChosen(XRGB&) { return false; }
void noAttribute(XViewPropertiesDialog*, int, char const*, char const*, char const*) {}
void noFocusMarks(XQView*, juce::Graphics&) {}
bool nothingPending() { return false; }
// One template serves every control painter taking lit and pressed flags, e.g.
// paintNothing<XCheckBox> for drawCheckBox.
template <class Control>
void paintNothing(XStyle&, Control*, XRect const&, XCanvas&, bool, bool) {}
void paintNoLabel(XStyle&, XButton*, XRect const&, XCanvas&, bool) {}
void paintNoPopup(XStyle&, XPopupMenu*, XRect const&, XCanvas&, bool, bool) {}
void paintNoPanelFrame(XStyle&, XPanelView&, XCanvas&, XRect const&) {}
void paintNoSlider(XStyle&, XSlider*, XRect const&, XRect const&, XCanvas&, bool, bool, bool) {}
void paintNoPot(XStyle&, XPot*, float, XRect const&, XCanvas&) {}
XQView* noWindowButton(XWindowButtonKind, XQPopupWindow*) { return nullptr; }
void paintNoListBackground(XStyle&, XCanvas&, XRect const&) {}
void paintNoListRow(XStyle&, XListRow*, XRect const&, XCanvas&, int32_t, bool, bool, bool, bool, bool, bool) {}
void paintNoEmptyListRow(XStyle&, XCanvas&, XRect const&, bool) {}
void paintNoListHeaderCell(XStyle&, XCanvas&, XUString const&, XRect const&, bool, uint32_t, bool) {}

// Sets every entry of the table, which keeps the header's promise that none is null; a new hook
// needs its stub assigned here as well.
XGuiHooks defaults()
{
    XGuiHooks hooks;
    hooks.registerPanelViews = doNothing;
    hooks.registerXYPanner = doNothing;
    hooks.openMenu = openNoMenu;
    hooks.textEntryDialogInit = noTextEntry;
    // Looked up on every use rather than kept: the keyboard's dialog owns the parameter and
    // may destroy it.
    hooks.capsLockParam = capsLockByPath;
    hooks.propertiesSetActiveView = noActiveView;
    hooks.propertiesOpenForGlobalEditing = doNothing;
    hooks.propertiesCloseEditor = noEditorShown;
    hooks.propertiesPublishAttribute = noAttribute;
    hooks.propertiesPaintFocusForWindow = noFocusMarks;
    hooks.propertiesReloadUI = doNothing;
    hooks.propertiesSaveUI = doNothing;
    hooks.propertiesDestroyEditor = doNothing;
    hooks.runColorDialog = noColourChosen;
    hooks.idleAutomationUpdates = doNothing;
    hooks.automationPending = nothingPending;
    hooks.drawScaler = paintNoScaler;
    hooks.drawButton = paintNothing<XButton>;
    hooks.drawButtonImages = paintNothing<XButton>;
    hooks.drawButtonRendered = paintNothing<XButton>;
    hooks.drawButtonLabel = paintNoLabel;
    hooks.drawCheckBox = paintNothing<XCheckBox>;
    hooks.drawCloseBox = paintNothing<XCloseBox>;
    hooks.drawMinimizeButton = paintNothing<XMinimizeButton>;
    hooks.drawMaximizeButton = paintNothing<XMaximizeButton>;
    hooks.drawSlider = paintNoSlider;
    hooks.drawPot = paintNoPot;
    hooks.makeWindowButton = noWindowButton;
    hooks.drawListBackground = paintNoListBackground;
    hooks.drawListRow = paintNoListRow;
    hooks.drawEmptyListRow = paintNoEmptyListRow;
    hooks.drawListHeaderCell = paintNoListHeaderCell;
    hooks.drawPopup = paintNoPopup;
    hooks.drawPanelViewFrame = paintNoPanelFrame;
    return hooks;
}

// Built from defaults() during static initialisation, so entries hold stubs before any layer
// writes its own.
XGuiHooks gHooks = defaults();

// Backs the "basic" row, and makePopupWindow the "popupwindow" row; each call returns a new view.
XQView* makeBasicView()
{
    return new XQView;
}

XQView* makePopupWindow()
{
    return new XQPopupWindow;
}

// Every view type of the system, in the order VelGui_Init registers them.
XViewRow gRows[] = {
    {"checkbox", nullptr},     {"button", nullptr},     {"switch", nullptr},
    {"colorpicker", nullptr},  {"text", nullptr},       {"closebox", nullptr},
    {"list", nullptr},         {"popupmenu", nullptr},  {"popupwindow", makePopupWindow},
    {"pot", nullptr},          {"scrollbar", nullptr},  {"sizer", nullptr},
    {"slider", nullptr},       {"faderbar", nullptr},   {"meterstick", nullptr},
    {"frame", CreateFrameView}, {"fill", CreateFillView}, {"line", CreateLineView},
    {"pict", CreatePictView},  {"circle", CreateCircleView}, {"edittext", nullptr},
    {"basic", makeBasicView},  {"spinner", nullptr},    {"windowframe", nullptr},
    {"titlebar", nullptr},     {"lcdview", nullptr},    {"timeedit", nullptr},
    {"mastertimeedit", nullptr}, {"touchkey", nullptr}, {"scrollpane", nullptr},
    {"matrix", nullptr},       {"toggleSwitch", nullptr}, {"filemanager", nullptr},
};

} // namespace

XGuiHooks& GetGuiHooks()
{
    return gHooks;
}

void ResetGuiHooks()
{
    // Replaces the whole table at once, undoing every layer's entries; the factory rows keep
    // whatever SetViewRow gave them.
    gHooks = defaults();
}

XViewRow const* GetViewRows()
{
    return gRows;
}

size_t CountViewRows()
{
    // Counted at compile time from the initialiser: 33 rows.
    return sizeof gRows / sizeof gRows[0];
}

bool SetViewRow(char const* name, XQViewCreateProc proc)
{
    // A null name matches no row and changes nothing.
    if (!name)
        return false;
    for (XViewRow& row : gRows) {
        // Exact-case comparison: SetViewRow("Button", p) returns false, while "button" sets that
        // row. A null proc clears the row, so its type goes unregistered again.
        if (std::strcmp(row.name, name) == 0) {
            // Built-in procedures such as the "basic" row's can be replaced the same way; no two
            // rows share a name, so only one row changes.
            row.proc = proc;
            return true;
        }
    }
    return false;
}
