#pragma once
// Commands: named actions with a title, a menu group and an optional hot key, kept in a
// process-wide registry under their lower-cased names. The application runs the command
// a message names, menus and buttons send such messages, and the GUI application finds a
// command from the text of the key that was pressed ("Ctrl+Q"). The key map remembers the
// first hot key given for each name, so re-registering a name keeps its key.
//
// Commands, the registries and the key map belong to the application's thread.

#include <cstdint>
#include <map>

#include "foundation/XString.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"

class XMessage;
class XParam;

class XCommand
{
public:
    XCommand();
    XCommand(XCommand const&) = delete;
    XCommand& operator=(XCommand const&) = delete;
    // Unregisters the command.
    virtual ~XCommand();

    virtual void Execute(XMessage* message) = 0;
    virtual XString GetTitle() = 0;
    virtual XString GetGroup();
    // The application's translation of the title in the context "MainMenu"; the title
    // itself without an application.
    virtual XString GetTranslatedTitle();
    virtual bool IsDynamicTitle();
    virtual bool CanDo(XMessage* message) = 0;
    virtual bool IsChecked();
    // The hot key for display ("ctrl+shift+z" shows as "Ctrl+Shift+Z"), in one buffer
    // shared by all commands and valid until the next call.
    virtual char const* GetHotKey();
    virtual XString GetIconPath();

    // (name, group, hot key): 1, or 0 when the registry cannot take the name. A name or
    // hot key that another command has now leads to this one; a name the key map knows
    // keeps the hot key recorded first.
    int Register(XString const& name, XString const& group, XString const& hotKey);
    void UnRegister();

    // The stored (lower-cased) name and hot key; empty while not registered.
    XString const& GetCommandName() const { return m_Name; }
    XString const& GetStoredHotKey() const { return m_HotKey; }

private:
    XString m_Name;
    XString m_HotKey;
    XString m_Group;
};

// The command registered under the name (any case); null for null, empty or unknown.
XCommand* FindCommand(char const* name);
// The command registered under the hot-key text (any case); null for null, empty or unknown.
XCommand* FindCommandFromHotKey(char const* hotKey);
StringToPtrMap<XCommand>* GetCommandRegistry();
StringToPtrMap<XCommand>* GetHotKeyRegistry();
int32_t GetCommandCount();
int32_t GetHotKeyCount();

// Registers "quit" (group "Global", hot key "Ctrl+Q") and the edit-history commands.
void RegisterBaseCommands();

// Asks the application to quit (posts 10000005 to it).
class QuitCommand : public XCommand
{
public:
    void Execute(XMessage* message) override;
    XString GetTitle() override;          // "Quit"
    bool CanDo(XMessage* message) override; // always
};

extern QuitCommand gQuitCommand;

// Steps a parameter (given, or found by path when used): from its maximum to its minimum,
// else by one, as user input. A switch with range 0..1 flips.
class ToggleParamCmd : public XCommand
{
public:
    ToggleParamCmd(char const* paramPath, char const* title);
    ToggleParamCmd(XParam* param, char const* title);

    void Execute(XMessage* message) override;
    // The title given, else "Toggle <name>", else empty while the parameter is missing.
    XString GetTitle() override;
    bool CanDo(XMessage* message) override; // the parameter exists
    bool HasValidParam();

protected:
    // The parameter given, or the one registered at the path now.
    XParam* resolveParam();
    XString titleWith(char const* verb);

    XParam* m_Param;
    XString m_ParamPath;
    XString m_Title;
};

// Sets a parameter to a value, or back to the value it had before when it holds that
// value already: running it twice returns the parameter to where it was.
class ValToggleParamCmd : public ToggleParamCmd
{
public:
    ValToggleParamCmd(char const* paramPath, double value, char const* title);
    ValToggleParamCmd(XParam* param, double value, char const* title);

    void Execute(XMessage* message) override;
    XString GetTitle() override; // the title given, else "Set <name>"

private:
    double m_PrevValue = 0.0;
    double m_Value;
};

// A menu entry for an outside program. Launching programs is not supported: running it
// does nothing.
class LaunchExternalProgramCommand : public XCommand
{
public:
    LaunchExternalProgramCommand(char const* program = nullptr, char const* title = nullptr,
                                 char const* arguments = nullptr);

    void Execute(XMessage* message) override;
    XString GetTitle() override;             // the title, else the program
    bool CanDo(XMessage* message) override;  // a program is named

private:
    XString m_Program;
    XString m_Title;
    XString m_Arguments;
};

// The hot key recorded for each command name, in name order.
class XKeyMap
{
public:
    static XKeyMap& Global();

    int32_t Count() const;
    // Inserts or replaces the name's (lower-cased) entry; 0.
    XStatus SetValue(XString const& name, XString const& hotKey);
    // The hot key of the name (any case) with 0; empty with 0x80000001 when unknown.
    XStatus GetValue(XString const& name, XString& hotKey) const;
    // The name or hot key at a position in name order; empty with 0x80000001 past the end.
    XStatus GetKey(unsigned int index, XString& name) const;
    XStatus GetValue(unsigned int index, XString& hotKey) const;

private:
    struct Less
    {
        bool operator()(XString const& a, XString const& b) const { return a.Compare(b.CStr()) < 0; }
    };
    using Entries = std::map<XString, XString, Less>;
    Entries::value_type const* entryAt(unsigned int index) const;

    Entries m_Entries;
};
