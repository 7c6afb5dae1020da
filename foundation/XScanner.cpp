#include "foundation/XScanner.h"

#include "foundation/IDataIO.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

ParseTableEntry gDefaultKeywords[] = {
    {"set", 0}, {"begin", 1}, {"end", 2}, {"define", 3}, {"add", 4}, {"create", 5}, {"END_TABLE", 0},
};

namespace {

// Character classes of the C locale, spelled out so that bytes of 0x80 and above (read as
// negative values) are never blanks, letters or digits.
bool IsBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWordChar(int c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool IsPunctuation(int c)
{
    return c > 0 && std::strchr("*=+&[]();:,.#{}", c) != nullptr;
}

// Tokens are collected in a std::string (appending to an XString counts its length on
// every call). A NUL byte cannot be part of a text and is left out.
void Take(std::string& text, int c)
{
    if (c != 0)
        text += static_cast<char>(c);
}

XToken Made(XToken::TokenType type, std::string const& text)
{
    XToken t;
    t.type = type;
    t.text = XString(text.c_str());
    return t;
}

// The value of a run of digits and its sign as a 32-bit long holds it: past the range it
// saturates, at either end, so that every 32-bit value written reads back as itself.
int32_t SaturatedInt(std::string const& digits, bool negative)
{
    long long v = std::strtoll(digits.c_str(), nullptr, 10);   // LLONG_MAX past its range
    if (negative)
        v = -v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

XToken::TokenType NextTupleType(XToken::TokenType type)
{
    switch (type)
    {
        case XToken::kIntConst: return XToken::kPoint;
        case XToken::kPoint:    return XToken::kColor;
        case XToken::kColor:    return XToken::kRect;
        default:                return type;   // a rectangle stays one, a real stays a real
    }
}

} // namespace

XToken::XToken()
    : type(kNone), text(), intValue(0), boolValue(false), realValue(0.0f),
      color(0, 0, 0, 255), rect(), point(), keywordId(0)
{
}

XScanner::XScanner(IDataIO& stream, bool keepBlanks)
    : XScanner(stream, nullptr, nullptr, keepBlanks)
{
}

XScanner::XScanner(IDataIO& stream, ParseTableEntry* keywords, ParseTableEntry* properties, bool keepBlanks)
    : fKeepBlanks(keepBlanks), fStream(stream),
      fKeywords(keywords != nullptr ? keywords : gDefaultKeywords), fProperties(properties)
{
}

XToken XScanner::Get()
{
    if (fPushedBack.type != XToken::kNone)
    {
        fCurrent = fPushedBack;
        fPushedBack = XToken();
    }
    else
    {
        fPrevious = fCurrent;
        fCurrent = Scan();
    }
    return fCurrent;
}

XToken XScanner::UnGet()
{
    fPushedBack = fCurrent;
    fCurrent = fPrevious;
    return fCurrent;
}

char const* XScanner::GetStringConst()
{
    // Callers keep the returned pointer until their next call, so the token must outlive
    // this frame; one process-wide token is enough for single-threaded readers.
    static XToken sLastString;
    sLastString = Get();
    return sLastString.type == XToken::kStringConst ? sLastString.text.CStr() : "";
}

bool XScanner::CheckAndSkip(XToken::TokenType expected)
{
    return Get().type == expected;
}

void XScanner::Error(char const*)
{
}

XToken XScanner::Scan()
{
    int c = Next();
    for (;;)
    {
        if (AtEnd())
            return Made(XToken::kEndOfInput, "");

        if (IsBlank(c))
        {
            if (fKeepBlanks)
                return ScanBlanks(c);
            c = Next();
            continue;
        }

        if (c == '/')
        {
            c = Next();
            if (AtEnd())
                continue;
            if (c == '*')
            {
                if (!SkipBlockComment())
                    return Made(XToken::kEndOfInput, "");
                c = Next();
                continue;
            }
            if (c == '/')
            {
                SkipLineComment();
                c = Next();
                continue;
            }
            // A lone '/' is passed over like a blank.
            PutBack();
            c = Next();
            continue;
        }

        if (IsDigit(c))
            return ScanNumber(c, false);
        if (c == '-')
            return ScanMinus();
        if (IsLetter(c) || c == '_')
            return ScanWord(c);
        if (c == '"')
            return ScanString();
        if (IsPunctuation(c))
            return Made(XToken::TokenType(c), std::string(1, static_cast<char>(c)));
        // A byte 0xFF ends the input for this call only; the stream itself is still good.
        if (c == -1)
            return Made(XToken::kEndOfInput, "");

        std::string text;
        Take(text, c);
        return Made(XToken::kInvalid, text);
    }
}

int XScanner::Next()
{
    return fStream.ReadByte();
}

bool XScanner::AtEnd() const
{
    return fStream.GetStatus() != kXNoErr;
}

void XScanner::PutBack()
{
    fStream.Seek(static_cast<unsigned long long>(-1), kSeekFromCurrent);
}

XToken XScanner::ScanBlanks(int c)
{
    std::string run;
    for (;;)
    {
        Take(run, c);
        c = Next();
        if (AtEnd())
            return Made(XToken::kEndOfInput, run);
        if (!IsBlank(c))
        {
            PutBack();
            return Made(XToken::kBlanks, run);
        }
    }
}

XToken XScanner::ScanMinus()
{
    const int c = Next();
    if (AtEnd())
        return Made(XToken::kInvalid, "-");
    if (IsDigit(c))
        return ScanNumber(c, true);

    // Not a number: the rest of the run up to the next blank is the invalid token.
    std::string text = "-";
    Take(text, c);
    for (;;)
    {
        const int next = Next();
        if (AtEnd() || IsBlank(next))
            break;
        Take(text, next);
    }
    return Made(XToken::kInvalid, text);
}

XToken XScanner::ScanNumber(int c, bool negative)
{
    std::string text;
    XToken::TokenType type = XToken::kIntConst;
    for (;;)
    {
        Take(text, c);
        c = Next();
        if (AtEnd())
            break;
        if (IsDigit(c))
            continue;
        if (c == '.' && type == XToken::kIntConst)
        {
            type = XToken::kReal;
            continue;
        }
        if (c == ',')
        {
            type = NextTupleType(type);
            continue;
        }
        if (c == '-' && (type == XToken::kPoint || type == XToken::kRect))
            continue;
        PutBack();
        break;
    }

    XToken t = Made(type, text);
    // The '-' is not part of the token's text, but it is part of the value: a tuple's
    // first number keeps its sign like an integer or a real does.
    const XString signedText(negative ? ("-" + text).c_str() : text.c_str());
    switch (type)
    {
        case XToken::kIntConst:
            t.intValue = SaturatedInt(text, negative);
            break;
        case XToken::kReal:
        {
            // A real is held as a float: one past its range has no value to give (the
            // narrowing itself would be undefined), so the number is refused as a whole.
            const double value = std::strtod(text.c_str(), nullptr);
            if (!XScannerReadsReal(value))
                return Made(XToken::kInvalid, text);
            t.realValue = static_cast<float>(negative ? -value : value);
            break;
        }
        case XToken::kPoint:
            t.point = signedText;
            break;
        case XToken::kColor:
            t.color = StringToColor(signedText);
            break;
        default:
            t.rect = signedText;
            break;
    }
    return t;
}

XToken XScanner::ScanWord(int c)
{
    std::string word;
    for (;;)
    {
        Take(word, c);
        c = Next();
        if (AtEnd())
            break;
        if (!IsWordChar(c))
        {
            PutBack();
            break;
        }
    }

    if (word == "true" || word == "false")
    {
        XToken t = Made(XToken::kBool, word);
        t.boolValue = word == "true";
        return t;
    }
    int32_t id = 0;
    if (LookUp(fKeywords, word.c_str(), id))
    {
        XToken t = Made(XToken::kKeyword, word);
        t.keywordId = id;
        return t;
    }
    if (fProperties != nullptr && LookUp(fProperties, word.c_str(), id))
    {
        XToken t = Made(XToken::kProperty, word);
        t.keywordId = id;
        return t;
    }
    return Made(XToken::kIdentifier, word);
}

XToken XScanner::ScanString()
{
    std::string text;
    for (;;)
    {
        const int c = Next();
        // Only the end of the input cuts a string short: a byte 0xFF inside it is the
        // 8-bit character of that code, which writers of these formats may well put there.
        if (AtEnd())
            return Made(XToken::kInvalid, text);
        if (c == '"')
            return Made(XToken::kStringConst, text);
        Take(text, c);
    }
}

bool XScanner::SkipBlockComment()
{
    int c = Next();
    for (;;)
    {
        if (c == -1)
            return false;
        if (c == '*')
        {
            do
                c = Next();
            while (c == '*');
            if (c == '/')
                return true;
            continue;
        }
        c = Next();
    }
}

void XScanner::SkipLineComment()
{
    int c;
    do
        c = Next();
    while (c != '\n' && c != -1);
}

bool XScanner::LookUp(ParseTableEntry const* table, char const* word, int32_t& id)
{
    for (ParseTableEntry const* row = table; row->word != nullptr; ++row)
    {
        if (strcasecmp(row->word, "END_TABLE") == 0)
            break;
        if (strcasecmp(row->word, word) == 0)
        {
            id = row->id;
            return true;
        }
    }
    return false;
}

bool XScannerReadsReal(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

char const* TypeToText(XToken::TokenType type)
{
    switch (type)
    {
        case XToken::kEndOfInput: return "end of input";
        case XToken::kIntConst:   return "int constant";
        case XToken::kIdentifier: return "identifier";
        case XToken::kProperty:   return "property";
        case XToken::kName:       return "name";
        case XToken::kKeyword:    return "type keyword";
        case XToken::kConst:      return "const";
        default: break;
    }
    switch (static_cast<int32_t>(type))
    {
        case '#': return "#";
        case '&': return "&";
        case '(': return "(";
        case ')': return ")";
        case '*': return "*";
        case '+': return "+";
        case ',': return ",";
        case ':': return ":";
        case ';': return ";";
        case '=': return "=";
        case '[': return "[";
        case ']': return "]";
        default:  return "invalid XToken";
    }
}

XRGB StringToColor(XString const& text)
{
    const XString s = text.RemoveCharacters(" ");
    XRGB colour(0, 0, 0, 255);
    unsigned int pos = 0;
    XString word = s.GetNextWord(&pos, ',');

    if (word.IsNum())
    {
        colour.r = static_cast<uint8_t>(word.GetIntValue());
        colour.g = static_cast<uint8_t>(s.GetNextWord(&pos, ',').GetIntValue());
        colour.b = static_cast<uint8_t>(s.GetNextWord(&pos, ',').GetIntValue());
        const XString rest = pos < static_cast<unsigned int>(s.Length()) ? s.SubString(static_cast<int>(pos)) : XString();
        if (rest.IsNum())
            colour.a = static_cast<uint8_t>(rest.GetIntValue());
        return colour;
    }

    // Only the letters below are looked at, so names work in any case and written as one
    // word; anything else is black.
    const XString name = word.ToLowerCase();
    const char second = name.GetCh(1);
    const char third = name.GetCh(2);
    switch (name.GetCh(0))
    {
        case 'b':
            if (third == 'a')
                return XRGB(0, 0, 0, 255);
            if (second == 'l')
                return XRGB(0, 0, 255, 255);
            break;
        case 'd': return gDarkGrayRGB;
        case 'g':
            if (third == 'e')
                return XRGB(0, 255, 0, 255);
            if (third == 'a')
                return gGrayRGB;
            break;
        case 'l': return gLightGrayRGB;
        case 'o': return gOffWhiteRGB;
        case 'r': return XRGB(255, 0, 0, 255);
        case 'w': return XRGB(255, 255, 255, 255);
        case 'y': return XRGB(255, 255, 0, 255);
        default: break;
    }
    return colour;
}
