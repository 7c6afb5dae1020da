#include "gui/dialogs/XBackupIndex.h"

#include "foundation/XUtf8.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// backup > group > file is all an index holds; a little room is left for elements a later
// writer might add, and none for a document built to exhaust the reader.
constexpr size_t kMaxDepth = 16;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUTF8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The entity between '&' and ';' (exclusive) as UTF-8; false for anything unknown.
bool DecodeEntity(std::string const& entity, std::string& out)
{
    static std::pair<char const*, char> const named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (auto const& [text, c] : named)
        if (entity == text)
        {
            out += c;
            return true;
        }
    if (entity.size() < 2 || entity[0] != '#')
        return false;
    bool const hex = entity[1] == 'x';
    size_t const first = hex ? 2 : 1;
    if (first >= entity.size() || entity.size() - first > 8)
        return false;
    uint32_t code = 0;
    for (size_t i = first; i < entity.size(); ++i)
    {
        char const c = entity[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (!IsXmlChar(code))
        return false;
    AppendUTF8(out, code);
    return true;
}

// The leading integer of an attribute value, read as the toolkit reads one: blanks, a sign,
// digits up to the first other character; 0 when there are none. Clamped to 32 bits.
int32_t LeadingInt(std::string const& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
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

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string Attribute(Attributes const& attributes, char const* name)
{
    for (auto const& [key, value] : attributes)
        if (key == name)
            return value;
    return {};
}

bool EqualsIgnoreCase(std::string const& a, char const* b)
{
    return XString(a.c_str()).EqualsIgnoreCase(b);
}

// A strict reader of the small XML an index is: elements with attributes, comments and
// processing instructions, character data that is skipped. No document type, no entities
// but the predefined and numeric ones, bounded nesting; iterative, so no input can run the
// reader out of stack.
class IndexReader
{
public:
    IndexReader(char const* data, size_t size) : m_P(data), m_End(data + size) {}

    bool Read(XBackupIndex& out);

private:
    bool At(char const* text) const
    {
        size_t const n = std::strlen(text);
        return static_cast<size_t>(m_End - m_P) >= n && std::memcmp(m_P, text, n) == 0;
    }
    bool SkipPast(char const* text)
    {
        size_t const n = std::strlen(text);
        for (char const* p = m_P; static_cast<size_t>(m_End - p) >= n; ++p)
            if (std::memcmp(p, text, n) == 0)
            {
                m_P = p + n;
                return true;
            }
        return false;
    }
    bool SkipSpace()
    {
        char const* const start = m_P;
        while (m_P < m_End && IsSpace(*m_P))
            ++m_P;
        return m_P != start;
    }
    // Skips a comment or processing instruction at the reading point; false when there is
    // none there or it never ends (check m_Bad).
    bool SkipMisc()
    {
        if (At("<!--"))
            return SkipPast("-->") || Bad();
        if (At("<?"))
            return SkipPast("?>") || Bad();
        return false;
    }
    bool Bad()
    {
        m_Bad = true;
        return false;
    }
    bool ReadName(std::string& name);
    bool ReadValue(std::string& value);
    bool ReadStartTag(std::string& name, Attributes& attributes, bool& empty);
    bool ReadEndTag(std::string const& expected);
    bool Take(std::string const& name, Attributes const& attributes, size_t depth, bool empty);

    char const* m_P;
    char const* m_End;
    bool m_Bad = false;
    bool m_SeenGroup = false;
    bool m_InGroup = false;
    XBackupIndex m_Index;
};

bool IndexReader::ReadName(std::string& name)
{
    char const* const start = m_P;
    if (m_P >= m_End || !IsNameStart(static_cast<unsigned char>(*m_P)))
        return false;
    while (m_P < m_End && IsNameChar(static_cast<unsigned char>(*m_P)))
        ++m_P;
    name.assign(start, m_P);
    return true;
}

bool IndexReader::ReadValue(std::string& value)
{
    if (m_P >= m_End || (*m_P != '"' && *m_P != '\''))
        return false;
    char const quote = *m_P++;
    value.clear();
    while (m_P < m_End && *m_P != quote)
    {
        char const c = *m_P++;
        if (c == '<' || c == '\0')
            return false;
        if (c != '&')
        {
            value += c;
            continue;
        }
        char const* const semicolon = static_cast<char const*>(std::memchr(m_P, ';', static_cast<size_t>(m_End - m_P)));
        if (semicolon == nullptr || semicolon - m_P > 10 || !DecodeEntity(std::string(m_P, semicolon), value))
            return false;
        m_P = semicolon + 1;
    }
    if (m_P >= m_End)
        return false;
    ++m_P;
    return XBackupIndex::IsXmlText(value.data(), value.size());
}

bool IndexReader::ReadStartTag(std::string& name, Attributes& attributes, bool& empty)
{
    ++m_P;   // '<'
    if (!ReadName(name))
        return false;
    attributes.clear();
    for (;;)
    {
        bool const spaced = SkipSpace();
        if (At("/>"))
        {
            m_P += 2;
            empty = true;
            return true;
        }
        if (At(">"))
        {
            ++m_P;
            empty = false;
            return true;
        }
        std::string key, value;
        if (!spaced || !ReadName(key))
            return false;
        SkipSpace();
        if (!At("="))
            return false;
        ++m_P;
        SkipSpace();
        if (!ReadValue(value))
            return false;
        for (auto const& entry : attributes)
            if (entry.first == key)
                return false;
        attributes.emplace_back(std::move(key), std::move(value));
    }
}

bool IndexReader::ReadEndTag(std::string const& expected)
{
    m_P += 2;   // "</"
    std::string name;
    if (!ReadName(name) || name != expected)
        return false;
    SkipSpace();
    if (!At(">"))
        return false;
    ++m_P;
    return true;
}

// Keeps what an element at this depth means for the index: the root, the first "group" in
// it and the "file" elements of that group. Everything else is skipped.
bool IndexReader::Take(std::string const& name, Attributes const& attributes, size_t depth, bool empty)
{
    if (depth == 0)
    {
        if (!EqualsIgnoreCase(name, "backup"))
            return false;
        m_Index.name = Attribute(attributes, "name").c_str();
        m_Index.indexInSet = LeadingInt(Attribute(attributes, "indexInSet"));
        m_Index.discCount = LeadingInt(Attribute(attributes, "numDisks"));
    }
    else if (depth == 1 && !m_SeenGroup && EqualsIgnoreCase(name, "group"))
    {
        m_SeenGroup = true;
        m_InGroup = !empty;
        m_Index.origBase = Attribute(attributes, "origBase").c_str();
        m_Index.imageBase = Attribute(attributes, "imageBase").c_str();
    }
    else if (depth == 2 && m_InGroup && EqualsIgnoreCase(name, "file"))
        m_Index.relPaths.add(XString(Attribute(attributes, "relPath").c_str()));
    return true;
}

bool IndexReader::Read(XBackupIndex& out)
{
    if (At("\xEF\xBB\xBF"))
        m_P += 3;
    std::vector<std::string> open;
    bool seenRoot = false;
    for (;;)
    {
        SkipSpace();
        if (m_P >= m_End)
            break;
        if (SkipMisc())
            continue;
        if (m_Bad)
            return false;
        bool const inRoot = !open.empty();
        if (*m_P != '<')
        {
            // Character data inside the root is no part of an index; outside it, an error.
            if (!inRoot)
                return false;
            char const* const next = static_cast<char const*>(std::memchr(m_P, '<', static_cast<size_t>(m_End - m_P)));
            if (next == nullptr)
                return false;
            m_P = next;
            continue;
        }
        if (At("<![CDATA["))
        {
            if (!inRoot || !SkipPast("]]>"))
                return false;
            continue;
        }
        if (At("<!"))
            return false;   // a document type: nothing of it is accepted
        if (At("</"))
        {
            if (!inRoot || !ReadEndTag(open.back()))
                return false;
            open.pop_back();
            if (open.size() == 1)
                m_InGroup = false;
            continue;
        }
        if (seenRoot && !inRoot)
            return false;   // a second root
        std::string name;
        Attributes attributes;
        bool empty = false;
        if (!ReadStartTag(name, attributes, empty) || !Take(name, attributes, open.size(), empty))
            return false;
        seenRoot = true;
        if (!empty)
        {
            if (open.size() >= kMaxDepth)
                return false;
            open.push_back(std::move(name));
        }
    }
    if (!seenRoot || !open.empty() || !m_SeenGroup || !m_Index.IsValid())
        return false;
    out = m_Index;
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
    return juce::String::fromUTF8(XToTrustedUtf8(text.CStr(), static_cast<size_t>(text.Length())).c_str());
}

} // namespace

XStatus XBackupIndex::Read(char const* data, size_t size, XBackupIndex& out)
{
    if (data == nullptr)
        return kXErrFailed;
    IndexReader reader(data, size);
    return reader.Read(out) ? kXNoErr : kXErrFailed;
}

bool XBackupIndex::IsValid() const
{
    if (!IsXmlText(name.CStr(), static_cast<size_t>(name.Length())) || !IsSafeOriginBase(origBase) ||
        !IsSafeImageBase(imageBase))
        return false;
    for (int i = 0; i < relPaths.size(); ++i)
        if (!IsSafeRelativePath(relPaths[i]))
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
