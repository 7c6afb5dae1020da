#include "gui/views/XFont.h"

#include "foundation/IDataIO.h"
#include "foundation/XLog.h"
#include "foundation/XScanner.h"
#include "foundation/XTreeMap.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XResourceMgr.h"
#include "runtime/XToolkitFonts.h"

#include <atomic>
#include <cstring>
#include <cstdint>
#include <vector>

namespace {

// The one alias table of font faces. Skins and descriptions name the original's faces;
// the first column is the face as asked (lower-cased), the second the face the original
// toolkit was given for it, the third the installed faces that stand in for it here, best
// first. Liberation Sans has Arial's metrics, so texts sized for Arial still fit. Faces
// not in the table are used as they stand when installed, else the default sans-serif.
struct FontAlias
{
    char const* asked;
    char const* face;
    char const* installed[3];
    bool bold; // the stand-in needs bold to look as heavy
};

FontAlias const kFontAliases[] = {
    {"arial", "Arial", {"Liberation Sans", "DejaVu Sans", nullptr}, false},
    {"arialblack", "Arial Black", {"DejaVu Sans", "Liberation Sans", nullptr}, true},
    {"arial black", "Arial Black", {"DejaVu Sans", "Liberation Sans", nullptr}, true},
    {"tahoma", "Espy", {"Liberation Sans", "DejaVu Sans", nullptr}, false},
    {"lcd", "VelmoranLCD", {"DejaVu Sans Mono", "Liberation Mono", nullptr}, false},
};

FontAlias const* findAlias(char const* face)
{
    XString const lower = XString(face ? face : "").ToLowerCase();
    for (FontAlias const& alias : kFontAliases)
        if (lower == alias.asked || lower.EqualsIgnoreCase(alias.face))
            return &alias;
    return nullptr;
}

juce::StringArray const& installedFamilies()
{
    static juce::StringArray const families = [] {
        XSayFontFoldersWithoutFonts();
        return juce::Font::findAllTypefaceNames();
    }();
    return families;
}

bool isInstalled(char const* family)
{
    return installedFamilies().contains(ToJuceString(family), true);
}

// The caches outlive every view; they are made once and emptied only by ResetAll.
struct FontCaches
{
    StringToPtrMap<XFont> table;                   // "face,size,bold,italic,underline"
    StringToPtrMap<XFontDescriptor> descriptors;   // upper-cased font name
    std::vector<XFont*> fonts;                     // what the table owns
    std::vector<XFontDescriptor*> ownedDescriptors;
};

FontCaches& caches()
{
    static auto* c = new FontCaches();
    return *c;
}

void releaseFonts()
{
    XFont::ResetAll();
}

XString upperCased(char const* name)
{
    return XString(name ? name : "").ToUpperCase();
}

bool isSaneSize(int64_t size)
{
    return size >= XFont::kMinSize && size <= XFont::kMaxSize;
}

// A size given by code, kept in the range.
int32_t saneSize(int64_t size)
{
    if (isSaneSize(size))
        return static_cast<int32_t>(size);
    int32_t const used = size < XFont::kMinSize ? XFont::kMinSize : XFont::kMaxSize;
    WriteLog("XFont: font size %lld refused, sizes run from %d to %d; %d used", static_cast<long long>(size),
             static_cast<int>(XFont::kMinSize), static_cast<int>(XFont::kMaxSize), static_cast<int>(used));
    return used;
}

int heightForSize(int32_t size)
{
    return (saneSize(size) * 12) / 10;
}

} // namespace

// ---- XFont ------------------------------------------------------------------------------

XFont::XFont() = default;

XFont::XFont(char const* face, int size, int weight, bool italic)
{
    FontAlias const* alias = findAlias(face);
    bool const bold = weight > 100 || (alias && alias->bold);
    int style = juce::Font::plain;
    if (bold)
        style |= juce::Font::bold;
    if (italic)
        style |= juce::Font::italic;
    m_Font = juce::Font(InstalledFace(face), static_cast<float>(heightForSize(size)), style);
}

XFont::~XFont() = default;

juce::String XFont::InstalledFace(char const* face)
{
    if (FontAlias const* alias = findAlias(face)) {
        for (char const* family : alias->installed)
            if (family && isInstalled(family))
                return family;
        return juce::Font::getDefaultSansSerifFontName();
    }
    // The toolkit draws no text at all in a face it cannot find, so a face that is not
    // installed is drawn in the default sans-serif face.
    juce::String const asked = ToJuceString(face);
    int const index = installedFamilies().indexOf(asked, true);
    return index >= 0 ? installedFamilies()[index] : juce::Font::getDefaultSansSerifFontName();
}

int XFont::GetTextWidth(XUString const& text, bool) const
{
    if (text.Length() == 0)
        return 0;
    return m_Font.getStringWidth(ToJuceString(text.CStr())) & 0xFFFF;
}

int XFont::CharWidth(unsigned char c, bool flag) const
{
    if (c == 0)
        return 0;
    char const text[2] = {static_cast<char>(c), 0};
    return GetTextWidth(XUString(text), flag);
}

int XFont::GetPixelSize() const
{
    return static_cast<int>(m_Font.getHeight());
}

int XFont::GetTextHeight(bool) const
{
    return static_cast<int>(m_Font.getHeight()) & 0xFFFF;
}

XFont* XFont::GetFont(char const* face, int32_t asked, bool bold, bool italic, bool underline)
{
    int32_t const size = saneSize(asked);
    XString key;
    key.Format("%s,%d,%d,%d,%d", face ? face : "", static_cast<int>(size), bold ? 1 : 0,
               italic ? 1 : 0, underline ? 1 : 0);
    FontCaches& c = caches();
    if (XFont* font = c.table.Get(key.CStr()))
        return font;
    FontAlias const* alias = findAlias(face);
    char const* aliased = alias && XString(face).ToLowerCase() == alias->asked ? alias->face : face;
    auto* font = new XFont(aliased ? aliased : "", size, bold ? 700 : 40, italic);
    c.table.Set(key.CStr(), font);
    c.fonts.push_back(font);
    ReleaseAtToolkitShutdown(releaseFonts);
    return font;
}

void XFont::SetDefaultFont(char const* name, XFontDescriptor* descriptor)
{
    if (descriptor != nullptr)
        descriptor->size = saneSize(descriptor->size);
    FontCaches& c = caches();
    c.descriptors.Set(upperCased(name).CStr(), descriptor);
    if (descriptor)
        c.ownedDescriptors.push_back(descriptor);
}

XFont* XFont::GetDefaultFont(char const* name, bool create)
{
    XString const key = upperCased(name);
    if (XFontDescriptor* d = caches().descriptors.Get(key.CStr()))
        return GetFont(d->face.CStr(), d->size, d->bold, d->italic, d->underline);
    if (create)
        SetDefaultFont(key.CStr(), new XFontDescriptor("arial", 10));
    return nullptr;
}

int32_t XFont::SizeFromWord(XString const& word, int32_t fallback)
{
    if (!word.IsNum())
        return fallback;
    // More digits than any size has: a number far outside, whatever it would wrap to.
    char const* number = word.CStr();
    if (*number == '+')
        ++number;
    int64_t const size = word.Length() > 12 ? INT64_MAX : XString(number).GetLargeIntValue();
    if (isSaneSize(size))
        return static_cast<int32_t>(size);
    WriteLog("XFont: font size %s refused, sizes run from %d to %d; %d used", word.CStr(),
             static_cast<int>(kMinSize), static_cast<int>(kMaxSize), static_cast<int>(fallback));
    return fallback;
}

XFont* XFont::GetAliasedFont(char const* name, bool create)
{
    return GetDefaultFont(name, create);
}

namespace {
// Starts at 1, so that a remembered font that was never set reads as not current.
std::atomic<uint32_t> sGeneration{1};
} // namespace

uint32_t XFont::Generation()
{
    return sGeneration.load(std::memory_order_acquire);
}

void XFont::ResetAll()
{
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
    FontCaches& c = caches();
    c.table.RemoveAll();
    c.descriptors.RemoveAll();
    for (XFont* font : c.fonts)
        delete font;
    for (XFontDescriptor* d : c.ownedDescriptors)
        delete d;
    c.fonts.clear();
    c.ownedDescriptors.clear();
}

// ---- The font file ----------------------------------------------------------------------

XStatus XFont::LoadDefaults(char const* path)
{
    XString text;
    XResourceMgr::Instance()->GetTextFile(text, path);
    return LoadDefaultsFromText(text.CStr(), static_cast<size_t>(text.Length()));
}

namespace {

bool isWordOrString(XToken const& t)
{
    return t.type == XToken::kIdentifier || t.type == XToken::kStringConst;
}

bool isPunct(XToken const& t, char c)
{
    return t.type == static_cast<XToken::TokenType>(c);
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the token that follows at lies begins: past blanks and comments, as the scanner
// passes over them.
size_t tokenStart(char const* text, size_t size, size_t at)
{
    while (at < size) {
        if (isBlank(text[at])) {
            ++at;
        } else if (text[at] == '/' && at + 1 < size && text[at + 1] == '*') {
            at += 2;
            while (at < size && !(text[at] == '*' && at + 1 < size && text[at + 1] == '/'))
                ++at;
            at = at < size ? at + 2 : size;
        } else if (text[at] == '/' && at + 1 < size && text[at + 1] == '/') {
            while (at < size && text[at] != '\n')
                ++at;
        } else {
            break;
        }
    }
    return at;
}

// A value as it is written: the characters from its first token up to the next blank,
// "{", "}" or comment. A size like 12.7, 1e9, +2000 or 0x7fffffff is several tokens to
// the scanner; read as one, a refused value never leaves a piece behind to be taken for
// the next key.
struct WrittenValue
{
    XToken first;
    XString word;
    bool oneToken = true; // the word is the first token alone
};

WrittenValue readValue(XScanner& scanner, IDataIO& stream, char const* text, size_t size)
{
    WrittenValue value;
    size_t const start = tokenStart(text, size, static_cast<size_t>(stream.GetPos()));
    value.first = scanner.Get();
    if (value.first.type == XToken::kEndOfInput || isPunct(value.first, '}'))
        return value;
    size_t const firstEnd = static_cast<size_t>(stream.GetPos());
    size_t end = firstEnd;
    while (end < size && !isBlank(text[end]) && text[end] != '{' && text[end] != '}' &&
           !(text[end] == '/' && end + 1 < size && (text[end + 1] == '*' || text[end + 1] == '/')))
        ++end;
    while (static_cast<size_t>(stream.GetPos()) < end && scanner.Get().type != XToken::kEndOfInput) {
    }
    value.oneToken = end == firstEnd;
    if (start < end && end <= size)
        value.word = XString(text + start, static_cast<int>(end - start));
    return value;
}

// A whole number written in decimal, with an optional sign; false for anything else.
bool sizeOfWord(XString const& word, int64_t& size)
{
    char const* p = word.CStr();
    bool const negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!isDigit(*p))
        return false;
    for (char const* q = p; *q; ++q)
        if (!isDigit(*q))
            return false;
    // More digits than any size has: a number far outside, whatever it would wrap to.
    int64_t const magnitude = std::strlen(p) > 12 ? INT64_MAX : XString(p).GetLargeIntValue();
    size = negative ? -magnitude : magnitude;
    return true;
}

// Says which entry of which font was refused and why; what the font keeps instead.
void refuse(XString const& name, char const* what, XString const& word, char const* why, XString const& kept)
{
    WriteLog("XFont: font \"%s\" of the font file: %s %s refused, %s; %s kept", name.CStr(), what, word.CStr(), why,
             kept.CStr());
}

XString sizeText(int32_t size)
{
    return XString::Formatted("%d", static_cast<int>(size));
}

// Applies one "key = value" entry to the definition of that name being read; a value of
// the wrong kind is refused, said, and leaves the definition as it was.
void applyEntry(XString const& name, XString const& key, WrittenValue const& v, XFontDescriptor& d)
{
    XString const k = key.ToLowerCase();
    XToken const& value = v.first;
    if (k.StartsWith("fa")) {
        if (v.oneToken && isWordOrString(value))
            d.face = value.text;
        else
            refuse(name, "face", v.word, "not a face name", XString::Formatted("\"%s\"", d.face.CStr()));
    } else if (k.StartsWith("si") || k.StartsWith("po") || k.StartsWith("pt")) {
        int64_t size = 0;
        if (!sizeOfWord(v.word, size))
            refuse(name, "size", v.word, "not a whole number", sizeText(d.size));
        else if (!isSaneSize(size))
            refuse(name, "size", v.word,
                   XString::Formatted("sizes run from %d to %d", static_cast<int>(XFont::kMinSize),
                                      static_cast<int>(XFont::kMaxSize))
                       .CStr(),
                   sizeText(d.size));
        else
            d.size = static_cast<int32_t>(size);
    } else if (k.StartsWith("bo") || k.StartsWith("it") || k.StartsWith("un")) {
        char const* what = k.StartsWith("bo") ? "bold" : k.StartsWith("it") ? "italic" : "underline";
        bool& flag = k.StartsWith("bo") ? d.bold : k.StartsWith("it") ? d.italic : d.underline;
        if (v.oneToken && value.type == XToken::kBool)
            flag = value.boolValue;
        else
            refuse(name, what, v.word, "neither true nor false", flag ? "true" : "false");
    } else if (k == "copy" || k.StartsWith("dup")) {
        if (!v.oneToken || !isWordOrString(value)) {
            refuse(name, k.CStr(), v.word, "not a font name", "the font as it was");
            return;
        }
        XString const earlier = value.text.ToUpperCase();
        if (XFontDescriptor const* source = caches().descriptors.Get(earlier.CStr()))
            d = *source;
    }
}

} // namespace

XStatus XFont::LoadDefaultsFromText(char const* text, size_t size)
{
    if (!text || size == 0)
        return kXErrFailed;
    MemoryDataIO stream(text, static_cast<unsigned long>(size));
    XScanner scanner(stream, false);
    for (;;) {
        XToken const word = scanner.Get();
        if (word.type != XToken::kIdentifier || !word.text.EqualsIgnoreCase("font"))
            return kXNoErr;
        if (!isPunct(scanner.Get(), ':'))
            return kXNoErr;
        XString const name = scanner.Get().text;
        if (!isPunct(scanner.Get(), '{'))
            return kXNoErr;

        XFontDescriptor d("arial", 12);
        for (;;) {
            XToken const key = scanner.Get();
            if (key.type == XToken::kEndOfInput || isPunct(key, '}'))
                break;
            if (!isPunct(scanner.Get(), '='))
                return kXErrNoMagic; // 0x8000000B: a key without "="; this definition is dropped
            WrittenValue const value = readValue(scanner, stream, text, size);
            if (value.first.type == XToken::kEndOfInput || isPunct(value.first, '}')) {
                WriteLog("XFont: font \"%s\" of the font file: %s without a value refused", name.CStr(),
                         key.text.CStr());
                break;
            }
            applyEntry(name, key.text, value, d);
        }
        SetDefaultFont(name.CStr(), new XFontDescriptor(d));
    }
}
