// The reader of the settings file's text (XSettingsFile::Parse). The file is a flat list,
// so the reader takes exactly that, in one pass and without recursion: a prolog of the XML
// declaration, comments and blanks; the <PROPERTIES> element; <VALUE name=".." val=".."/>
// entries in it. Entities are the five XML names and numeric references, the only ones
// the toolkit's writer puts there. A document type, any other entity, a processing
// instruction after the declaration, a NUL byte or anything unclosed makes the file
// damaged.
//
// A properties file written by the toolkit itself stores a value that reads as XML as the
// entry's content instead of its "val": such content (nesting up to a bound) is read with
// the same loop and its first node given back in the toolkit's one-line form, as the
// toolkit's reader and writer made of it.
//
// Each entry is read as UTF-8 when its text in the file is UTF-8, else a character per
// byte: one hand edit in another encoding leaves the other entries as they were. Every
// entry keeps its bytes, which the writer puts back as they are.

#include "runtime/XSettingsFile.h"

#include "foundation/XUtf8.h"
#include "runtime/XToolkitText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

namespace {

// Elements that may be open at once inside an entry; a value that reads as XML is small.
constexpr size_t kMaxContentDepth = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.' || c >= 0x80;
}

// Text in the toolkit writer's escaping: the characters it keeps as they are, the four
// named entities, and a decimal reference for everything else (line breaks only in
// attribute values).
void appendEscaped(std::string& out, std::string const& text, bool attribute)
{
    size_t at = 0;
    while (at < text.size()) {
        auto const lead = static_cast<unsigned char>(text[at]);
        size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t i = 1; i < length && at + i < text.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        at += length;
        bool const kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          (c < 0x80 && std::strchr(" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int>(c)) != nullptr);
        if (kept)
            out += static_cast<char>(c);
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else if ((c == '\n' || c == '\r') && !attribute)
            out += static_cast<char>(c);
        else
            out += "&#" + std::to_string(c) + ";";
    }
}

class ListReader
{
public:
    // mixed: the text is not all UTF-8, so each entry is looked at on its own.
    ListReader(char const* data, size_t size, bool mixed = false) : m_P(data), m_End(data + size), m_Mixed(mixed) {}

    bool Read(std::vector<XSettingsFile::Entry>& entries);

private:
    bool at(char const* text) const
    {
        size_t const n = std::strlen(text);
        return static_cast<size_t>(m_End - m_P) >= n && std::memcmp(m_P, text, n) == 0;
    }
    // Moves past the next occurrence of text; false when there is none.
    bool skipPast(char const* text)
    {
        size_t const n = std::strlen(text);
        for (char const* p = m_P; static_cast<size_t>(m_End - p) >= n;) {
            auto const* first = static_cast<char const*>(std::memchr(p, text[0], static_cast<size_t>(m_End - p)));
            if (first == nullptr || static_cast<size_t>(m_End - first) < n)
                return false;
            if (std::memcmp(first, text, n) == 0) {
                m_P = first + n;
                return true;
            }
            p = first + 1;
        }
        return false;
    }
    void skipSpace()
    {
        while (m_P < m_End && isSpace(*m_P))
            ++m_P;
    }
    // Blanks and comments; false on a comment that never ends.
    bool skipSpaceAndComments()
    {
        for (;;) {
            skipSpace();
            if (!at("<!--"))
                return true;
            m_P += 4;
            if (!skipPast("-->"))
                return false;
        }
    }
    bool readName(std::string& name)
    {
        char const* const start = m_P;
        while (m_P < m_End && isNameChar(static_cast<unsigned char>(*m_P)))
            ++m_P;
        name.assign(start, m_P);
        return !name.empty();
    }
    bool readEntity(std::string& out);
    // After the tag's name: its attributes up to '>' or "/>". An entry wants only its name
    // and value (the first of each); the content's elements want all.
    struct Attributes
    {
        std::string name;
        std::string val;
        bool hasVal = false;
        std::vector<std::pair<std::string, std::string>>* all = nullptr;
    };
    bool readAttributes(Attributes& attributes, bool& empty);
    bool readContent(std::string const& tag, std::string* firstNode);
    // At an element's '<' inside the list: reads it whole. For an entry (a VALUE with a
    // name) true in isEntry, its name in the attributes and its value in the content when
    // it has one, else in the attributes.
    bool readElement(Attributes& attributes, std::string& content, bool& isEntry);

    char const* m_P;
    char const* m_End;
    bool m_Mixed;
};

// At '&': appends what the entity stands for.
bool ListReader::readEntity(std::string& out)
{
    ++m_P;
    char const* const semicolon = static_cast<char const*>(
        std::memchr(m_P, ';', static_cast<size_t>(std::min<ptrdiff_t>(m_End - m_P, 16))));
    if (semicolon == nullptr)
        return false;
    std::string const name(m_P, semicolon);
    m_P = semicolon + 1;
    static std::pair<char const*, char> const named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (auto const& [text, c] : named)
        if (strcasecmp(name.c_str(), text) == 0) {
            out += c;
            return true;
        }
    uint32_t code = 0;
    if (!XReadCharReference(name, code))
        return false;
    // What the toolkit's text can hold: no NUL, no half of a surrogate pair.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    XAppendUtf8(out, code);
    return true;
}

bool ListReader::readAttributes(Attributes& attributes, bool& empty)
{
    attributes.name.clear();
    attributes.val.clear();
    attributes.hasVal = false;
    if (attributes.all != nullptr)
        attributes.all->clear();
    bool hasName = false;
    std::string key;
    std::string value;
    for (;;) {
        skipSpace();
        if (at("/>")) {
            m_P += 2;
            empty = true;
            return true;
        }
        if (at(">")) {
            ++m_P;
            empty = false;
            return true;
        }
        if (!readName(key))
            return false;
        skipSpace();
        if (!at("="))
            return false;
        ++m_P;
        skipSpace();
        if (m_P >= m_End || (*m_P != '"' && *m_P != '\''))
            return false;
        char const quote = *m_P++;
        value.clear();
        for (;;) {
            if (m_P >= m_End)
                return false;
            if (*m_P == quote)
                break;
            if (*m_P == '&') {
                if (!readEntity(value))
                    return false;
                continue;
            }
            char const* const stop = m_P;
            while (m_P < m_End && *m_P != quote && *m_P != '&')
                ++m_P;
            value.append(stop, m_P);
        }
        ++m_P;
        if (key == "name" && !hasName) {
            hasName = true;
            attributes.name = value;
        } else if (key == "val" && !attributes.hasVal) {
            attributes.hasVal = true;
            attributes.val = value;
        }
        if (attributes.all != nullptr)
            attributes.all->emplace_back(key, value);
    }
}

// After an element's start tag: its content up to and past its end tag, one loop for every
// level. firstNode, when given, gets the first node of the content (an element or a text
// that is not only blanks) in the toolkit's one-line form.
bool ListReader::readContent(std::string const& tag, std::string* firstNode)
{
    struct Open
    {
        std::string tag;
        bool written = false;    // part of firstNode
        bool children = false;   // a child was written: '>' is out
    };
    std::vector<Open> open{{tag, false, false}};
    bool firstTaken = firstNode == nullptr;
    std::string text;
    std::vector<std::pair<std::string, std::string>> all;
    Attributes attributes;
    // A child of the innermost open element is about to be written.
    auto startChild = [&]() {
        Open& parent = open.back();
        if (parent.written && !parent.children)
            *firstNode += '>';
        parent.children = true;
    };
    while (!open.empty()) {
        if (m_P >= m_End)
            return false;
        if (*m_P != '<' || at("<!--")) {
            // A text: blanks, comments, characters and entities up to the next tag.
            text.clear();
            bool used = false;
            while (m_P < m_End && (*m_P != '<' || at("<!--"))) {
                if (*m_P == '<') {
                    m_P += 4;
                    if (!skipPast("-->"))
                        return false;
                } else if (*m_P == '&') {
                    size_t const before = text.size();
                    if (!readEntity(text))
                        return false;
                    for (size_t i = before; i < text.size(); ++i)
                        used = used || !isSpace(text[i]);
                } else if (*m_P == '\r') {
                    text += '\n';
                    m_P += m_P + 1 < m_End && m_P[1] == '\n' ? 2 : 1;
                } else {
                    used = used || !isSpace(*m_P);
                    text += *m_P++;
                }
            }
            if (!used)
                continue;
            if (!firstTaken || open.back().written) {
                startChild();
                appendEscaped(*firstNode, text, false);
                firstTaken = true;
            }
            continue;
        }
        if (at("<![CDATA[")) {
            m_P += 9;
            char const* const start = m_P;
            if (!skipPast("]]>"))
                return false;
            if (!firstTaken || open.back().written) {
                startChild();
                appendEscaped(*firstNode, std::string(start, m_P - 3), false);
                firstTaken = true;
            }
            continue;
        }
        if (at("</")) {
            m_P += 2;
            std::string name;
            if (!readName(name) || name != open.back().tag)
                return false;
            skipSpace();
            if (!at(">"))
                return false;
            ++m_P;
            Open const& closed = open.back();
            if (closed.written)
                *firstNode += closed.children ? "</" + closed.tag + ">" : std::string("/>");
            open.pop_back();
            continue;
        }
        // An element; a document type, a processing instruction or a stray '<' is not one.
        ++m_P;
        std::string name;
        bool empty = false;
        bool const write = !firstTaken || open.back().written;
        attributes.all = write ? &all : nullptr;
        if (!readName(name) || !readAttributes(attributes, empty))
            return false;
        if (write) {
            startChild();
            firstTaken = true;
            *firstNode += "<" + name;
            for (auto const& [key, value] : all) {
                *firstNode += " " + key + "=\"";
                appendEscaped(*firstNode, value, true);
                *firstNode += "\"";
            }
            if (empty)
                *firstNode += "/>";
        }
        if (!empty) {
            if (open.size() > kMaxContentDepth)
                return false;
            open.push_back(Open{name, write, false});
        }
    }
    return true;
}

bool ListReader::Read(std::vector<XSettingsFile::Entry>& entries)
{
    if (at("\xEF\xBB\xBF"))
        m_P += 3;
    if (!skipSpaceAndComments())
        return false;
    if (at("<?xml") && m_P + 5 < m_End && isSpace(m_P[5])) {
        if (!skipPast("?>"))
            return false;
    }
    if (!skipSpaceAndComments() || !at("<PROPERTIES"))
        return false;
    m_P += std::strlen("<PROPERTIES");
    Attributes attributes;
    std::string content;
    bool empty = false;
    if (m_P >= m_End || (!isSpace(*m_P) && *m_P != '>' && *m_P != '/') || !readAttributes(attributes, empty))
        return false;
    while (!empty) {
        if (!skipSpaceAndComments() || m_P >= m_End)
            return false;
        if (at("</")) {
            m_P += 2;
            std::string name;
            if (!readName(name) || name != "PROPERTIES")
                return false;
            skipSpace();
            if (!at(">"))
                return false;
            ++m_P;
            break;
        }
        if (*m_P != '<') {
            // Text between the entries means nothing; only its entities must be sound.
            std::string ignored;
            while (m_P < m_End && *m_P != '<') {
                if (*m_P != '&')
                    ++m_P;
                else if (!readEntity(ignored))
                    return false;
            }
            continue;
        }
        char const* const start = m_P;
        bool isEntry = false;
        if (!readElement(attributes, content, isEntry))
            return false;
        if (!isEntry)
            continue;
        size_t const length = static_cast<size_t>(m_P - start);
        bool const eightBit = m_Mixed && !XIsStrictUtf8(start, length);
        if (eightBit) {
            // Read as the whole file used to be, each byte the character of that code. The
            // markup is ASCII, so it reads the same way again.
            std::string const converted = XEightBitToUtf8(start, length);
            ListReader again(converted.data(), converted.size());
            if (!again.readElement(attributes, content, isEntry) || !isEntry)
                return false;
        }
        std::string const& stored = !content.empty() ? content : attributes.val;
        entries.push_back(XSettingsFile::Entry{ToJuceString(attributes.name.data(), attributes.name.size()),
                                               ToJuceString(stored.data(), stored.size()), std::string(start, length),
                                               eightBit});
    }
    return skipSpaceAndComments() && m_P == m_End;
}

bool ListReader::readElement(Attributes& attributes, std::string& content, bool& isEntry)
{
    ++m_P;
    std::string tag;
    bool closed = false;
    content.clear();
    if (!readName(tag) || !readAttributes(attributes, closed))
        return false;
    bool const isValue = tag == "VALUE";
    if (!closed && !readContent(tag, isValue ? &content : nullptr))
        return false;
    isEntry = isValue && !attributes.name.empty();
    return true;
}

} // namespace

bool XSettingsFile::Parse(std::string const& text, std::vector<Entry>& entries)
{
    entries.clear();
    // No writer puts a NUL byte in the file, and the toolkit's text ends at one.
    if (text.find('\0') != std::string::npos)
        return false;
    // One stray byte (a hand edit in another encoding) used to make the whole file read
    // byte for byte, and the next save wrote every other entry's UTF-8 as two characters a
    // byte for good: each entry is decided on its own, and only when the file is not all
    // UTF-8, so that the usual file costs one check.
    bool const utf8 = XIsStrictUtf8(text.data(), text.size());
    if (!ListReader(text.data(), text.size(), !utf8).Read(entries)) {
        entries.clear();
        return false;
    }
    return true;
}
