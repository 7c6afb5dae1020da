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
    // The toolkit's default sans-serif face at its default height.
    XFont();
    // Height (size * 12) / 10 in whole pixels; bold when weight is above 100.
    XFont(char const* face, int size, int weight, bool italic);
    virtual ~XFont();

    // Width of the text in pixels, cut to 16 bits; 0 for an empty text.
    int GetTextWidth(XUString const& text, bool) const;
    int CharWidth(unsigned char c, bool) const;
    int GetPixelSize() const;
    int GetTextHeight(bool) const;

    juce::Font const& GetJuceFont() const { return m_Font; }

    // The shared font of that combination; made on first request, never null. Underline
    // only tells cache entries apart: the font is never underlined.
    static XFont* GetFont(char const* face, int32_t size, bool bold, bool italic, bool underline);
    // Stores the descriptor (taking it) under the upper-cased name.
    static void SetDefaultFont(char const* name, XFontDescriptor* descriptor);
    // The named font; null when the name is undefined. With create, an undefined name is
    // defined as Arial 10 for the next call (this one still answers null).
    static XFont* GetDefaultFont(char const* name, bool create);
    static XFont* GetAliasedFont(char const* name, bool create);
    // Reads a font file (from the resource archive, else the disk) and defines its fonts.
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
    // Counts the ResetAll calls: code that keeps a font it was handed asks again once this
    // has changed, as that font is gone.
    static uint32_t Generation();

private:
    juce::Font m_Font;
};
