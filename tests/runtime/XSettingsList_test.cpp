// The settings file's reader: what it takes, what it refuses, and that it reads every file
// the store writes (and the toolkit's own properties file writes) as the toolkit's XML
// reader did.

#include "runtime/XSettingsFile.h"
#include "runtime/XToolkitText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries as UTF-8 pairs; the reader's answer in *ok.
Entries parse(std::string const& text, bool* ok)
{
    std::vector<XSettingsFile::Entry> entries;
    *ok = XSettingsFile::Parse(text, entries);
    Entries out;
    for (XSettingsFile::Entry const& entry : entries)
        out.emplace_back(entry.name.toStdString(), entry.value.toStdString());
    return out;
}

// The entries as the toolkit's XML reader gave them to the store before: a value that the
// toolkit found to be XML is its first node in one line.
Entries toolkitReading(std::string const& text, bool* ok)
{
    Entries out;
    std::unique_ptr<juce::XmlElement> const root =
        juce::parseXMLIfTagMatches(ToJuceString(text.data(), text.size()), "PROPERTIES");
    *ok = root != nullptr;
    if (root == nullptr)
        return out;
    auto const line = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (auto* element : root->getChildWithTagNameIterator("VALUE")) {
        juce::String const name = element->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        juce::XmlElement const* inner = element->getFirstChildElement();
        out.emplace_back(name.toStdString(),
                         (inner != nullptr ? inner->toString(line) : element->getStringAttribute("val")).toStdString());
    }
    return out;
}

std::string const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";

std::string nested(size_t depth)
{
    std::string text;
    text.reserve(depth * 7 + 64);
    text += "<PROPERTIES><VALUE name=\"x\">";
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</VALUE></PROPERTIES>";
}

std::string manyAttributes(size_t count)
{
    std::string text = "<PROPERTIES><VALUE name=\"x\" val=\"1\"";
    text.reserve(count * 12 + 64);
    for (size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    return text + "/></PROPERTIES>";
}

// The value of nested(depth) as the toolkit writes it on one line.
std::string nestedValue(size_t depth)
{
    std::string text;
    for (size_t i = 1; i < depth; ++i)
        text += "<a>";
    text += "<a/>";
    for (size_t i = 1; i < depth; ++i)
        text += "</a>";
    return text;
}

// Every list taken is taken as the toolkit's reader took it; what is refused is refused
// whatever the toolkit made of it (a loop, a stack overflow, a read past the end).
TEST(SettingsList, ReadsTheListAndRefusesWhatIsNotOne)
{
    struct Case
    {
        char const* what;
        std::string text;
        bool ok;
        Entries entries;
        bool asTheToolkit = true;   // the toolkit's reader took it the same
    } const cases[] = {
        {"an empty list", kHeader + "<PROPERTIES/>\n", true, {}},
        {"no declaration, blanks and comments around",
         " <!-- kept by hand -->\n<PROPERTIES >\n<!-- c -->\n  <VALUE val=\"1\" name=\"/a\" />\n</PROPERTIES >\n<!-- end -->\n",
         true, {{"/a", "1"}}},
        {"a byte-order mark (the toolkit's reader took the text without it)",
         "\xEF\xBB\xBF<PROPERTIES><VALUE name=\"a\" val=\"b\"/></PROPERTIES>", true, {{"a", "b"}}, false},
        {"a byte-order mark before an entry that is not UTF-8",
         "\xEF\xBB\xBF<PROPERTIES><VALUE name=\"a\" val=\"\xE9\"/></PROPERTIES>", true, {{"a", "\xC3\xA9"}}, false},
        {"the five escapes, any case, and both numeric forms",
         "<PROPERTIES><VALUE name=\"e\" val=\"&amp;&lt;&gt;&quot;&apos;&AMP;&#233;&#xE9;&#X1F600;&#10;\"/></PROPERTIES>",
         true, {{"e", "&<>\"'&\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n"}}},
        {"single quotes and raw text kept as it is",
         "<PROPERTIES><VALUE name='q' val='say \"hi\" <b>\n\ttab'/></PROPERTIES>", true, {{"q", "say \"hi\" <b>\n\ttab"}}},
        {"an entry without a name or an empty one is passed over; one without a value is empty",
         "<PROPERTIES><VALUE val=\"1\"/><VALUE name=\"\" val=\"2\"/><VALUE name=\"n\"/></PROPERTIES>", true, {{"n", ""}}},
        {"other elements and text between entries mean nothing",
         "<PROPERTIES>text &amp; more<OTHER a=\"1\"><deep><er/></deep></OTHER><VALUE name=\"k\" val=\"v\"/></PROPERTIES>",
         true, {{"k", "v"}}},
        {"the first name and value count", "<PROPERTIES><VALUE name=\"a\" name=\"b\" val=\"1\" val=\"2\"/></PROPERTIES>",
         true, {{"a", "1"}}},
        {"bytes that are not UTF-8 are read one character each",
         "<PROPERTIES><VALUE name=\"l\" val=\"caf\xE9\"/></PROPERTIES>", true, {{"l", "caf\xC3\xA9"}}},
        {"the toolkit's value that reads as XML: its first node in one line",
         "<PROPERTIES>\n  <VALUE name=\"x\">\n    <looks as=\"xml\" b='&lt;&#233;&#10;'>\n      <in/>\n      text &amp; "
         "<![CDATA[<raw>]]>\n    </looks>\n    <second/>\n  </VALUE>\n</PROPERTIES>",
         true, {{"x", "<looks as=\"xml\" b=\"&lt;&#233;&#10;\"><in/>\n      text &amp; &lt;raw&gt;</looks>"}}},
        {"a text as the first node", "<PROPERTIES><VALUE name=\"t\"><!--c--> a &lt; b <x/></VALUE></PROPERTIES>", true,
         {{"t", " a &lt; b "}}},
        {"nesting within the bound", nested(60), true, {{"x", nestedValue(60)}}},

        {"empty", "", false, {}},
        {"another root", "<OTHER/>", false, {}},
        {"a root that only begins like it", "<PROPERTIESX/>", false, {}},
        {"cut short", "<PROPERTIES>&#x", false, {}},
        {"cut in an entry", "<PROPERTIES><VALUE name=\"a\" val=\"1", false, {}},
        {"a raw ampersand", "<PROPERTIES><VALUE name=\"a\" val=\"x & y\"/></PROPERTIES>", false, {}},
        {"an entity of a document type",
         "<!DOCTYPE PROPERTIES [<!ENTITY a \"&xa;\">]><PROPERTIES><VALUE name=\"x\" val=\"&a;\"/></PROPERTIES>", false, {}},
        {"an unknown entity", "<PROPERTIES><VALUE name=\"x\" val=\"&nbsp;\"/></PROPERTIES>", false, {}},
        {"a raw NUL in a name", std::string("<PROPERTIES><VALUE name=\"\0a\" val=\"1\"/></PROPERTIES>", 51), false, {}},
        {"a NUL reference", "<PROPERTIES><VALUE name=\"x\" val=\"&#0;\"/></PROPERTIES>", false, {}},
        {"half a surrogate pair", "<PROPERTIES><VALUE name=\"x\" val=\"&#xD800;\"/></PROPERTIES>", false, {}},
        {"past the last character", "<PROPERTIES><VALUE name=\"x\" val=\"&#x110000;\"/></PROPERTIES>", false, {}},
        {"a processing instruction in the list", "<PROPERTIES><?x?>a</PROPERTIES>", false, {}},
        {"a processing instruction in a value", "<PROPERTIES><VALUE name=\"x\"><?x?></VALUE></PROPERTIES>", false, {}},
        {"an end tag that does not match", "<PROPERTIES><VALUE name=\"x\"><a></b></VALUE></PROPERTIES>", false, {}},
        {"an unclosed list", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>", false, {}},
        {"something after the list", "<PROPERTIES/><PROPERTIES/>", false, {}},
        {"an unended comment", "<PROPERTIES><!-- </PROPERTIES>", false, {}},
        {"nesting past the bound", nested(200000), false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = !c.ok;
        Entries const entries = parse(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        EXPECT_EQ(entries, c.entries);
        if (!c.asTheToolkit)
            continue;
        bool toolkitOk = false;
        EXPECT_EQ(entries, toolkitReading(c.text, &toolkitOk));
        EXPECT_TRUE(toolkitOk);
    }
}

// One hand edit in another encoding: each entry is read on its own, as UTF-8 when its text
// is, else a character per byte (as the whole file used to be). Every entry keeps its bytes
// and the writer puts them back, so the next read gives the same entries.
TEST(SettingsList, EachEntryIsReadAsUtf8OrByteForByteOnItsOwn)
{
    std::string const utf8 = "<VALUE name=\"/Keep/Utf8\" val=\"caf\xC3\xA9 \xE2\x98\x83\"/>";
    struct Case
    {
        char const* what;
        std::string entry;   // after utf8 in the list
        std::string name;    // as read, UTF-8
        std::string value;
        bool eightBit;       // read a character per byte
        std::string after;   // after the entry in the list
    } const cases[] = {
        {"a value not UTF-8", "<VALUE name=\"/Keep/Latin1\" val=\"caf\xE9\"/>", "/Keep/Latin1", "caf\xC3\xA9", true, ""},
        {"a name not UTF-8", "<VALUE name=\"/Keep/caf\xE9\" val=\"caf\xC3\xA9\"/>", "/Keep/caf\xC3\xA9",
         "caf\xC3\x83\xC2\xA9", true, ""},
        {"a stray byte beside references", "<VALUE name=\"/e\" val=\"\xE9&#233;&amp;\"/>", "/e", "\xC3\xA9\xC3\xA9&",
         true, ""},
        {"a value that reads as XML, not UTF-8", "<VALUE name=\"/x\">\n <a b=\"\xE9\">t\xFF</a></VALUE>", "/x",
         "<a b=\"&#233;\">t&#255;</a>", true, ""},
        {"a value that reads as XML, in UTF-8", "<VALUE name=\"/x\"><a b=\"\xC3\xA9\"/></VALUE>", "/x",
         "<a b=\"&#233;\"/>", false, "<!-- \xE9 -->"},
        {"a stray byte only in a comment", "<VALUE name=\"/u\" val=\"\xC3\xA9\"/>", "/u", "\xC3\xA9", false,
         "<!-- caf\xE9 -->"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const text = kHeader + "<PROPERTIES>\n  " + utf8 + "\n  " + c.entry + c.after + "\n</PROPERTIES>\n";
        std::vector<XSettingsFile::Entry> entries;
        ASSERT_TRUE(XSettingsFile::Parse(text, entries));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name.toStdString(), "/Keep/Utf8");
        EXPECT_EQ(entries[0].value.toStdString(), "caf\xC3\xA9 \xE2\x98\x83");
        EXPECT_EQ(entries[0].bytes, utf8);
        EXPECT_FALSE(entries[0].eightBit);
        EXPECT_EQ(entries[1].name.toStdString(), c.name);
        EXPECT_EQ(entries[1].value.toStdString(), c.value);
        EXPECT_EQ(entries[1].bytes, c.entry);
        EXPECT_EQ(entries[1].eightBit, c.eightBit);

        std::string const written = XSettingsFile::Format(entries);
        EXPECT_NE(written.find("  " + utf8 + "\n  " + c.entry + "\n"), std::string::npos) << written;
        std::vector<XSettingsFile::Entry> again;
        ASSERT_TRUE(XSettingsFile::Parse(written, again));
        ASSERT_EQ(again.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(again[i].name, entries[i].name);
            EXPECT_EQ(again[i].value, entries[i].value);
            EXPECT_EQ(again[i].bytes, entries[i].bytes);
            EXPECT_EQ(again[i].eightBit, entries[i].eightBit);
        }
    }
}

// Files the toolkit's reader could not finish (a loop, its stack, its string pool) take
// the reader one pass: refused or read.
TEST(SettingsList, HostileFilesTakeOnePass)
{
    struct Case
    {
        char const* what;
        std::string text;
        bool ok;
    } const cases[] = {
        {"200,000 nested elements", nested(200000), false},
        {"320,000 distinct attribute names", manyAttributes(320000), true},
        {"a comment that never ends, long", "<PROPERTIES><!--" + std::string(8 << 20, '-'), false},
        {"a megabyte of entity starts", "<PROPERTIES>" + std::string(1 << 20, '&'), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<XSettingsFile::Entry> entries;
        EXPECT_EQ(XSettingsFile::Parse(c.text, entries), c.ok);
    }
}

// The old store read with the toolkit's XML reader; every file written by the store (the
// toolkit's writer, one entry at a time) reads back the same through both.
TEST(SettingsList, WhatTheStoreWritesReadsAsTheToolkitReadIt)
{
    std::mt19937 random(20261215);
    std::vector<juce::juce_wchar> const pool = {'a', 'Z', '0', ' ', '&', '<', '>', '"', '\'', '\n', '\r', '\t', 1, 0x1F,
                                                ';', '#', '=', '/', 0x7F, 0xE9, 0xFF, 0x20AC, 0xFFFE, 0x1F600};
    std::vector<XSettingsFile::Entry> written;
    for (int i = 0; i < 400; ++i) {
        juce::String value;
        int const length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            value += juce::String::charToString(pool[random() % pool.size()]);
        written.push_back({"/group " + juce::String(i) + "/" + value.substring(0, 3), value});
    }
    std::string const text = XSettingsFile::Format(written);

    std::vector<XSettingsFile::Entry> ours;
    ASSERT_TRUE(XSettingsFile::Parse(text, ours));
    std::unique_ptr<juce::XmlElement> const theirs =
        juce::parseXMLIfTagMatches(ToJuceString(text.data(), text.size()), "PROPERTIES");
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(static_cast<int>(ours.size()), theirs->getNumChildElements());
    for (size_t i = 0; i < ours.size(); ++i) {
        juce::XmlElement const* element = theirs->getChildElement(static_cast<int>(i));
        EXPECT_EQ(ours[i].name, element->getStringAttribute("name")) << i;
        EXPECT_EQ(ours[i].value, element->getStringAttribute("val")) << i;
        EXPECT_EQ(ours[i].value, written[i].value) << i;
    }
}

} // namespace
