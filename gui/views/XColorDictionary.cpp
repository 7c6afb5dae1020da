/*
 * Keeps named colours in one map keyed by the upper-cased name, so setting, looking up and loading
 * all match names without regard to case, and a later entry under the same name replaces the
 * earlier one. Load fetches the text through the resource manager and hands it to LoadFromText,
 * which reads triples of name, separator and colour token. Save and GetColorKey both walk the map
 * in its key order, so a position given to GetColorKey matches the line order Save writes.
 */
#include "gui/views/XColorDictionary.h"

#include "foundation/IDataIO.h"
#include "foundation/XScanner.h"
#include "foundation/XString.h"
#include "gui/views/XResourceMgr.h"

XColorDictionary XColorDictionary::s_GlobalColorDictionary;

XColorDictionary::XColorDictionary() = default;
XColorDictionary::XColorDictionary(XColorDictionary const& other) = default;
XColorDictionary& XColorDictionary::operator=(XColorDictionary const& other) = default;
XColorDictionary::~XColorDictionary() = default;

std::string XColorDictionary::Key(char const* name)
{
    // A null name becomes the empty key, so it is stored and found like any other name rather than
    // being rejected.
    std::string key(name ? name : "");
    for (char& c : key)
        c = XString::ToUpperCase(c);
    return key;
}

XStatus XColorDictionary::Load(char const* path)
{
    XString text;
    XResourceMgr::Instance()->GetTextFile(text, path);
    return LoadFromText(text.CStr(), static_cast<size_t>(text.Length()));
}

XStatus XColorDictionary::LoadFromText(char const* text, size_t size)
{
    if (!text || size == 0)
        return kXErrFailed;
    MemoryDataIO stream(text, static_cast<unsigned long>(size));
    XScanner scanner(stream, false);
    XToken token = scanner.Get();
    while (token.type == XToken::kIdentifier) {
        XString const name = token.text;
        // The token is taken without a check of its type, so any single token between name and
        // colour is accepted.
        scanner.Get(); // the separator, ":" as written, whatever it is
        XToken const colour = scanner.Get();
        // Reading stops at the first entry whose value is not a colour, and also when a name is
        // not an identifier or the text ends; entries read before that stay in place and the
        // result is still success.
        if (colour.type != XToken::kColor)
            break;
        // Any alpha in the scanned colour is dropped, so every loaded colour is opaque.
        SetColor(name.CStr(), XRGB(colour.color.r, colour.color.g, colour.color.b, 255));
        token = scanner.Get();
    }
    return kXNoErr;
}

XStatus XColorDictionary::Save(char const* path)
{
    // With no entries no file is written, so a file already at path stays as it was.
    if (m_Colors.empty())
        return kXNoErr;
    XString text;
    XString line;
    for (auto const& [name, c] : m_Colors) {
        line.Format("%s:%d,%d,%d\r\n", name.c_str(), c.r, c.g, c.b);
        text += line;
    }
    text.SaveFile(path);
    return kXNoErr;
}

XRGB XColorDictionary::GetColor(char const* name) const
{
    XRGB colour;
    GetColor(name, colour);
    return colour;
}

XStatus XColorDictionary::GetColor(char const* name, XRGB& colour) const
{
    auto const found = m_Colors.find(Key(name));
    if (found == m_Colors.end()) {
        colour = gRedRGB;
        return kXErrFailed;
    }
    colour = found->second;
    return kXNoErr;
}

void XColorDictionary::SetColor(char const* name, XRGB const& colour)
{
    m_Colors[Key(name)] = colour;
}

char const* XColorDictionary::GetColorKey(unsigned int index) const
{
    if (index >= m_Colors.size())
        return "N-A";
    auto it = m_Colors.begin();
    // Each call steps from the first entry, so the cost grows with index.
    std::advance(it, index);
    return it->first.c_str();
}
