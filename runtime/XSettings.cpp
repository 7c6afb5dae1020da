#include "runtime/XSettings.h"

#include "foundation/XLog.h"
#include "foundation/XUtf8.h"
#include "platform/common/DamagedFile.h"
#include "runtime/XApplication.h"
#include "runtime/XToolkitText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

char const* const kDefaultMaker = "Velmoran";

// A rectangle or point stored as its text form; the default when nothing is stored.
template <class Value>
Value readTextForm(XString const& text, Value const& defaultValue)
{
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

// Said on standard error, for whoever started the program, and in the program's log.
void report(std::string const& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    WriteLog("%s", text.c_str());
}

std::unique_ptr<juce::PropertiesFile> makeFile(XString const& maker, XString const& product)
{
    juce::PropertiesFile::Options options;
    options.applicationName = ToJuceString(product.CStr());
    options.filenameSuffix = "prf";
    options.folderName = ToJuceString(maker.CStr());
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    // Every change is written at once: a delayed save needs a timer, and so a running
    // message loop, and a change made just before the program ends would be lost.
    options.millisecondsBeforeSaving = 0;
    juce::File const file = configFolder()
                                .getChildFile(options.folderName)
                                .getChildFile(options.applicationName)
                                .withFileExtension(options.filenameSuffix);
    auto properties = std::make_unique<juce::PropertiesFile>(file, options);
    if (properties->isValidFile())
        return properties;

    // The file is there but cannot be read (a hand edit with a stray '&', a file cut
    // short). The first change would overwrite it with nothing but that change, so the
    // user's entries are kept aside before the program starts on its defaults.
    std::string const path = file.getFullPathName().toStdString();
    std::string why;
    std::string const aside = MoveDamagedFileAside(path, &why);
    std::string text = std::string(product.CStr()) + ": the settings file \"" + path + "\" cannot be read; ";
    if (aside.empty()) {
        // Left where it is, and never overwritten.
        options.doNotSave = true;
        text += "it could not be moved aside (" + why + "), so this run starts on the defaults and saves no setting.";
    } else {
        text += "it was kept as \"" + aside + "\" and the program starts on the defaults.";
    }
    report(text);
    return std::make_unique<juce::PropertiesFile>(aside.empty() ? juce::File() : file, options);
}

juce::PropertiesFile*& sharedFile()
{
    static juce::PropertiesFile* file = nullptr;
    return file;
}

// Made once and then kept until the process ends. A function-local static is destroyed
// before the toolkit's own statics, which the file still uses while it goes away.
void createSharedFile(XString const& maker, XString const& product)
{
    static std::unique_ptr<juce::PropertiesFile> owner = makeFile(maker, product);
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
    if (sharedFile() == nullptr)
        createSharedFile(m_Maker, m_Product);
}

juce::PropertiesFile* XSettings::GetPropertiesFile()
{
    return sharedFile();
}

void XSettings::SetPath(char const* maker, char const* product)
{
    m_Maker = maker != nullptr && maker[0] != '\0' ? maker : kDefaultMaker;
    m_Product = product != nullptr && product[0] != '\0' ? XString(product) : ::GetProductName();
}

void XSettings::BeginGroup(char const* name)
{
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
    return XString::Formatted("%s/%s", fullGroupPath().CStr(), name != nullptr ? name : "");
}

juce::String XSettings::propertyKey(char const* name) const
{
    return fromEightBit(keyFor(name).CStr());
}

bool XSettings::EntryExists(char const* name)
{
    juce::PropertiesFile* file = sharedFile();
    return file != nullptr && file->containsKey(propertyKey(name));
}

XStatus XSettings::writeValue(char const* name, juce::var const& value)
{
    juce::PropertiesFile* file = sharedFile();
    if (file == nullptr)
        return kXErrFailed;
    file->setValue(propertyKey(name), value);
    // The change is saved at once; a save that failed (now or at an earlier write, whose
    // change is still waiting) must not pass for a stored setting.
    return file->saveIfNeeded() ? kXNoErr : kXErrFailed;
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
    return writeValue(name, fromEightBit(value));
}

XStatus XSettings::WriteEntryRect(char const* name, XRect const& value)
{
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
    juce::PropertiesFile* file = sharedFile();
    return file != nullptr && file->getBoolValue(propertyKey(name), defaultValue);
}

int32_t XSettings::ReadEntryLong(char const* name, int32_t defaultValue)
{
    juce::PropertiesFile* file = sharedFile();
    return file != nullptr ? file->getIntValue(propertyKey(name), defaultValue) : 0;
}

double XSettings::ReadEntryDouble(char const* name, double defaultValue)
{
    juce::PropertiesFile* file = sharedFile();
    return file != nullptr ? file->getDoubleValue(propertyKey(name), defaultValue) : 0.0;
}

char const* XSettings::ReadEntryStr(char const* name, char const* defaultValue)
{
    juce::PropertiesFile* file = sharedFile();
    XString& text = entryText();
    text = "";
    if (file != nullptr)
    {
        juce::String const key = propertyKey(name);
        if (file->containsKey(key))
            text = toEightBit(file->getValue(key));
        else
            text = defaultValue != nullptr ? defaultValue : "";
    }
    return text.CStr();
}

XRect XSettings::ReadEntryRect(char const* name, XRect const& defaultValue)
{
    return readTextForm(ReadEntryStr(name, ""), defaultValue);
}

XPoint XSettings::ReadEntryPoint(char const* name, XPoint const& defaultValue)
{
    return readTextForm(ReadEntryStr(name, ""), defaultValue);
}
