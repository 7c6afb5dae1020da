// The toolkit reads UTF-8 itself wherever bytes reach it other than through our checked
// conversion (arguments, environment, file names): every one of its readers must agree with
// its counters and copiers on any bytes, never read past the end, and never decode a
// malformed sequence as a character. Each input lives in a heap block of its own size, so
// that a read or write one byte beyond it is caught.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

#define BAD "\xEF\xBF\xBD" // U+FFFD, what each malformed part reads as

struct Form
{
    char const* what;
    std::string bytes;
    std::string read; // the well-formed UTF-8 the toolkit is to hold
    size_t characters;
};

std::string repeated(std::string const& part, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

std::vector<Form> const& forms()
{
    static std::vector<Form> const table = {
        {"well-formed", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 8},
        {"overlong four bytes", "\xF0\x80\x80\x81", repeated(BAD, 4), 4},
        {"many overlong", repeated("\xF0\x80\x80\x81", 64), repeated(BAD, 256), 256},
        {"overlong slash", "a\xC0\xAF", "a" BAD BAD, 3},
        {"overlong NUL", "\xC0\x80z", BAD BAD "z", 3},
        {"overlong three bytes", "\xE0\x80\xAF", BAD BAD BAD, 3},
        {"surrogate", "\xED\xA0\x80", BAD BAD BAD, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", repeated(BAD, 4), 4},
        {"truncated at the end", "a\xE2\x82", "a" BAD, 2},
        {"truncated four bytes", "\xF0\x9F\x98", BAD, 1},
        {"truncated before ASCII", "\xE2\x82z", BAD "z", 2},
        {"five-byte form", "\xF8\x88\x80\x80\x80", repeated(BAD, 5), 5},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", repeated(BAD, 6), 6},
        {"stray continuations", "\x80\xBFz\xBF", BAD BAD "z" BAD, 4},
        {"bytes never in UTF-8", "\xFE\xFF\xC1\xBF", repeated(BAD, 4), 4},
        {"malformed then well-formed", "\xC3\xC3\xA9", BAD "\xC3\xA9", 2},
        {"stray after a whole character", "\xC3\xA9\x80\xE2\x82\xAC\x80\x80", "\xC3\xA9" BAD "\xE2\x82\xAC" BAD BAD, 5},
        {"four stray continuations", "a\x80\x80\x80\x80", "a" BAD BAD BAD BAD, 5},
    };
    return table;
}

// The bytes in a heap block of exactly their size, with or without a NUL after them.
std::unique_ptr<char[]> exactBlock(std::string const& bytes, bool terminated)
{
    std::unique_ptr<char[]> block(new char[bytes.size() + (terminated ? 1 : 0)]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    if (terminated)
        block[bytes.size()] = 0;
    return block;
}

std::string held(juce::String const& text)
{
    std::string const raw(text.toRawUTF8());
    EXPECT_EQ(raw.size(), text.getNumBytesAsUTF8()) << "the byte count disagrees with the bytes";
    return raw;
}

TEST(ToolkitUtf8, EveryWayInReadsMalformedBytesAsReplacementsAndHoldsWellFormedText)
{
    for (Form const& form : forms()) {
        SCOPED_TRACE(form.what);
        auto const block = exactBlock(form.bytes, true);
        char const* text = block.get();
        auto const unterminated = exactBlock(form.bytes, false);
        int const size = static_cast<int>(form.bytes.size());

        EXPECT_EQ(form.read, held(juce::String(juce::CharPointer_UTF8(text))));
        EXPECT_EQ(form.read, held(juce::String::fromUTF8(text)));
        EXPECT_EQ(form.read, held(juce::String::fromUTF8(unterminated.get(), size)));
        EXPECT_EQ(form.read, held(juce::String(juce::CharPointer_UTF8(unterminated.get()),
                                               juce::CharPointer_UTF8(unterminated.get() + size))));
        EXPECT_EQ(form.read, held(juce::String(std::string(form.bytes))));
        EXPECT_EQ(form.read, held(juce::String(juce::StringRef(text))));
        EXPECT_EQ("x" + form.read, held(juce::String("x") + text));
        juce::String appended("x");
        appended += text;
        EXPECT_EQ("x" + form.read, held(appended));
        EXPECT_EQ(form.characters, static_cast<size_t>(juce::String::fromUTF8(text).length()));
    }
}

TEST(ToolkitUtf8, ReadersCountersAndCopiersAgreeOnEveryCharacter)
{
    for (Form const& form : forms()) {
        SCOPED_TRACE(form.what);
        auto const text = exactBlock(form.bytes, true);
        juce::CharPointer_UTF8 const source(text.get());
        EXPECT_EQ(form.characters, source.length());
        EXPECT_EQ(form.characters, source.lengthUpTo(form.bytes.size() + 1));

        // Stepping and reading one character at a time, and reading while advancing, give the
        // same characters, and both stop at the NUL.
        std::vector<juce::juce_wchar> stepped, advanced;
        for (auto p = source; !p.isEmpty(); ++p)
            stepped.push_back(*p);
        for (auto p = source; auto c = p.getAndAdvance();)
            advanced.push_back(c);
        EXPECT_EQ(form.characters, stepped.size());
        EXPECT_EQ(stepped, advanced);
        juce::String const expected(juce::CharPointer_UTF8(form.read.c_str()));
        ASSERT_EQ(static_cast<size_t>(expected.length()), stepped.size());
        for (size_t i = 0; i < stepped.size(); ++i)
            EXPECT_EQ(expected[static_cast<int>(i)], stepped[i]) << "character " << i;

        // A copy into exactly the space the count asks for.
        size_t const needed = juce::CharPointer_UTF8::getBytesRequiredFor(source);
        EXPECT_EQ(form.read.size(), needed);
        std::unique_ptr<char[]> copy(new char[needed + 1]);
        juce::CharPointer_UTF8 out(copy.get());
        out.writeAll(source);
        out.writeNull();
        EXPECT_EQ(form.read, std::string(copy.get()));

        bool const wellFormed = form.read == form.bytes;
        EXPECT_EQ(wellFormed, juce::CharPointer_UTF8::isValidString(text.get(), static_cast<int>(form.bytes.size())));
    }
}

// Stepping back ends where stepping forward started each character: a stray continuation
// byte is one character both ways, so nothing that steps back (a token's end, a text's
// end) lands inside or before another character. A step back looks at the bytes before a
// continuation byte, so the text has one byte of the block before it, as text stepped back
// over to its first character has a lead byte there.
TEST(ToolkitUtf8, SteppingBackLandsWhereSteppingForwardStarted)
{
    for (Form const& form : forms()) {
        SCOPED_TRACE(form.what);
        auto const block = exactBlock("." + form.bytes, true);
        char const* const text = block.get() + 1;
        std::vector<char const*> starts;
        juce::CharPointer_UTF8 p(text);
        for (; !p.isEmpty(); ++p)
            starts.push_back(p.getAddress());
        for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
            --p;
            EXPECT_EQ(*start - text, p.getAddress() - text);
        }
    }
}

// Raw bytes that are not UTF-8 reach the toolkit's text functions through a StringRef: a
// token split on the replacement character and a comparison of ends, over inputs in blocks
// of their own size, read nothing outside them.
TEST(ToolkitUtf8, TokensAndEndsOfRawMalformedTextStayInsideIt)
{
    auto const raw = exactBlock("ab\x80" "cd", true);
    juce::StringArray tokens;
    tokens.addTokens(juce::StringRef(raw.get()), juce::String::charToString(0xFFFD), "");
    EXPECT_EQ(juce::StringArray({"ab", "cd"}), tokens);

    struct Case
    {
        char const* text;
        std::string end;
        bool endsWith;
        bool endsIgnoringCase;
    } const cases[] = {
        {"x", "\x80", false, false},
        {"x", "\x80\x80\x80", false, false},
        {"x\xEF\xBF\xBD", "\x80", true, true},
        {"ab", "b", true, true},
        {"ab", "", true, true},
        {"A", "a", false, true},
        {"b", "ab", false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        auto const end = exactBlock(c.end, true);
        juce::String const text = juce::String::fromUTF8(c.text);
        EXPECT_EQ(c.endsWith, text.endsWith(juce::StringRef(end.get())));
        EXPECT_EQ(c.endsIgnoringCase, text.endsWithIgnoreCase(juce::StringRef(end.get())));
    }
}

// What the toolkit writes as UTF-8 reads back the same: a value UTF-8 cannot hold is written
// as U+FFFD.
TEST(ToolkitUtf8, CharactersUtf8CannotHoldAreWrittenAsReplacements)
{
    juce::juce_wchar const unwritable[] = {'a', 0xD800, 0xDFFF, 0x110000, 0x7FFFFFFF, 'z', 0};
    juce::String const text{juce::CharPointer_UTF32(unwritable)};
    EXPECT_EQ("a" BAD BAD BAD BAD "z", held(text));
    EXPECT_EQ(6, text.length());
}

#undef BAD

} // namespace
