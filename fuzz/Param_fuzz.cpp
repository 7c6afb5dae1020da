// Parameter values from outside: texts typed or sent in a "param" message, and a group's
// stored forms (the "serialMem" bytes, an array of "param" messages, the XML element).
// Every kind of parameter reads them; whatever they set must be written out again in the
// group's own forms and read back the same, and every text value must reach the toolkit
// (the XML form) as well-formed UTF-8.

#include "FuzzParams.h"
#include "FuzzSupport.h"

#include "foundation/XUtf8.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace {

XParamGroup& source()
{
    return fuzz::ParamGroup("fuzz");
}

XParamGroup& twin()
{
    return fuzz::ParamGroup("twin");
}

std::string serialMem(XParamGroup& group, int32_t flags)
{
    XMessage message;
    group.WriteData(message, flags);
    void const* bytes = nullptr;
    unsigned int size = 0;
    if (message.FindRawData("serialMem", kXRawType, &bytes, &size) != kXNoErr)
        return std::string();
    return std::string(static_cast<char const*>(bytes), size);
}

std::string storedXml(XParamGroup& group)
{
    juce::XmlElement xml("prefs");
    group.Store(xml);
    for (auto* child : xml.getChildIterator())
    {
        juce::String const text = child->getStringAttribute("valstr");
        FUZZ_CHECK(juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8())));
    }
    return xml.toString().toStdString();
}

// The attributes a "param" child carries; an XML input names them by index.
char const* const kAttributes[] = {"pid", "valstr", "val", "name", "min", "max", "other", "pid"};

// An element as the toolkit's XML reader hands it over, built from records: a byte (bits
// 0-2 the attribute, bit 3 starts a new child, bit 4 gives that child another tag) and the
// attribute's text up to the next NUL. The toolkit's own text parser is left out: it is
// not this program's subject (and it loops forever on some malformed texts).
std::unique_ptr<juce::XmlElement> elementFrom(std::string const& records)
{
    auto xml = std::make_unique<juce::XmlElement>("prefs");
    juce::XmlElement* child = nullptr;
    size_t at = 0;
    while (at < records.size())
    {
        uint8_t const selector = static_cast<uint8_t>(records[at++]);
        size_t end = records.find('\0', at);
        if (end == std::string::npos)
            end = records.size();
        std::string const text = XToTrustedUtf8(records.data() + at, end - at);
        at = end + 1;
        if (child == nullptr || (selector & 8) != 0)
            child = xml->createNewChildElement((selector & 16) != 0 ? "other" : "param");
        child->setAttribute(kAttributes[selector & 7], juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    }
    return xml;
}

// The records that build the element again: the seeds of the XML form.
std::string recordsOf(juce::XmlElement const& xml)
{
    std::string records;
    for (auto* child : xml.getChildIterator())
    {
        for (int i = 0; i < child->getNumAttributes(); ++i)
        {
            uint8_t selector = i == 0 ? 8 : 0;
            for (uint8_t a = 0; a < 7; ++a)
                if (child->getAttributeName(i) == kAttributes[a])
                    selector |= a;
            records += static_cast<char>(selector);
            records += child->getAttributeValue(i).toStdString();
            records += '\0';
        }
    }
    return records;
}

void setFromText(XParamGroup& group, std::string const& text)
{
    for (int32_t i = 0; i < group.CountParams(); ++i)
    {
        XParam* param = group.GetParam(i);
        param->SetValue(text.c_str(), false);
        param->GetStr();
        param->GetDisplayStr();
        param->ReadValue(text.c_str(), true);
        param->GetStr();
    }
}

// The "serialMem" bytes of the group read into a group reset to its defaults.
void readSerialMem(XParamGroup& into, std::string const& bytes, int32_t flags)
{
    XMessage message;
    message.AddRawData("serialMem", kXRawType, bytes.data(), static_cast<unsigned int>(bytes.size()));
    fuzz::ResetParams(into);
    into.ReadData(message, flags);
}

// The values of the source, moved to the twin through a stored form, are the same values
// (numbers at the form's float precision, where -0 and 0 are one value); written again
// and read into a third group, the form is the same bytes. The XML form goes through the
// toolkit's text, so it is checked whole only when the input was XML; otherwise it is
// only written.
void checkRoundTrips(XParamGroup& group, bool wholeXml)
{
    int32_t const flags = kParamDataValues | kParamDataDescriptions;
    readSerialMem(twin(), serialMem(group, flags), flags);
    for (int32_t i = 0; i < group.CountParams(); ++i)
    {
        XParam* const from = group.GetParam(i);
        XParam* const to = twin().GetParam(i);
        if ((from->GetFlags() & kParamFlagNotInPrefs) != 0 || from->GetParamClass() == kParamClassTime)
            continue;
        if (from->GetParamClass() == kParamClassString)
            FUZZ_CHECK(std::string(to->GetStr()) == from->GetStr());
        else
            FUZZ_CHECK(to->GetValue() == static_cast<double>(static_cast<float>(from->GetValue())));
    }
    std::string const again = serialMem(twin(), flags);
    XParamGroup& third = fuzz::ParamGroup("other");
    readSerialMem(third, again, flags);
    FUZZ_CHECK(serialMem(third, flags) == again);

    std::string const xml = storedXml(group);
    if (!wholeXml)
        return;
    std::unique_ptr<juce::XmlElement> parsed = juce::parseXML(juce::String::fromUTF8(xml.data(), static_cast<int>(xml.size())));
    FUZZ_CHECK(parsed != nullptr);
    fuzz::ResetParams(third);
    third.Load(*parsed);
    std::string const xmlAgain = storedXml(third);
    std::unique_ptr<juce::XmlElement> reparsed = juce::parseXML(juce::String::fromUTF8(xmlAgain.data(), static_cast<int>(xmlAgain.size())));
    FUZZ_CHECK(reparsed != nullptr);
    fuzz::ResetParams(twin());
    twin().Load(*reparsed);
    FUZZ_CHECK(storedXml(twin()) == xmlAgain);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    XParamGroup& group = source();
    fuzz::ResetParams(group);
    group.GetParamFromID(3)->SetValue(0.1234567, false);
    group.GetParamFromID(5)->SetValue(-6.5, false);
    group.GetParamFromID(10)->SetValue("Studio", false);
    // Mode 4 is mode 0: a text.
    std::vector<std::string> seeds{"\x04" "-6.5 dB", "\x04" "50%", "\x04" "L 20", "\x04" "1.5 kHz",
                                   "\x04" "00:01:02:03", "\x04" "On"};
    seeds.push_back(std::string("\x01\x04") + serialMem(group, kParamDataValues));
    seeds.push_back(std::string("\x01\x06") + serialMem(group, kParamDataValues | kParamDataDescriptions));
    XMessage messages;
    for (int32_t pid : {3, 10})
    {
        XMessage entry;
        entry.AddInt32("pid", pid);
        group.GetParamFromID(pid)->WriteData(entry, kParamDataValues, 0);
        messages.AddMessage("param", entry);
    }
    std::vector<unsigned char> flat(messages.GetFlattenedSize());
    messages.Flatten(flat.data(), static_cast<unsigned int>(flat.size()));
    seeds.push_back(std::string("\x02\x04") + std::string(flat.begin(), flat.end()));
    juce::XmlElement xml("prefs");
    group.Store(xml);
    seeds.push_back(std::string("\x03\x04") + recordsOf(xml));
    return seeds;
}

// Byte 0: 0 a text for every parameter, 1 "serialMem" bytes, 2 a flattened message of
// "param" entries, 3 the records of an XML element (elementFrom); byte 1 the data flags of
// the stored forms. The rest is the text or the stored form.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    XParamGroup& group = source();
    fuzz::ResetParams(group);
    fuzz::Bytes input(data, size);
    uint8_t const mode = input.Take() % 4;
    int32_t const flags = mode == 0 ? 0 : static_cast<int32_t>(input.Take() & 0x6);
    std::string const rest = input.Rest();
    if (mode == 0)
        setFromText(group, rest);
    else if (mode == 1)
    {
        XMessage message;
        message.AddRawData("serialMem", kXRawType, rest.data(), static_cast<unsigned int>(rest.size()));
        group.ReadData(message, flags);
    }
    else if (mode == 2)
    {
        XMessage message;
        message.UnFlatten(reinterpret_cast<unsigned char const*>(rest.data()), static_cast<unsigned int>(rest.size()));
        group.ReadData(message, flags);
    }
    else
        group.Load(*elementFrom(rest));
    checkRoundTrips(group, mode == 3);
    return 0;
}
