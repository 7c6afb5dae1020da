#pragma once
// The one tokenizer of the framework's text formats (preferences, text templates, colour
// and font files). It reads bytes from any IDataIO, skips blanks and comments and hands out
// XToken records: numbers, strings, words, punctuation and the comma-joined number tuples
// that stand for a point, a colour or a rectangle. Every reader depends on the exact rules,
// so they live in one place.

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"

#include <cstdint>

class IDataIO;

// One token. Fields its type does not use hold the empty token's values.
struct XToken
{
    // Each value is a character code; punctuation tokens are typed by the character itself,
    // e.g. XToken::TokenType(',').
    enum TokenType : int32_t
    {
        kEndOfInput  = 'a',
        kIntConst    = 'c',
        kStringConst = 'd',
        kIdentifier  = 'e',   // a word found in neither table
        kProperty    = 'f',   // a word found in the property table
        kName        = 'g',   // never produced by the scanner
        kKeyword     = 'h',   // a word found in the keyword table
        kConst       = 'i',   // never produced by the scanner
        kInvalid     = 'j',
        kNone        = 'k',   // an empty token slot
        kBlanks      = 'l',   // a run of blanks, only when blanks are kept
        kBool        = 'm',
        kRect        = 'n',
        kPoint       = 'o',
        kColor       = 'p',
        kReal        = 'q'
    };

    XToken();

    TokenType type;
    XString   text;
    int32_t   intValue;
    bool      boolValue;
    float     realValue;
    XRGB      color;
    XRect     rect;
    XPoint    point;
    int32_t   keywordId;   // identifier from the keyword or property table
};

// One row of a keyword or property table; the last row's word is "END_TABLE" (any case).
struct ParseTableEntry
{
    char const* word;
    int32_t     id;
};

// "set" 0, "begin" 1, "end" 2, "define" 3, "add" 4, "create" 5.
extern ParseTableEntry gDefaultKeywords[];

class XScanner
{
public:
    // The stream is not owned and must outlive the scanner.
    XScanner(IDataIO& stream, bool keepBlanks);
    // Null keywords means gDefaultKeywords; null properties means no property table.
    XScanner(IDataIO& stream, ParseTableEntry* keywords, ParseTableEntry* properties, bool keepBlanks);

    // The next token: the pushed-back one if there is one, otherwise a newly scanned one.
    XToken Get();
    // Pushes the current token back and makes the previous one current again (one level).
    XToken UnGet();
    // Reads one token from the stream; Get is its only caller in normal use.
    XToken Scan();

    // Gets a token and returns its text when it is a string constant, else "". The text is
    // held process-wide and stays valid until the next call on any scanner (one thread only).
    char const* GetStringConst();
    // Gets a token; true when it has the expected type.
    bool CheckAndSkip(XToken::TokenType expected);
    // Error hook; deliberately silent, the callers decide what a bad token means.
    void Error(char const* message);

private:
    int  Next();
    bool AtEnd() const;
    void PutBack();
    XToken ScanBlanks(int first);
    XToken ScanMinus();
    XToken ScanNumber(int first, bool negative);
    XToken ScanWord(int first);
    XToken ScanString();
    bool SkipBlockComment();   // false when the input ends inside the comment
    void SkipLineComment();
    static bool LookUp(ParseTableEntry const* table, char const* word, int32_t& id);

    XToken fPrevious;
    XToken fCurrent;
    XToken fPushedBack;
    bool   fKeepBlanks;
    IDataIO& fStream;
    ParseTableEntry* fKeywords;
    ParseTableEntry* fProperties;
};

// True when the scanner reads a real of this value back as a real: finite and within the
// range of the token's 32-bit float. Past it the number is an invalid token, so writers
// of the scanned formats check here before they write one.
bool XScannerReadsReal(double value);

// The display text of a token type ("int constant", "identifier", ...).
char const* TypeToText(XToken::TokenType type);

// A colour written as numbers ("255,128,0" with optional alpha) or as a colour name.
XRGB StringToColor(XString const& text);
