#pragma once
// XMenuItem: the entries of a menu (XQMenu). A menu asks its items afresh every time it
// opens (text, key text, enabled, ticked, which toolkit entry they become), so an item
// always shows the current state of what it stands for: a parameter value, a registered
// command, a submenu. Items are made by the menu's Add operations and by the regeneration
// of parameter menus; the menu owns them. Main thread only.

#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XUString.h"
#include "gui/views/XKeys.h"
#include "runtime/XSignal.h"

class XHandler;
class XMessage;
class XParam;
class XQMenu;

// What kind of toolkit entry an item becomes: a separator, a submenu, or an ordinary item.
enum XMenuItemClass : int32_t
{
    kMenuItemParam = 0,
    kMenuItemSpacer = 1,
    kMenuItemCommand = 2,
    kMenuItemMessage = 3,
    kMenuItemSignal = 4,
    kMenuItemText = 5,
    kMenuItemSubMenu = 6,
};

class XMenuItem
{
public:
    XMenuItem() = default;
    XMenuItem(XMenuItem const&) = delete;
    XMenuItem& operator=(XMenuItem const&) = delete;
    virtual ~XMenuItem() = default;

    virtual bool IsDynamic() { return m_Dynamic; }
    virtual bool IsSubMenu() { return false; }
    virtual bool IsSpacer() { return true; }
    virtual bool IsParamItem() { return false; }
    virtual bool IsTextItem() { return false; }
    virtual bool IsChecked() { return false; }
    virtual void SetIsChecked(bool) {}
    // 0 never ticked, 1 a switch's tick, 2 one value among several.
    virtual int32_t GetCheckType() { return 1; }
    virtual int32_t GetMenuItemClass() = 0;
    // Whether the item is enabled.
    virtual bool CanDo(XMessage*) { return false; }
    virtual bool CanHotKey(XKey, unsigned int) { return false; }
    virtual XQMenu* GetMenu() { return nullptr; }
    virtual void Init() {}
    virtual XUString GetItemText() { return XUString(""); }
    virtual XUString GetKeyText() { return XUString(""); }
    virtual void Execute(XMessage*) {}

    void SetDynamic(bool dynamic) { m_Dynamic = dynamic; }

private:
    bool m_Dynamic = false;
};

// One value of a parameter (or, for an on/off parameter, the switch itself).
class XParamItem : public XMenuItem
{
public:
    // path: the text the item was added under (may be null); the parameter is not owned.
    XParamItem(XParam* param, float value, XUString const& text, char const* path);

    bool IsSpacer() override { return false; }
    bool IsParamItem() override { return true; }
    // Ticked while the parameter holds exactly the match value (unless check type 0).
    bool IsChecked() override;
    void SetIsChecked(bool on) override;
    int32_t GetCheckType() override;
    int32_t GetMenuItemClass() override { return kMenuItemParam; }
    bool CanDo(XMessage*) override { return m_Param != nullptr; }
    XUString GetItemText() override;
    // Writes the match value as user input; an on/off switch toggles instead.
    void Execute(XMessage*) override;

    XParam* GetParam() const { return m_Param; }
    float GetMatchValue() const { return m_Match; }
    XString const& GetPath() const { return m_Path; }
    bool IsNoCheck() const { return m_NoCheck; }
    void SetNoCheck(bool noCheck) { m_NoCheck = noCheck; }

private:
    bool isOnOffSwitch() const;

    XString m_Path;
    XParam* m_Param;
    float m_Match;
    XUString m_Text;
    bool m_NoCheck = false;
};

class XSpacerItem : public XMenuItem
{
public:
    int32_t GetMenuItemClass() override { return kMenuItemSpacer; }
};

// A registered command, looked up by name at every use: the item may be made before the
// command exists, and it follows a command that is replaced.
class XCommandItem : public XMenuItem
{
public:
    explicit XCommandItem(char const* name);

    bool IsSpacer() override { return false; }
    bool IsChecked() override;
    int32_t GetMenuItemClass() override { return kMenuItemCommand; }
    bool CanDo(XMessage* msg) override;
    // The command's translated title; "<name> - NA" while there is no command.
    XUString GetItemText() override;
    XUString GetKeyText() override;
    // Posts the run-command request to the application; the command runs after the menu
    // has closed. The caller keeps its message.
    void Execute(XMessage* msg) override;

    XString const& GetCommandName() const { return m_Name; }

private:
    XString m_Name;
    XString m_Title;
};

// Posts a copy of its message to its target each time it is chosen.
class XMessageItem : public XMenuItem
{
public:
    // Takes the message (may be null); the target is not owned.
    XMessageItem(XUString const& text, XMessage* msg, XHandler* target);
    ~XMessageItem() override;

    bool IsSpacer() override { return false; }
    int32_t GetMenuItemClass() override { return kMenuItemMessage; }
    bool CanDo(XMessage*) override { return true; }
    XUString GetItemText() override { return m_Text; }
    void Execute(XMessage*) override;

private:
    XUString m_Text;
    XHandler* m_Target;
    XMessage* m_Message;
};

using XMenuSignal = sigslot::signal0<sigslot::multi_threaded_local>;

// Emits its signal when chosen (XQMenu::AddSignalItem connects it).
class XSignalItem : public XMenuItem
{
public:
    explicit XSignalItem(XUString const& text) : m_Text(text) {}
    ~XSignalItem() override { m_Signal.disconnect_all(); }

    int32_t GetMenuItemClass() override { return kMenuItemSignal; }
    bool CanDo(XMessage*) override { return true; }
    XUString GetItemText() override { return m_Text; }
    void Execute(XMessage*) override { m_Signal.emit(); }

    XMenuSignal& Signal() { return m_Signal; }

private:
    XMenuSignal m_Signal;
    XUString m_Text;
};

// Plain text with a tick of its own; choosing it does nothing.
class XTextItem : public XMenuItem
{
public:
    XTextItem(XUString const& text, bool checked) : m_Text(text), m_Checked(checked) {}

    bool IsSpacer() override { return false; }
    bool IsTextItem() override { return true; }
    bool IsChecked() override { return m_Checked; }
    void SetIsChecked(bool on) override { m_Checked = on; }
    int32_t GetMenuItemClass() override { return kMenuItemText; }
    bool CanDo(XMessage*) override { return true; }
    XUString GetItemText() override { return m_Text; }

private:
    XUString m_Text;
    bool m_Checked;
};

// Shows another menu (not owned) as a submenu.
class XSubMenuItem : public XMenuItem
{
public:
    XSubMenuItem(XUString const& text, XQMenu* menu) : m_Menu(menu), m_Text(text) {}

    bool IsSubMenu() override { return true; }
    bool IsSpacer() override { return false; }
    int32_t GetMenuItemClass() override { return kMenuItemSubMenu; }
    bool CanDo(XMessage*) override { return m_Menu != nullptr; }
    XQMenu* GetMenu() override { return m_Menu; }
    XUString GetItemText() override { return m_Text; }

private:
    XQMenu* m_Menu;
    XUString m_Text;
};

// The on/off test of parameter menus: units 2.
bool IsOnOffParam(XParam* param);
