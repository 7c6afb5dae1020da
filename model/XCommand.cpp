/*
 * Keeps the global registries of commands by name and by hot key, and implements the base command
 * and several simple commands. Register enters a command under its lowercased name and prefers a
 * hot key recorded in the global key map over the one given. It then writes the result back to the
 * map. UnRegister, which the destructor also runs, removes both entries. Lookups lowercase their
 * text first. The toggle commands may name their parameter by path, looked up on each use, and
 * XKeyMap stores name-to-hot-key pairs readable by name or by position.
 */
#include "model/XCommand.h"

#include <iterator>

#include "model/XEditHistory.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

// The registries outlive every command, including the static ones destroyed at exit,
// so they are made once and never freed.
StringToPtrMap<XCommand>& commandRegistry()
{
    static auto* registry = new StringToPtrMap<XCommand>();
    return *registry;
}

StringToPtrMap<XCommand>& hotKeyRegistry()
{
    static auto* registry = new StringToPtrMap<XCommand>();
    return *registry;
}

XString lowerCased(XString const& text)
{
    XString result(text);
    result.MakeLowerCase();
    return result;
}

} // namespace

QuitCommand gQuitCommand;

// ---- XCommand ---------------------------------------------------------------------------

XCommand::XCommand() = default;

XCommand::~XCommand()
{
    UnRegister();
}

XString XCommand::GetGroup()
{
    return m_Group;
}

XString XCommand::GetTranslatedTitle()
{
    XApplication* app = XApplication::GetInstance();
    XString title = GetTitle();
    if (app == nullptr)
        return title;
    return app->Translate("MainMenu", title.CStr(), nullptr);
}

bool XCommand::IsDynamicTitle()
{
    return false;
}

bool XCommand::IsChecked()
{
    return false;
}

char const* XCommand::GetHotKey()
{
    // One buffer per thread keeps callers on different threads from tearing each other's
    // text; on the application's thread it behaves as the one shared buffer.
    static thread_local XString display;
    // Example: the stored "ctrl+shift+z" shows as "Ctrl+Shift+Z", because the first character and
    // each one after a space or '+' is uppercased.
    display = m_HotKey;
    bool startOfWord = true;
    for (int i = 0; i < display.Length(); ++i)
    {
        const char c = display.GetCh(static_cast<unsigned int>(i));
        if (startOfWord && !XString::IsDigit(c))
            display.SetCh(static_cast<unsigned int>(i), static_cast<unsigned char>(XString::ToUpperCase(c)));
        startOfWord = (c == ' ' || c == '+');
    }
    return display.CStr();
}

XString XCommand::GetIconPath()
{
    return XString();
}

int XCommand::Register(XString const& name, XString const& group, XString const& hotKey)
{
    m_Group = group;
    // The old name and hot key leave the registries before the new ones are set, so a command
    // registered again is no longer found under its old name.
    UnRegister();
    m_HotKey = lowerCased(hotKey);
    m_Name = lowerCased(name);

    // When the registry refuses the name, the command stays unregistered with an empty name, and
    // m_HotKey keeps the given key without entering the hot-key registry.
    if (!commandRegistry().Set(m_Name.CStr(), this))
    {
        m_Name = XString();
        return 0;
    }

    XString recorded;
    // A key recorded in the map for this name wins over the one passed in, even an empty one,
    // which leaves the command without a hot key.
    if (XKeyMap::Global().GetValue(m_Name, recorded) == kXNoErr)
        m_HotKey = lowerCased(recorded);
    if (m_HotKey.Length() > 0)
        hotKeyRegistry().Set(m_HotKey.CStr(), this);
    // Writing the result back gives every registered command a map entry, so a later Register of
    // the same name gets this key.
    XKeyMap::Global().SetValue(m_Name, m_HotKey);
    return 1;
}

void XCommand::UnRegister()
{
    if (m_Name.Length() > 0)
    {
        commandRegistry().Remove(m_Name.CStr());
        m_Name = XString();
    }
    if (m_HotKey.Length() > 0)
    {
        // The hot key is removed only while it still points at this command, so a command that
        // took the same key later keeps it.
        if (hotKeyRegistry().Get(m_HotKey.CStr()) == this)
            hotKeyRegistry().Remove(m_HotKey.CStr());
        m_HotKey = XString();
    }
}

// ---- Registries -------------------------------------------------------------------------

XCommand* FindCommand(char const* name)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    // Names are stored lowercased, so the lookup ignores case: "Undo" finds "undo".
    return commandRegistry().Get(lowerCased(name).CStr());
}

XCommand* FindCommandFromHotKey(char const* hotKey)
{
    if (hotKey == nullptr || *hotKey == '\0')
        return nullptr;
    return hotKeyRegistry().Get(lowerCased(hotKey).CStr());
}

StringToPtrMap<XCommand>* GetCommandRegistry()
{
    return &commandRegistry();
}

StringToPtrMap<XCommand>* GetHotKeyRegistry()
{
    return &hotKeyRegistry();
}

int32_t GetCommandCount()
{
    return commandRegistry().GetCount();
}

int32_t GetHotKeyCount()
{
    return hotKeyRegistry().GetCount();
}

void RegisterBaseCommands()
{
    gQuitCommand.Register("quit", "Global", "Ctrl+Q");
    RegisterBaseHistoryCommands();
}

// ---- QuitCommand --------------------------------------------------------------------------

void QuitCommand::Execute(XMessage*)
{
    XApplication* app = XApplication::GetInstance();
    if (app == nullptr)
        return;
    // Quitting is requested by posting kXMsgQuitRequest to the application; without an application
    // nothing happens.
    XMessage request(kXMsgQuitRequest);
    app->PostMessage(&request);
}

XString QuitCommand::GetTitle()
{
    return "Quit";
}

bool QuitCommand::CanDo(XMessage*)
{
    return true;
}

// ---- ToggleParamCmd -----------------------------------------------------------------------

ToggleParamCmd::ToggleParamCmd(char const* paramPath, char const* title)
    : m_Param(nullptr), m_ParamPath(paramPath), m_Title(title)
{
}

ToggleParamCmd::ToggleParamCmd(XParam* param, char const* title) : m_Param(param), m_Title(title)
{
}

XParam* ToggleParamCmd::resolveParam()
{
    // A command named by path looks its parameter up each time, so a parameter destroyed
    // (or registered anew) since the last run is never reached through a stale pointer.
    // The path is taken literally: a '%' in a parameter's name is just a character.
    if (m_ParamPath.Length() > 0)
        m_Param = FindParam(m_ParamPath.CStr());
    return m_Param;
}

bool ToggleParamCmd::HasValidParam()
{
    return resolveParam() != nullptr;
}

bool ToggleParamCmd::CanDo(XMessage*)
{
    return HasValidParam();
}

XString ToggleParamCmd::titleWith(char const* verb)
{
    // An explicit title wins; otherwise the title is the verb and the parameter name, as in
    // "Toggle Volume", or empty when the parameter cannot be found.
    if (m_Title.Length() > 0)
        return m_Title;
    XParam* param = resolveParam();
    if (param == nullptr)
        return XString();
    XString title(verb);
    title += " ";
    title += param->GetName();
    return title;
}

XString ToggleParamCmd::GetTitle()
{
    return titleWith("Toggle");
}

void ToggleParamCmd::Execute(XMessage*)
{
    XParam* param = resolveParam();
    if (param == nullptr)
        return;
    const float current = static_cast<float>(param->GetValue());
    // Steps through whole values and wraps: with min 0 and max 2 the value goes 0, 1, 2, 0. Value
    // and max are compared as floats.
    const double next = (current == static_cast<float>(param->GetMax())) ? param->GetMin() : current + 1.0;
    param->ReadValue(next, true);
}

// ---- ValToggleParamCmd --------------------------------------------------------------------

ValToggleParamCmd::ValToggleParamCmd(char const* paramPath, double value, char const* title)
    : ToggleParamCmd(paramPath, title), m_Value(value)
{
}

ValToggleParamCmd::ValToggleParamCmd(XParam* param, double value, char const* title)
    : ToggleParamCmd(param, title), m_Value(value)
{
}

XString ValToggleParamCmd::GetTitle()
{
    return titleWith("Set");
}

void ValToggleParamCmd::Execute(XMessage*)
{
    XParam* param = resolveParam();
    if (param == nullptr)
        return;
    const double current = param->GetValue();
    // Example: with m_Value 5 and the parameter at 2, a run sets 5 and remembers 2; the next run
    // finds 5 and restores 2.
    if (current == m_Value)
    {
        param->ReadValue(m_PrevValue, true);
        return;
    }
    m_PrevValue = current;
    param->ReadValue(m_Value, true);
}

// ---- LaunchExternalProgramCommand ---------------------------------------------------------

LaunchExternalProgramCommand::LaunchExternalProgramCommand(char const* program, char const* title,
                                                           char const* arguments)
    : m_Program(program), m_Title(title), m_Arguments(arguments)
{
}

void LaunchExternalProgramCommand::Execute(XMessage*)
{
}

XString LaunchExternalProgramCommand::GetTitle()
{
    // Without a title, the program text is shown.
    return m_Title.Length() > 0 ? m_Title : m_Program;
}

bool LaunchExternalProgramCommand::CanDo(XMessage*)
{
    return m_Program.Length() > 0;
}

// ---- XKeyMap ------------------------------------------------------------------------------

XKeyMap& XKeyMap::Global()
{
    // Made once and never freed, like the command registries.
    static auto* instance = new XKeyMap();
    return *instance;
}

int32_t XKeyMap::Count() const
{
    return static_cast<int32_t>(m_Entries.size());
}

XStatus XKeyMap::SetValue(XString const& name, XString const& hotKey)
{
    // Keys are lowercased names, so names differing only in case share one entry; the hot key is
    // stored as given.
    m_Entries[lowerCased(name)] = hotKey;
    return kXNoErr;
}

XStatus XKeyMap::GetValue(XString const& name, XString& hotKey) const
{
    // The output is cleared first, so a failed lookup leaves it empty.
    hotKey = XString();
    auto found = m_Entries.find(lowerCased(name));
    if (found == m_Entries.end())
        return kXErrFailed;
    hotKey = found->second;
    return kXNoErr;
}

XStatus XKeyMap::GetKey(unsigned int index, XString& name) const
{
    auto const* entry = entryAt(index);
    name = entry != nullptr ? entry->first : XString();
    return entry != nullptr ? kXNoErr : kXErrFailed;
}

XStatus XKeyMap::GetValue(unsigned int index, XString& hotKey) const
{
    auto const* entry = entryAt(index);
    hotKey = entry != nullptr ? entry->second : XString();
    return entry != nullptr ? kXNoErr : kXErrFailed;
}

XKeyMap::Entries::value_type const* XKeyMap::entryAt(unsigned int index) const
{
    if (index >= m_Entries.size())
        return nullptr;
    // Positions follow the map's iteration order and are reached by stepping from the start, so
    // each call costs time linear in index. An index past the end gives null, and callers then
    // report kXErrFailed with an empty output.
    auto entry = m_Entries.begin();
    std::advance(entry, index);
    return &*entry;
}
