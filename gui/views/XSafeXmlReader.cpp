#include "gui/views/XSafeXmlReader.h"

#include "foundation/XReadFile.h"
#include "foundation/XUtf8.h"
#include "runtime/XToolkitText.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names are ASCII: every file this reader serves names its elements and attributes so,
// and the toolkit's elements accept no name that is not a valid XML name.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsXmlChar(uint32_t c)
{
    return XSafeXmlReader::IsXmlChar(c);
}

// Every character of strict UTF-8 text is one XML allows.
bool AllXmlChars(std::string const& text)
{
    size_t at = 0;
    while (at < text.size()) {
        auto const lead = static_cast<unsigned char>(text[at]);
        size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t i = 1; i < length && at + i < text.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        if (!IsXmlChar(c))
            return false;
        at += length;
    }
    return true;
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
    // Only the lower-case hexadecimal mark is taken here.
    uint32_t code = 0;
    if ((entity.size() >= 2 && entity[1] == 'X') || !XReadCharReference(entity, code))
        return false;
    if (!IsXmlChar(code))
        return false;
    XAppendUtf8(out, code);
    return true;
}

// The leading integer of an attribute value, read as the toolkit reads one: blanks, a sign,
// digits up to the first other character; 0 when there are none. Clamped to 32 bits.
using Attributes = std::vector<std::pair<std::string, std::string>>;

class Reader
{
public:
    Reader(char const* data, size_t size, size_t maxDepth) : m_P(data), m_End(data + size), m_MaxDepth(maxDepth) {}

    std::unique_ptr<juce::XmlElement> Read();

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

    char const* m_P;
    char const* m_End;
    size_t m_MaxDepth;
    bool m_Bad = false;
};

bool Reader::ReadName(std::string& name)
{
    char const* const start = m_P;
    if (m_P >= m_End || !IsNameStart(static_cast<unsigned char>(*m_P)))
        return false;
    while (m_P < m_End && IsNameChar(static_cast<unsigned char>(*m_P)))
        ++m_P;
    name.assign(start, m_P);
    return true;
}

bool Reader::ReadValue(std::string& value)
{
    if (m_P >= m_End || (*m_P != '"' && *m_P != '\''))
        return false;
    char const quote = *m_P++;
    value.clear();
    while (m_P < m_End && *m_P != quote)
    {
        char const c = *m_P++;
        // Raw control characters are not XML text; the writer spells the ones it keeps as
        // references.
        if (c == '<' || (static_cast<unsigned char>(c) < 0x20 && !IsSpace(c)))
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
    // A NUL can only come from a reference, which is refused above.
    return XIsStrictUtf8(value.data(), value.size()) && AllXmlChars(value);
}

bool Reader::ReadStartTag(std::string& name, Attributes& attributes, bool& empty)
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

bool Reader::ReadEndTag(std::string const& expected)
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

std::unique_ptr<juce::XmlElement> Reader::Read()
{
    if (At("\xEF\xBB\xBF"))
        m_P += 3;
    std::unique_ptr<juce::XmlElement> root;
    // The open elements, innermost last; the root is owned by root, each other element by
    // its parent.
    std::vector<juce::XmlElement*> open;
    for (;;)
    {
        SkipSpace();
        if (m_P >= m_End)
            break;
        if (SkipMisc())
            continue;
        if (m_Bad)
            return nullptr;
        bool const inRoot = !open.empty();
        if (*m_P != '<')
        {
            // Character data inside the root is skipped; outside it, an error.
            if (!inRoot)
                return nullptr;
            char const* const next = static_cast<char const*>(std::memchr(m_P, '<', static_cast<size_t>(m_End - m_P)));
            if (next == nullptr)
                return nullptr;
            m_P = next;
            continue;
        }
        if (At("<![CDATA["))
        {
            if (!inRoot || !SkipPast("]]>"))
                return nullptr;
            continue;
        }
        if (At("<!"))
            return nullptr;   // a document type: nothing of it is accepted
        if (At("</"))
        {
            if (!inRoot || !ReadEndTag(open.back()->getTagName().toStdString()))
                return nullptr;
            open.pop_back();
            continue;
        }
        if (root != nullptr && !inRoot)
            return nullptr;   // a second root
        std::string name;
        Attributes attributes;
        bool empty = false;
        if (!ReadStartTag(name, attributes, empty))
            return nullptr;
        if (!empty && open.size() >= m_MaxDepth)
            return nullptr;
        auto element = std::make_unique<juce::XmlElement>(ToJuceString(name.data(), name.size()));
        for (auto const& [key, value] : attributes)
            element->setAttribute(juce::Identifier(ToJuceString(key.data(), key.size())),
                                  ToJuceString(value.data(), value.size()));
        juce::XmlElement* const made = element.get();
        if (root == nullptr)
            root = std::move(element);
        else
            open.back()->addChildElement(element.release());
        if (!empty)
            open.push_back(made);
    }
    if (root == nullptr || !open.empty())
        return nullptr;
    return root;
}

} // namespace

std::unique_ptr<juce::XmlElement> XSafeXmlReader::Parse(char const* data, size_t size, size_t maxDepth)
{
    if (data == nullptr)
        return nullptr;
    return Reader(data, size, maxDepth).Read();
}

std::unique_ptr<juce::XmlElement> XSafeXmlReader::ParseFile(juce::File const& file, size_t maxDepth)
{
    std::string bytes;
    if (XReadBoundedFile(file.getFullPathName().toRawUTF8(), XFileBound::kDescription, "description file", bytes) !=
        kXNoErr)
        return nullptr;
    return Parse(bytes.data(), bytes.size(), maxDepth);
}

bool XSafeXmlReader::IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

juce::String XSafeXmlReader::Writable(juce::String const& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (juce::CharPointer_UTF8 c = text.getCharPointer(); !c.isEmpty();) {
        juce::juce_wchar const ch = c.getAndAdvance();
        out += IsXmlChar(static_cast<uint32_t>(ch)) ? ch : juce::juce_wchar(0xFFFD);
    }
    return out;
}

void XSafeXmlReader::MakeWritable(juce::XmlElement& element)
{
    // Iterative, as the reader: the tree may be as deep as a caller made it.
    std::vector<juce::XmlElement*> pending{&element};
    while (!pending.empty()) {
        juce::XmlElement* const node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->getNumAttributes(); ++i) {
            juce::String const value = node->getAttributeValue(i);
            juce::String const writable = Writable(value);
            if (writable != value)
                node->setAttribute(node->getAttributeName(i), writable);
        }
        for (auto* child : node->getChildIterator())
            pending.push_back(child);
    }
}
