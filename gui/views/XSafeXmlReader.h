#pragma once
// XSafeXmlReader: the reader for XML that comes from outside the program (backup indexes
// on discs anyone can make, window files in a skin folder anyone can edit). The toolkit's
// own XML parser follows document types and recurses once per level of nesting, so a
// hostile document can make it hang or run out of stack; this reader does neither.
//
// It reads from memory, iteratively, and refuses the whole document on the first thing
// that is not plain XML of the small kind these files are: a document type or entity
// declaration, an entity other than the five predefined and numeric character references,
// nesting deeper than the caller allows, text that is not UTF-8, a character XML does not
// allow (raw or as a reference), a name outside ASCII, a repeated attribute, a second root
// or anything unclosed. Comments, processing instructions, character data and CDATA
// sections are skipped: the result holds only elements and their attributes.
//
// Writers of such files pass their texts through Writable first, so that everything the
// program writes it also reads back: the toolkit's writer spells any character as a
// reference, allowed or not.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class XSafeXmlReader
{
public:
    // The document's root element, or null when the text is not such a document. maxDepth
    // is the number of elements that may be open at once.
    static std::unique_ptr<juce::XmlElement> Parse(char const* data, size_t size, size_t maxDepth);
    // The same for a whole file; null when it cannot be read.
    static std::unique_ptr<juce::XmlElement> ParseFile(juce::File const& file, size_t maxDepth);

    // Whether XML allows the character: tab, line feed, carriage return and everything from
    // U+0020 up except the surrogates, U+FFFE and U+FFFF.
    static bool IsXmlChar(uint32_t c);
    // The text with each character XML does not allow replaced by U+FFFD.
    static juce::String Writable(juce::String const& text);
    // Every attribute value of the element and of all elements below it made writable.
    static void MakeWritable(juce::XmlElement& element);
};
