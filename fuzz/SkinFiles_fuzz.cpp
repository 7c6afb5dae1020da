// The skin's colour and font files ("GlobalColors.dat", "GlobalFonts.dat"), which lie in a
// skin folder anyone can edit: the input is the colour file's text, a NUL, and the font
// file's text. Colours read, saved and read again save the same bytes (the file has one
// form for one content: upper-cased names in order); every font the font file defines has
// a size in the range, whatever the file says.

#include "FuzzSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

#include "foundation/IDataIO.h"
#include "foundation/XScanner.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"

namespace {

void checkColours(std::string const& text)
{
    XColorDictionary first;
    first.LoadFromText(text.data(), text.size());
    if (first.CountColors() == 0)
        return;
    std::string const& saved = fuzz::ScratchFile("colours-1.dat");
    first.Save(saved.c_str());
    std::string const bytes = fuzz::ReadFile(saved);

    XColorDictionary second;
    FUZZ_CHECK(second.LoadFromText(bytes.data(), bytes.size()) == kXNoErr);
    FUZZ_CHECK(second.CountColors() == first.CountColors());
    for (int32_t i = 0; i < first.CountColors(); ++i) {
        char const* name = first.GetColorKey(static_cast<unsigned int>(i));
        FUZZ_CHECK(std::string(name) == second.GetColorKey(static_cast<unsigned int>(i)));
        FUZZ_CHECK(first.GetColor(name) == second.GetColor(name));
    }
    std::string const& again = fuzz::ScratchFile("colours-2.dat");
    second.Save(again.c_str());
    FUZZ_CHECK(fuzz::ReadFile(again) == bytes);
}

void checkFonts(std::string const& text)
{
    XFont::ResetAll();
    XFont::LoadDefaultsFromText(text.data(), text.size());
    // The names the file defines, found as the reader finds them: "font", ":", the name.
    MemoryDataIO stream(text.data(), static_cast<unsigned long>(text.size()));
    XScanner scanner(stream, false);
    XToken previous, beforePrevious;
    for (XToken token = scanner.Get(); token.type != XToken::kEndOfInput; token = scanner.Get()) {
        bool const named = beforePrevious.type == XToken::kIdentifier && beforePrevious.text.EqualsIgnoreCase("font")
                           && previous.type == static_cast<XToken::TokenType>(':');
        if (named) {
            if (XFont* font = XFont::GetDefaultFont(token.text.CStr(), false)) {
                FUZZ_CHECK(font->GetPixelSize() >= (XFont::kMinSize * 12) / 10);
                FUZZ_CHECK(font->GetPixelSize() <= (XFont::kMaxSize * 12) / 10);
            }
        }
        beforePrevious = previous;
        previous = token;
    }
    XFont::ResetAll();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::string const colours = "label:43,48,56\r\ngenButtonTextColor:43,48,56\r\nbuttonLit:47,111,219\r\n"
                                "popupText:0,0,0\r\nLABEL:1,2,3\r\n";
    std::string const fonts = "// named fonts\nfont : small    { face = arial size = 12 }\n"
                              "font : button   { face = arial size = 12 bold = true }\n"
                              "font : \"Title Bar\" { FACE = \"DejaVu Sans\" PT = 15 Italic = true Underline = false }\n"
                              "font : big { size = 20 copy = small } font : huge { points = 999999999 }\n";
    std::string const odd = "a:1,2,3 b : 4,5,6 c:300,-1,7";
    return {
        colours + '\0' + fonts,
        odd + '\0' + "font : x { size = 0 } font : y { dup = x size = -5 }",
        std::string(1, '\0') + "font : z { size = 2147483647 face = lcd }",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The font cache asks, with its first font, to be emptied when the toolkit shuts down,
    // which a fuzz program never does; it is done at exit instead, before the toolkit's
    // statics made until then are gone.
    static bool const emptiedAtExit = [] {
        XFont::GetFont("arial", 10, false, false, false);
        std::atexit([] { juce::DeletedAtShutdown::deleteAll(); });
        return true;
    }();
    (void)emptiedAtExit;
    std::string colours, fonts;
    fuzz::SplitAtNul(data, size, colours, fonts);
    checkColours(colours);
    checkFonts(fonts);
    return 0;
}
