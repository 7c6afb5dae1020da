#include "gui/views/XFont.h"

#include "foundation/IDataIO.h"
#include "foundation/XLog.h"
#include "foundation/XScanner.h"
#include "foundation/XTreeMap.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XResourceMgr.h"

#include <atomic>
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
    static juce::StringArray const families = juce::Font::findAllTypefaceNames();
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

enum class EntryResult { Next, WrongKind };

// Applies one "key = value" entry to the definition of that name being read.
EntryResult applyEntry(XString const& name, XString const& key, XToken const& value, XFontDescriptor& d)
{
    XString const k = key.ToLowerCase();
    if (k.StartsWith("fa")) {
        if (!isWordOrString(value))
            return EntryResult::WrongKind;
        d.face = value.text;
    } else if (k.StartsWith("si") || k.StartsWith("po") || k.StartsWith("pt")) {
        if (value.type != XToken::kIntConst)
            return EntryResult::WrongKind;
        if (isSaneSize(value.intValue))
            d.size = value.intValue;
        else
            // The number as written: one past an int's room reads as the nearest int. The
            // token's text holds the digits; a minus before them made the value negative.
            WriteLog("XFont: font \"%s\" of the font file: size %s%s refused, sizes run from %d to %d; %d kept",
                     name.CStr(), value.intValue < 0 && !value.text.StartsWith("-") ? "-" : "",
                     value.text.CStr(), static_cast<int>(XFont::kMinSize),
                     static_cast<int>(XFont::kMaxSize), static_cast<int>(d.size));
    } else if (k.StartsWith("bo") || k.StartsWith("it") || k.StartsWith("un")) {
        if (value.type != XToken::kBool)
            return EntryResult::WrongKind;
        bool& flag = k.StartsWith("bo") ? d.bold : k.StartsWith("it") ? d.italic : d.underline;
        flag = value.boolValue;
    } else if (k == "copy" || k.StartsWith("dup")) {
        if (!isWordOrString(value))
            return EntryResult::WrongKind;
        XString const earlier = value.text.ToUpperCase();
        if (XFontDescriptor const* source = caches().descriptors.Get(earlier.CStr()))
            d = *source;
    }
    return EntryResult::Next;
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
            if (applyEntry(name, key.text, scanner.Get(), d) == EntryResult::WrongKind)
                break;
        }
        SetDefaultFont(name.CStr(), new XFontDescriptor(d));
    }
}
