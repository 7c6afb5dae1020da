#pragma once
// XGuiHooks: the places where the view system reaches up into the layers built on it
// (controls, lists and menus, dialogs). The view layer never includes those layers; each
// fills its entries here at start-up, before VelGui_Init, and until it does the defaults
// do nothing, so a program or test of the view layer alone runs unchanged.
//
// The factory rows are the view types that VelGui_Init registers, in their fixed order;
// a layer gives each of its types a create procedure with SetViewRow. Rows without one
// are not registered, and their type names make plain views.

#include <cstddef>
#include <cstdint>

#include "foundation/XValueTypes.h"

class IViewContainer;
class XButton;
class XCanvas;
class XCheckBox;
class XCloseBox;
class XFont;
class XListRow;
class XUString;
class XMessage;
class XParam;
class XScaler;
class XPopupMenu;
class XPanelView;
class XQMenu;
class XMaximizeButton;
class XMinimizeButton;
class XPot;
class XQView;
class XSlider;
class XStyle;
class XViewPropertiesDialog;
namespace juce { class Graphics; }

using XQViewCreateProc = XQView* (*)();

class XQPopupWindow;
// The buttons a window with a drawn frame puts at its top right, right to left.
enum class XWindowButtonKind
{
    Close,
    Maximize,
    Minimize,
};

struct XViewRow
{
    char const* name;      // as registered; the factory matches it in lower case
    XQViewCreateProc proc; // null until the layer that owns the type fills it
};

struct XGuiHooks
{
    // ---- Lists, menus and panels ----------------------------------------------------------
    // Register the panel container and panel types, and the two panner types.
    void (*registerPanelViews)();
    void (*registerXYPanner)();
    // Opens the menu as a popup at the screen point for its owner; message and font may be
    // null.
    void (*openMenu)(XQMenu* menu, XPoint const& screenPoint, IViewContainer* owner, XMessage* message, XFont* font);

    // ---- Dialogs and the view properties editor -------------------------------------------
    // The on-screen text entry's start-up: its log line, the "keyboard\caps" and
    // "keyboard\shift" parameters and its message-code names. Its result is the module's.
    bool (*textEntryDialogInit)();
    // The caps-lock parameter of the on-screen keyboard, or null while there is none.
    XParam* (*capsLockParam)();
    // A press on the view: makes it the editor's active view. True while the editor is
    // shown: the press is the editor's, and the view must not act on it.
    bool (*propertiesSetActiveView)(XQView* view);
    void (*propertiesOpenForGlobalEditing)();
    // Hides the editor when it is shown; whether it was.
    bool (*propertiesCloseEditor)();
    // (editor, attribute type, group, key, label): one row of the open editor.
    void (*propertiesPublishAttribute)(XViewPropertiesDialog* editor, int type, char const* group,
                                       char const* key, char const* label);
    // Draws the editor's marks over a window while the editor is open.
    void (*propertiesPaintFocusForWindow)(XQView* window, juce::Graphics& g);
    void (*propertiesReloadUI)();
    void (*propertiesSaveUI)();
    // Deletes the editor, at the end of the run: its window must be off the desktop before
    // the toolkit's desktop goes.
    void (*propertiesDestroyEditor)();
    // The colour dialog, one of the framework's dialogs: true with the chosen colour in
    // colour, false (colour untouched) when cancelled. Until the dialogs layer fills it,
    // there is no dialog and no choice.
    bool (*runColorDialog)(XRGB& colour);

    // ---- Controls -------------------------------------------------------------------------
    // Refreshes the controls whose parameters changed on other threads; whether any wait.
    void (*idleAutomationUpdates)();
    bool (*automationPending)();
    // The style's painting of a scaler bar (end buttons, track, knob), as for the buttons
    // below; nothing for a null scaler.
    void (*drawScaler)(XStyle& style, XScaler* scaler, XRect const& rect, XCanvas& canvas, bool pressed);

    // ---- The style's painting of buttons and boxes ----------------------------------------
    // XStyle's drawing operations for the controls run these; the controls layer paints.
    // The style passes itself, so the painting reaches the style's other operations (which
    // a style of its own may have replaced). Each does nothing for a null control.
    void (*drawButton)(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    void (*drawButtonImages)(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                             bool pressed);
    void (*drawButtonRendered)(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                               bool pressed);
    void (*drawButtonLabel)(XStyle& style, XButton* button, XRect const& labelRect, XCanvas& canvas,
                            bool litOrPressed);
    void (*drawCheckBox)(XStyle& style, XCheckBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    void (*drawCloseBox)(XStyle& style, XCloseBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    void (*drawMinimizeButton)(XStyle& style, XMinimizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                               bool pressed);
    void (*drawMaximizeButton)(XStyle& style, XMaximizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                               bool pressed);
    // Sliders and pots, likewise.
    void (*drawSlider)(XStyle& style, XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas,
                       bool horizontal, bool highlighted, bool dragging);
    void (*drawPot)(XStyle& style, XPot* pot, float value, XRect const& rect, XCanvas& canvas);

    // ---- The style's painting of lists -----------------------------------------------------
    // XStyle's list drawing runs these; the lists layer paints. Each does nothing until it
    // is filled (and drawListRow nothing for a null row).
    void (*drawListBackground)(XStyle& style, XCanvas& canvas, XRect const& rect);
    void (*drawListRow)(XStyle& style, XListRow* row, XRect const& rect, XCanvas& canvas, int32_t column,
                        bool selected, bool highlighted, bool hasFocus, bool drawDividers, bool even, bool active);
    void (*drawEmptyListRow)(XStyle& style, XCanvas& canvas, XRect const& rect, bool even);
    void (*drawListHeaderCell)(XStyle& style, XCanvas& canvas, XUString const& text, XRect const& rect,
                               bool showArrow, uint32_t state, bool descending);
    // ---- The style's painting of popup-menu controls --------------------------------------
    // XStyle::DrawPopup runs it; the lists layer paints. Nothing for a null control.
    void (*drawPopup)(XStyle& style, XPopupMenu* popup, XRect const& rect, XCanvas& canvas, bool open,
                      bool disabled);
    // ---- The style's painting of collapsible panels ---------------------------------------
    // XStyle::DrawPanelViewFrame runs it; the lists layer paints the header's disclosure
    // mark and title.
    void (*drawPanelViewFrame)(XStyle& style, XPanelView& panel, XCanvas& canvas, XRect const& rect);

    // ---- Windows --------------------------------------------------------------------------
    // Makes a title-bar button for a window that draws its own frame: the close box (which
    // asks its window to close), or the maximise or minimise button with its click
    // connected to the window's Maximize or Minimize. The window adds, places and owns
    // it. Null makes no button; until the controls layer fills this, windows have none.
    XQView* (*makeWindowButton)(XWindowButtonKind kind, XQPopupWindow* window);
};

// The one table of the process. Entries are never null: clearing one is done with
// ResetGuiHooks, which puts every default back (tests use it).
XGuiHooks& GetGuiHooks();
void ResetGuiHooks();

// The factory rows in registration order, and their count.
XViewRow const* GetViewRows();
size_t CountViewRows();
// Gives the row of that type name (exact case, as in the table) its create procedure;
// false when no row has that name.
bool SetViewRow(char const* name, XQViewCreateProc proc);
