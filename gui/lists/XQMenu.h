#pragma once
// XQMenu: the framework's menu, a named, ordered list of menu items that is turned into the
// toolkit's popup menu each time it opens. Any view can hold one as its context menu, the
// popup-menu control builds one for its parameter, and the view properties editor builds
// its options menu from signal items. It is a view only for its name, handler token and
// signal plumbing: it is never added to a window and draws nothing.
//
// Opening runs the toolkit menu through the framework's modal step, so the application
// looper (timers, posted messages, parameter notices) keeps running while it is up. The
// toolkit call sits behind a replaceable runner, so a program without a display (tests)
// can script the user's choice.
//
// Parameter menus (XQMenuParams.cpp): one item per value of a numeric parameter, one
// toggling item for an on/off parameter, or a dynamic menu whose value items are made
// afresh at every opening, optionally grouped into submenus by "group:item" value texts.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XArrays.h"
#include "foundation/XUString.h"
#include "gui/lists/XMenuItem.h"
#include "gui/views/XQView.h"
#include "runtime/XSignal.h"

class IViewContainer;
class XFont;
class XMessage;
class XParam;

using XMenuClosedSignal = sigslot::signal0<sigslot::multi_threaded_local>;
using XMenuItemSignal = sigslot::signal1<XMenuItem*, sigslot::multi_threaded_local>;

// Shows the toolkit menu with its top-left corner at the screen point and returns the
// chosen entry's result id, 0 when it was dismissed.
using XMenuRunner = int (*)(juce::PopupMenu const& menu, XPoint const& screenPoint);

class XQMenu : public XQView
{
public:
    XQMenu(char const* name, bool dynamic);
    // Deletes the items and the generated items with the submenus made for them. Owners
    // let go of a menu with Dispose, which waits for a showing menu to close.
    ~XQMenu() override;

    // Deletes the menu; while it is showing, takes the toolkit menu down and leaves the
    // deletion to Open, once the toolkit has closed it (Open still uses the menu then).
    // A menu given up while showing runs no item and emits only its closed signal. Null
    // does nothing.
    static void Dispose(XQMenu* menu);

    // "valuetree", "dynamic", the style word "dynamic" (only without "dynamic") and
    // "maxItemsPerColumn"; the view's own keys are not read.
    void ParseDesc(XMessage& desc) override;

    // ---- Building: every Add appends at the end and marks the menu for a rebuild ---------
    virtual void AddSpacer();
    // The command need not exist yet.
    virtual void AddCommandItem(char const* name);
    // (parameter, dynamic, no-check, text): see XQMenuParams.cpp.
    virtual void AddParamItem(XParam* param, bool dynamic, bool noCheck, XUString const& text);
    // The parameter of that path; an item without a parameter when none has it.
    virtual void AddParamItem(char const* path, bool dynamic, bool noCheck, XUString const& text);
    virtual void AddTextItem(XUString const& text, bool checked);
    // The item takes the message.
    virtual void AddMessageItem(XUString const& text, XMessage* msg, XHandler* target);
    // Nothing for a null menu; the caller keeps the submenu.
    void AddSubMenu(XUString const& text, XQMenu* menu);
    // One item for exactly that value of the parameter.
    void AddParamMatchItem(XParam* param, float value, XUString const& text);
    // The item's signal calls the member function of the object; the connection ends when
    // either side is destroyed.
    template <class Receiver>
    void AddSignalItem(XUString const& text, Receiver* object, void (Receiver::*function)());
    // Deletes the items. The generated items stay until the next regeneration.
    virtual void ClearMenuItems();
    // Removes and deletes the first command item of exactly that name (case counts).
    virtual void RemoveCmdItem(char const* name);
    virtual XMenuItem* GetFirstCheckedItem() { return nullptr; }

    // ---- Opening -------------------------------------------------------------------------
    virtual void TrackPopupMenu(XPoint const&, XMessage*) {}
    // Opens at the screen point like the three-argument form; container, message and font
    // are not passed on.
    virtual void Open(XPoint const& at, IViewContainer* container, XMessage* msg, XFont* font);
    // Opens modally at the screen point, runs the chosen item with the message, then emits
    // the item-selected signal (the item or null) and, last, the closed signal. Nothing
    // while the menu is already showing.
    virtual void Open(XPoint const& at, XArray<XPoint>* points, XMessage* msg);
    // Dismisses the toolkit menu if it is showing, then emits the closed signal.
    virtual void Close(bool unused = true);
    virtual int32_t getMaxMenuHeight() { return 768; }
    void ItemActivated(int) {}

    // ---- Bringing the toolkit menu up to date --------------------------------------------
    void AboutToOpen();
    // Regenerates a dynamic parameter menu and refills the toolkit menu when marked.
    void RebuildQMenu();
    // Refills the toolkit menu from the list in use, every submenu below first.
    void RebuildJUCEMenuTree();
    // The item behind a result id of the last toolkit tree built; null for 0 or unknown.
    XMenuItem* ItemForResult(int id) const;

    // ---- Parameter menus (XQMenuParams.cpp) ----------------------------------------------
    void RebuildDynamicParamMenu();
    void DeleteDynamicMenuItems();

    // ---- State ---------------------------------------------------------------------------
    void SetMaxItemsPerColumn(long n) { m_ColumnLimit = static_cast<int32_t>(n); }
    int32_t GetMaxItemsPerColumn() const { return m_ColumnLimit; }
    bool IsDynamic() const { return m_Dynamic; }
    bool IsValueTree() const { return m_ValueTree; }
    bool NeedsRebuild() const { return m_Rebuild; }
    void SetNeedsRebuild() { m_Rebuild = true; }
    // A fixed rectangle: the menu is never placed in a window.
    XRect GetFrame() const { return XRect(10, 10, 60, 60); }
    std::vector<XMenuItem*> const& GetItems() const { return m_Items; }
    std::vector<XMenuItem*> const& GetShownItems() const { return m_Shown; }
    // The toolkit menu as last built.
    juce::PopupMenu const& GetJUCEMenu() const { return *m_JUCEMenu; }
    bool IsShowing() const { return m_Showing; }

    XMenuClosedSignal& ClosedSignal() { return m_ClosedSignal; }
    XMenuItemSignal& ItemSelectedSignal() { return m_ItemSelectedSignal; }

    // Replaces the toolkit call that shows menus (tests script the choice); null puts the
    // toolkit's own back, which runs through the framework's modal step.
    static void SetMenuRunner(XMenuRunner runner);

private:
    // The item list, or the shown list of a dynamic parameter menu.
    bool usesShownList();
    std::vector<XMenuItem*> const& listInUse();
    // Fills the toolkit menu from the list; ids index the table (result id = index + 1).
    void fillToolkitMenu(std::vector<XMenuItem*> const& list, std::vector<XMenuItem*>& ids, bool subMenusFirst);
    void addToToolkitMenu(XMenuItem* item, std::vector<XMenuItem*>& ids);
    void rebuildTree(std::vector<XMenuItem*>& ids);
    void append(XMenuItem* item);
    void addParamPrivate(XParam* param, char const* path, bool dynamic, bool noCheck, XUString const& text);
    void generateValueTree(XParam* param);
    XQMenu* findShownSubMenu(XUString const& title);

    XMenuClosedSignal m_ClosedSignal;
    XMenuItemSignal m_ItemSelectedSignal;
    std::vector<XMenuItem*> m_Items;      // owned
    std::vector<XMenuItem*> m_Shown;      // refers to items of the two other lists
    std::vector<XMenuItem*> m_Generated;  // owned
    std::vector<std::unique_ptr<XQMenu>> m_GeneratedMenus; // value-tree submenus
    bool m_Rebuild = false;
    bool m_Dynamic;
    bool m_ValueTree = false;
    int32_t m_ColumnLimit = -1;
    std::unique_ptr<juce::PopupMenu> m_JUCEMenu;
    std::vector<XMenuItem*> m_ResultIds; // result id - 1 -> item, of the last tree built
    bool m_Showing = false;
    bool m_Disposed = false; // given up while showing: Open deletes it
};

// The text a toolkit entry is given: the item text, then "<end>" and the key text when
// there is one. The toolkit menu shows what follows "<end>" as the entry's key text.
XUString BuildItemText(XUString const& text, XUString const& key);

// ---- Template definitions -------------------------------------------------------------------

template <class Receiver>
void XQMenu::AddSignalItem(XUString const& text, Receiver* object, void (Receiver::*function)())
{
    auto* item = new XSignalItem(text);
    if (object != nullptr && function != nullptr)
        item->Signal().connect(object, function);
    append(item);
}
