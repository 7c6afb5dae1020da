#include "gui/dialogs/XBackupIndex.h"

#include "foundation/XUtf8.h"
#include "gui/views/XSafeXmlReader.h"
#include "runtime/XToolkitText.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The characters XML allows in a document.
bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// backup > group > file is all an index holds; a little room is left for elements a later
// writer might add, and none for a document built to exhaust the reader.
constexpr size_t kMaxDepth = 16;

// The leading integer of an attribute value, read as the toolkit reads one: blanks, a sign,
// digits up to the first other character; 0 when there are none. Clamped to 32 bits.
int32_t LeadingInt(std::string const& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(value);
}

bool TagIs(juce::XmlElement const& element, char const* name)
{
    return element.getTagName().equalsIgnoreCase(ToJuceString(name));
}

// The index a document holds: the root "backup", the first "group" in it and the "file" and
// "folder" elements of that group; every other element is no part of an index and is
// passed over.
// A document without a group still names its set and its place in it: it is a disc with
// nothing to restore, not a damaged one.
bool TakeIndex(juce::XmlElement const& root, XBackupIndex& index)
{
    if (!TagIs(root, "backup"))
        return false;
    index.name = root.getStringAttribute("name").toRawUTF8();
    index.indexInSet = LeadingInt(root.getStringAttribute("indexInSet").toStdString());
    index.discCount = LeadingInt(root.getStringAttribute("numDisks").toStdString());
    juce::XmlElement const* group = nullptr;
    for (auto* child : root.getChildIterator())
        if (TagIs(*child, "group"))
        {
            group = child;
            break;
        }
    if (group == nullptr)
        return true;
    index.origBase = group->getStringAttribute("origBase").toRawUTF8();
    index.imageBase = group->getStringAttribute("imageBase").toRawUTF8();
    for (auto* item : group->getChildIterator())
    {
        if (TagIs(*item, "file"))
            index.relPaths.add(XString(item->getStringAttribute("relPath").toRawUTF8()));
        else if (TagIs(*item, "folder"))
            index.folders.add(XString(item->getStringAttribute("relPath").toRawUTF8()));
    }
    return true;
}

bool IsSafeText(XString const& text)
{
    return !text.ContainsChar('\\') && XBackupIndex::IsXmlText(text.CStr(), static_cast<size_t>(text.Length()));
}

// Every '/'-separated component is a plain name: not empty, not "." and not "..".
bool PlainComponents(std::string const& text)
{
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;)
    {
        size_t const slash = text.find('/', start);
        std::string const part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The folder's components between its leading and trailing '/', one of each taken off.
std::string FolderBody(XString const& base)
{
    std::string body = base.CStr();
    if (!body.empty() && body.front() == '/')
        body.erase(0, 1);
    if (!body.empty() && body.back() == '/')
        body.pop_back();
    return body;
}

juce::String Text(XString const& text)
{
    return ToJuceString(text.CStr(), static_cast<size_t>(text.Length()));
}

} // namespace

XStatus XBackupIndex::Read(char const* data, size_t size, XBackupIndex& out)
{
    if (data == nullptr)
        return kXErrFailed;
    std::unique_ptr<juce::XmlElement> const root = XSafeXmlReader::Parse(data, size, kMaxDepth);
    XBackupIndex index;
    if (root == nullptr || !TakeIndex(*root, index) || !index.IsValid())
        return kXErrFailed;
    out = index;
    return kXNoErr;
}

bool XBackupIndex::IsValid() const
{
    // Without files there is nothing to put back, so no origin is needed.
    bool const originNeeded = relPaths.size() > 0 || folders.size() > 0 || origBase.Length() > 0;
    if (!IsXmlText(name.CStr(), static_cast<size_t>(name.Length())) ||
        (originNeeded && !IsSafeOriginBase(origBase)) || !IsSafeImageBase(imageBase))
        return false;
    for (int i = 0; i < relPaths.size(); ++i)
        if (!IsSafeRelativePath(relPaths[i]))
            return false;
    for (int i = 0; i < folders.size(); ++i)
        if (!IsSafeRelativePath(folders[i]))
            return false;
    return true;
}

XStatus XBackupIndex::Write(XString const& path) const
{
    if (!IsValid())
        return kXErrBadArg;
    juce::XmlElement root("backup");
    root.setAttribute("name", Text(name));
    root.setAttribute("indexInSet", static_cast<int>(indexInSet));
    root.setAttribute("numDisks", static_cast<int>(discCount));
    juce::XmlElement* group = root.createNewChildElement("group");
    group->setAttribute("origBase", Text(origBase));
    group->setAttribute("imageBase", Text(imageBase));
    for (int i = 0; i < relPaths.size(); ++i)
        group->createNewChildElement("file")->setAttribute("relPath", Text(relPaths[i]));
    for (int i = 0; i < folders.size(); ++i)
        group->createNewChildElement("folder")->setAttribute("relPath", Text(folders[i]));
    // The toolkit's writer: declaration, two line breaks, CR LF lines; it reports a failed write.
    return root.writeTo(juce::File(Text(path)), juce::XmlElement::TextFormat()) ? kXNoErr : kXErrShortWrite;
}

bool XBackupIndex::IsSafeRelativePath(XString const& path)
{
    return IsSafeText(path) && !path.StartsWith('/') && PlainComponents(path.CStr());
}

bool XBackupIndex::IsSafeOriginBase(XString const& base)
{
    if (!IsSafeText(base) || !base.StartsWith('/'))
        return false;
    std::string const body = FolderBody(base);
    return body.empty() ? base == "/" : PlainComponents(body);
}

bool XBackupIndex::IsSafeImageBase(XString const& base)
{
    if (!IsSafeText(base))
        return false;
    std::string const body = FolderBody(base);
    return body.empty() ? base.Length() <= 1 : PlainComponents(body);
}

bool XBackupIndex::IsXmlText(char const* text, size_t size)
{
    if (!XIsStrictUtf8(text, size))
        return false;
    // Strict UTF-8: every lead byte is followed by the continuation bytes it announces.
    auto const* bytes = reinterpret_cast<unsigned char const*>(text);
    for (size_t i = 0; i < size;)
    {
        unsigned char const lead = bytes[i];
        size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (bytes[i + k] & 0x3Fu);
        if (!IsXmlChar(c))
            return false;
        i += length;
    }
    return true;
}
