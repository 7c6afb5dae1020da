#pragma once
// XSettings: small grouped user settings that outlive the program (window places, the
// switch that makes resources load from loose files). Every XSettings writes into one
// shared properties file, so a caller makes one on the stack, opens a group, reads or
// writes a few entries and lets it go. Changes are saved once they have settled (two
// seconds after the last one, by a thread of the store's own, so no message loop is
// needed), and at the program's end (Save, called by the application's shut-down, and the
// store's own end at exit).
//
// The file: $XDG_CONFIG_HOME (else ~/.config) / <maker> / <product>.prf; the first
// XSettings of the process decides it. Keys are "/group/path/entry", any case. The file is
// read again when it changed on disk (a hand edit while the program runs); one that cannot
// be used is said and kept (XSettingsFile.h tells how).

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <cstdint>
#include <string>

namespace juce { class String; class var; }

class XSettings
{
public:
    // An empty maker becomes "Velmoran", an empty product the application's product name.
    XSettings(char const* maker = nullptr, char const* product = nullptr);

    // Replaces the two names; the shared file stays where the first XSettings put it.
    void SetPath(char const* maker, char const* product);

    void BeginGroup(char const* name);
    void EndGroup();
    char const* GetGroup() const { return m_Group.CStr(); }
    // The group path with a leading '/', or empty; a shared text valid until the next call.
    char const* GetFullPath();

    bool EntryExists(char const* name);

    // 0, or kXErrFailed when there is no properties file or the file cannot be saved (the
    // value is kept, and saved once it can be).
    XStatus WriteEntryBool(char const* name, bool value);
    XStatus WriteEntryLong(char const* name, int32_t value);
    XStatus WriteEntryDouble(char const* name, double value);
    XStatus WriteEntryStr(char const* name, char const* value);
    XStatus WriteEntryRect(char const* name, XRect const& value);     // "l,t,r,b"
    XStatus WriteEntryPoint(char const* name, XPoint const& value);   // "x,y"

    // The stored value, or the default when the entry is missing.
    bool ReadEntryBool(char const* name, bool defaultValue);
    int32_t ReadEntryLong(char const* name, int32_t defaultValue);
    double ReadEntryDouble(char const* name, double defaultValue);
    // A shared text, valid until the next call.
    char const* ReadEntryStr(char const* name, char const* defaultValue);
    XRect ReadEntryRect(char const* name, XRect const& defaultValue);
    XPoint ReadEntryPoint(char const* name, XPoint const& defaultValue);

    XString const& GetMakerName() const { return m_Maker; }
    XString const& GetProductName() const { return m_Product; }

    // The shared file's path: empty before the first XSettings.
    static std::string GetFilePath();
    // Saves the changes not saved yet, now (the program's end); false when they could not
    // be saved (said). True when there is no file.
    static bool Save();

private:
    XString keyFor(char const* name) const;
    juce::String propertyKey(char const* name) const;
    // Stores one entry in the shared file; every typed write ends here.
    XStatus writeValue(char const* name, juce::var const& value);
    XString fullGroupPath() const;

    XString m_Maker;
    XString m_Product;
    XString m_Group;
};
