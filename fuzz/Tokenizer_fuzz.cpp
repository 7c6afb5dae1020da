// The tokenizer of the framework's text formats (preferences, text templates, colour and
// font files) and the text forms of the value types it reads tuples with. Any text must
// scan to its end without fault, every real must be a finite float, and a point, rectangle
// or colour written in its own text form must read back as itself.

#include "FuzzSupport.h"

#include "foundation/IDataIO.h"
#include "foundation/XScanner.h"
#include "foundation/XValueTypes.h"

#include <cmath>
#include <cstring>

namespace {

ParseTableEntry gProperties[] = {
    {"color", 1}, {"rect", 2}, {"font", 3}, {"END_TABLE", 0},
};

void checkToken(XToken const& token)
{
    switch (token.type)
    {
    case XToken::kReal:
        FUZZ_CHECK(std::isfinite(token.realValue));
        break;
    case XToken::kIntConst:
        FUZZ_CHECK(token.text.Length() > 0);
        break;
    case XToken::kKeyword:
    case XToken::kProperty:
    case XToken::kIdentifier:
    case XToken::kBool:
        FUZZ_CHECK(token.text.Length() > 0);
        break;
    default:
        break;
    }
}

// A value read from text, written in its own text form, reads back as itself.
void checkValueTexts(XString const& text)
{
    XPoint point;
    point = text;
    XPoint pointBack;
    pointBack = XString(point);
    FUZZ_CHECK(pointBack == point);

    XRect rect;
    rect = text;
    XRect rectBack;
    rectBack = XString(rect);
    FUZZ_CHECK(rectBack == rect);

    XRGB const color = StringToColor(text);
    XString const colorText = XString::Formatted("%d,%d,%d,%d", color.r, color.g, color.b, color.a);
    FUZZ_CHECK(StringToColor(colorText) == color);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        XString(XPoint(10, -5)).CStr(),
        XString(XRect(0, 0, 100, 20)).CStr(),
        XString(XRect(-1900, 100, -100, 900)).CStr(),
        "\x01" "define color \"panel\" = 255,128,0 ; // comment\nset rect = 1,2,3,4 /* block */ true false 1.5 -2",
        "\x02" "[VERSION]=2\r\n[PARAMS]\r\n\"prefs\\Level\"=0.250000\r\n[OTHER]\r\n\"c\"=r:1,g:2,b:3,a:4\r\n",
        "\x04" "  begin  end   -x  \"open",
    };
}

// The first byte: bit 0 keeps blanks, bit 1 adds the property table, bit 2 pushes a token
// back now and then. The rest is the text.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::Bytes input(data, size);
    uint8_t const mode = input.Take();
    std::string text = input.Rest();
    checkValueTexts(XString(text.c_str()));
    if (text.empty())
        return 0;

    MemoryDataIO stream(text.data(), static_cast<unsigned long>(text.size()));
    XScanner scanner(stream, nullptr, (mode & 2) != 0 ? gProperties : nullptr, (mode & 1) != 0);
    // Every token but the end of the input takes at least one byte, and a byte 0xFF ends
    // the input only once: far fewer turns than this.
    size_t const limit = 2 * text.size() + 4;
    size_t turns = 0;
    for (;; ++turns)
    {
        FUZZ_CHECK(turns < limit);
        XToken const token = scanner.Get();
        checkToken(token);
        if ((mode & 4) != 0 && turns % 3 == 1)
        {
            scanner.UnGet();
            checkToken(scanner.Get());
        }
        if (token.type == XToken::kEndOfInput && stream.GetStatus() != kXNoErr)
            break;
    }
    // Once the input is used up, every call gives the end again.
    FUZZ_CHECK(scanner.Get().type == XToken::kEndOfInput);
    return 0;
}
