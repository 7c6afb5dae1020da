#pragma once
// XFont: the view system's font, a toolkit font with the pixel height all text layout
// uses. Fonts are shared: GetFont hands out one object per face, size and style, and the
// named fonts of the skin ("small", "medium", "large", "button", ... from
// "GlobalFonts.dat") map a name to such a combination. Faces the skins name that this
// system lacks are drawn with installed ones (see the alias table in XFont.cpp).

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XUString.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

// A named font's recipe: the face as written (aliases apply when the font is made).
struct XFontDescriptor
{
    XString face;
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    XFontDescriptor() = default;
    XFontDescriptor(char const* f, int32_t s, bool b = false, bool i = false, bool u = false)
        : face(f), size(s), bold(b), italic(i), underline(u) {}
};

class XFont
{
public:
    // Sizes a font may have, wherever a size enters: the font file, descriptions, code.
    // The height rule multiplies the size, and no text is legible outside these.
    static constexpr int32_t kMinSize = 1;
    static constexpr int32_t kMaxSize = 1000;

    // The toolkit's default sans-serif face at its default height.
    XFont();
    // Height (size * 12) / 10 in whole pixels; bold when weight is above 100. A size
    // outside kMinSize to kMaxSize is logged and taken as the nearer end.
    XFont(char const* face, int size, int weight, bool italic);
    virtual ~XFont();

    // Width of the text in pixels, cut to 16 bits; 0 for an empty text.
    int GetTextWidth(XUString const& text, bool) const;
    int CharWidth(unsigned char c, bool) const;
    int GetPixelSize() const;
    int GetTextHeight(bool) const;

    juce::Font const& GetJuceFont() const { return m_Font; }

    // The shared font of that combination; made on first request, never null. Underline
    // only tells cache entries apart: the font is never underlined. A size outside the
    // range is logged and taken as the nearer end.
    static XFont* GetFont(char const* face, int32_t size, bool bold, bool italic, bool underline);
    // Stores the descriptor (taking it) under the upper-cased name; its size is kept in
    // the range like GetFont's.
    static void SetDefaultFont(char const* name, XFontDescriptor* descriptor);
    // The size a description's size word gives: its number when the word is one within
    // the range; otherwise the fallback, with a log line when a number was refused.
    static int32_t SizeFromWord(XString const& word, int32_t fallback);
    // The named font; null when the name is undefined. With create, an undefined name is
    // defined as Arial 10 for the next call (this one still answers null).
    static XFont* GetDefaultFont(char const* name, bool create);
    static XFont* GetAliasedFont(char const* name, bool create);
    // Reads a font file (from the resource archive, else the disk) and defines its fonts.
    // A size outside the range is logged and left out: the definition keeps the size it
    // had.
    static XStatus LoadDefaults(char const* path);
    // The same from text in memory: the reader of the file's contents.
    static XStatus LoadDefaultsFromText(char const* text, size_t size);

    // The face the toolkit is asked for when a face is requested: an alias table maps the
    // faces the skins name to installed ones; any other installed face is used as it
    // stands, and one that is not installed becomes the default sans-serif face.
    static juce::String InstalledFace(char const* face);

    // Forgets every shared font and named font (tests, toolkit shut-down). Fonts handed
    // out before are deleted.
    static void ResetAll();
    // Counts the calls of ResetAll: a font handed out in an earlier count is gone.
    static uint32_t Generation();

private:
    juce::Font m_Font;
};

// A shared font kept by a painting cache for later paints. It reads as null once the
// shared fonts have been reset, so a cache that outlives them looks its font up again
// instead of drawing with a deleted one.
class XRememberedFont
{
public:
    XRememberedFont() = default;
    XRememberedFont(XFont* font) { *this = font; }
    XRememberedFont& operator=(XFont* font)
    {
        m_Font = font;
        m_Generation = XFont::Generation();
        return *this;
    }
    XFont* Get() const { return m_Generation == XFont::Generation() ? m_Font : nullptr; }
    operator XFont*() const { return Get(); }
    // True when something (even null) was remembered since the last reset.
    bool IsCurrent() const { return m_Generation == XFont::Generation(); }

private:
    XFont* m_Font = nullptr;
    uint32_t m_Generation = 0;
};
