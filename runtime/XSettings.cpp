/*
 * Backs XSettings with one process-wide XSettingsFile, made by the first constructor under the
 * user's config folder and kept until exit. Each instance turns its current group and an entry
 * name into a key of that file. Every typed write goes through writeValue as text. Reads convert
 * the stored text back, or return the caller's default when the file lacks the key. Strings are
 * widened byte by byte into toolkit strings and narrowed back, so any bytes come back unchanged.
 */
#include "runtime/XSettings.h"

#include "foundation/XLog.h"
#include "foundation/XUtf8.h"
#include "runtime/XApplication.h"
#include "runtime/XSettingsFile.h"
#include "runtime/XToolkitText.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

char const* const kDefaultMaker = "Velmoran";

// A rectangle or point stored as its text form; the default when nothing is stored.
template <class Value>
Value readTextForm(XString const& text, Value const& defaultValue)
{
    // ReadEntryRect and ReadEntryPoint ask with an empty default, so empty text stands for a
    // missing entry, and also for a stored empty one.
    if (text.Length() == 0)
        return defaultValue;
    Value value;
    value = text;
    return value;
}

// The per-user configuration folder of the desktop ($XDG_CONFIG_HOME, else ~/.config).
juce::File configFolder()
{
    // The variable's bytes name a real folder: strict UTF-8 keeps them as they are.
    return juce::File(ToJuceString(GetUserConfigFolder().CStr()));
}

std::unique_ptr<XSettingsFile> makeFile(XString const& maker, XString const& product)
{
    // withFileExtension replaces any extension the product already has: maker "M" and product
    // "a.b" give <config>/M/a.prf.
    juce::File const file =
        configFolder().getChildFile(ToJuceString(maker.CStr())).getChildFile(ToJuceString(product.CStr())).withFileExtension("prf");
    return std::make_unique<XSettingsFile>(file.getFullPathName().toStdString(), product.CStr());
}

// The pointer is kept apart from its owner so callers can test for null before the file exists.
XSettingsFile*& sharedFile()
{
    static XSettingsFile* file = nullptr;
    return file;
}

// Made once and then kept until the process ends.
void createSharedFile(XString const& maker, XString const& product)
{
    // The static is built only on the first call, so later names are ignored. Its destruction at
    // exit runs XSettingsFile's destructor, which saves the pending changes.
    static std::unique_ptr<XSettingsFile> owner = makeFile(maker, product);
    sharedFile() = owner.get();
}

// Texts are 8-bit without an encoding: each byte is kept as the character of that code,
// so that every byte comes back unchanged.
juce::String fromEightBit(char const* text)
{
    return EightBitToJuceString(text);
}

XString toEightBit(juce::String const& text)
{
    // This is the inverse of fromEightBit: each character of the UTF-8 text becomes one byte
    // again.
    return XString(XUtf8ToEightBit(text.toRawUTF8(), text.getNumBytesAsUTF8()).c_str());
}

// The texts GetFullPath and ReadEntryStr hand out, each valid until its next call.
XString& fullPathText()
{
    static XString text;
    return text;
}

XString& entryText()
{
    static XString text;
    return text;
}

} // namespace

XSettings::XSettings(char const* maker, char const* product)
{
    SetPath(maker, product);
    // Only the first XSettings of the process fixes the file's path. Later constructors and
    // SetPath change only this instance's names.
    if (sharedFile() == nullptr)
        createSharedFile(m_Maker, m_Product);
}

std::string XSettings::GetFilePath()
{
    return sharedFile() != nullptr ? sharedFile()->GetPath() : std::string();
}

bool XSettings::Save()
{
    // With no file there is nothing left unsaved, so this counts as success.
    return sharedFile() == nullptr || sharedFile()->Save();
}

void XSettings::SetPath(char const* maker, char const* product)
{
    m_Maker = maker != nullptr && maker[0] != '\0' ? maker : kDefaultMaker;
    m_Product = product != nullptr && product[0] != '\0' ? XString(product) : ::GetProductName();
}

void XSettings::BeginGroup(char const* name)
{
    // BeginGroup("A") and then BeginGroup("B") give the group "A/B".
    if (m_Group.Length() > 0)
        m_Group += '/';
    m_Group += name != nullptr ? name : "";
}

void XSettings::EndGroup()
{
    m_Group.ShrinkPathName();
}

XString XSettings::fullGroupPath() const
{
    // A group that already starts with '/' is kept as it is. Otherwise one '/' is added, so "A/B"
    // becomes "/A/B".
    if (m_Group.Length() == 0 || m_Group.StartsWith('/'))
        return m_Group;
    return XString("/") + m_Group;
}

char const* XSettings::GetFullPath()
{
    fullPathText() = fullGroupPath();
    return fullPathText().CStr();
}

XString XSettings::keyFor(char const* name) const
{
    // With group "A/B" and name "x" the key is "/A/B/x". With no group it is "/x".
    return XString::Formatted("%s/%s", fullGroupPath().CStr(), name != nullptr ? name : "");
}

juce::String XSettings::propertyKey(char const* name) const
{
    // XSettingsFile lowercases keys to look them up, so "/A/x" and "/a/X" name the same entry.
    return fromEightBit(keyFor(name).CStr());
}

bool XSettings::EntryExists(char const* name)
{
    XSettingsFile* file = sharedFile();
    return file != nullptr && file->Contains(propertyKey(name));
}

XStatus XSettings::writeValue(char const* name, juce::var const& value)
{
    XSettingsFile* file = sharedFile();
    if (file == nullptr)
        return kXErrFailed;
    // A file that cannot be saved (now, or since an earlier write whose change is still
    // waiting) must not pass for a stored setting.
    return file->Set(propertyKey(name), value.toString()) ? kXNoErr : kXErrFailed;
}

XStatus XSettings::WriteEntryBool(char const* name, bool value)
{
    return writeValue(name, value);
}

XStatus XSettings::WriteEntryLong(char const* name, int32_t value)
{
    return writeValue(name, static_cast<int>(value));
}

XStatus XSettings::WriteEntryDouble(char const* name, double value)
{
    return writeValue(name, value);
}

XStatus XSettings::WriteEntryStr(char const* name, char const* value)
{
    // Widened a character per byte, so ReadEntryStr's toEightBit restores the same bytes.
    return writeValue(name, fromEightBit(value));
}

XStatus XSettings::WriteEntryRect(char const* name, XRect const& value)
{
    // The text form goes in as a string entry, read back by ReadEntryRect through readTextForm.
    XString const text = value;
    return WriteEntryStr(name, text.CStr());
}

XStatus XSettings::WriteEntryPoint(char const* name, XPoint const& value)
{
    XString const text = value;
    return WriteEntryStr(name, text.CStr());
}

bool XSettings::ReadEntryBool(char const* name, bool defaultValue)
{
    XSettingsFile* file = sharedFile();
    juce::String value;
    if (file == nullptr)
        return false;
    // The text is read with getIntValue, so any nonzero integer text counts as true.
    return file->Get(propertyKey(name), value) ? value.getIntValue() != 0 : defaultValue;
}

int32_t XSettings::ReadEntryLong(char const* name, int32_t defaultValue)
{
    XSettingsFile* file = sharedFile();
    juce::String value;
    if (file == nullptr)
        return 0;
    return file->Get(propertyKey(name), value) ? value.getIntValue() : defaultValue;
}

double XSettings::ReadEntryDouble(char const* name, double defaultValue)
{
    XSettingsFile* file = sharedFile();
    juce::String value;
    if (file == nullptr)
        return 0.0;
    return file->Get(propertyKey(name), value) ? value.getDoubleValue() : defaultValue;
}

char const* XSettings::ReadEntryStr(char const* name, char const* defaultValue)
{
    XSettingsFile* file = sharedFile();
    XString& text = entryText();
    // Cleared first so that, with no file, the caller gets an empty text rather than the previous
    // result.
    text = "";
    if (file != nullptr)
    {
        juce::String value;
        if (file->Get(propertyKey(name), value))
            text = toEightBit(value);
        else
            text = defaultValue != nullptr ? defaultValue : "";
    }
    // The pointer is to one static text shared by every XSettings, so any later ReadEntryStr
    // overwrites it.
    return text.CStr();
}

XRect XSettings::ReadEntryRect(char const* name, XRect const& defaultValue)
{
    // The empty default lets readTextForm tell a missing entry from a stored one and return
    // defaultValue.
    return readTextForm(ReadEntryStr(name, ""), defaultValue);
}

XPoint XSettings::ReadEntryPoint(char const* name, XPoint const& defaultValue)
{
    return readTextForm(ReadEntryStr(name, ""), defaultValue);
}
