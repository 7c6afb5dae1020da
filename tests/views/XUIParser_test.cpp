// XML user-interface files: the safe reader they are read with (which documents it refuses
// whole, what it keeps), window files that are missing or hostile leaving the window as it
// was, a saved window read back, and dialogs built from a dialog description.

#include "gui/views/XUIParser.h"

#include <gtest/gtest.h>

#include <string>

#include "ResourceFolder.h"
#include "ViewTestApp.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XSafeXmlReader.h"
#include "gui/views/XStyle.h"

namespace {

// Wraps XSafeXmlReader::Parse with a default nesting limit of 8, which every reader test here
// relies on; a null result means the whole text was refused.
std::unique_ptr<juce::XmlElement> read(std::string const& text, size_t depth = 8)
{
    return XSafeXmlReader::Parse(text.data(), text.size(), depth);
}

// Builds `levels` opening tags followed by as many closing tags, so nested(3) is
// "<a><a><a></a></a></a>"; with the default limit, nested(8) is the deepest text that reads and
// nested(9) the first that is refused.
std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// Installs a global style and the skin "Skin1" before each test; TearDown clears the global style
// before the base tears down, so no later code sees a pointer to m_Style once it is destroyed.
class UIFiles : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        XStyle::SetGlobalStyle(&m_Style);
        XResourceMgr::Instance()->AddSkin("Skin1");
    }
    void TearDown() override
    {
        XStyle::SetGlobalStyle(nullptr);
        ViewCachesTest::TearDown();
    }

    // The tests pass lower-case names here while LoadWindow and SaveWindow get "Mixer.xml" or
    // "Strip.xml", so the parser must keep window files under lower-cased names in Skins/Skin1/ui.
    juce::File UIFile(char const* name) const
    {
        return juce::File(juce::String(m_Folder.System()) + "/Skins/Skin1/ui/" + name);
    }

    ResourceFolder m_Folder;
    XStyle m_Style;
};

} // namespace

// Every case must yield no tree at all rather than the part read before the fault, covering
// entities, depth, encoding, duplicate attributes, document structure, empty input and characters
// XML forbids.
TEST(SafeXmlReader, RefusesWholeWhatIsNotPlainBoundedXml)
{
    struct Case
    {
        char const* what;
        std::string text;
    } const cases[] = {
        {"document type", "<!DOCTYPE Window [<!ENTITY a \"aaaaaaaa\">]><Window name=\"&a;\"/>"},
        {"external entity", "<!DOCTYPE Window SYSTEM \"/etc/passwd\"><Window/>"},
        {"unknown entity", "<Window name=\"&a;\"/>"},
        {"nesting past the limit", nested(9)},
        {"nesting without end", std::string(200000, '<') + "a"},
        {"open elements without end", [] {
             std::string t;
             for (int i = 0; i < 100000; ++i)
                 t += "<a>";
             return t;
         }()},
        {"name outside ASCII", "<Fen\xC3\xAAtre/>"},
        {"value not UTF-8", "<Window name=\"caf\xE9\"/>"},
        {"repeated attribute", "<Window a=\"1\" a=\"2\"/>"},
        {"mismatched end", "<Window><View></Window></View>"},
        {"second root", "<Window/><Window/>"},
        {"text outside the root", "x<Window/>"},
        {"empty", ""},
        {"nul reference", "<Window name=\"a&#0;b\"/>"},
        {"reference to a character XML does not allow", "<Window name=\"a&#65535;b\"/>"},
        {"raw U+FFFF", "<Window name=\"a\xEF\xBF\xBF\"/>"},
        {"raw U+FFFE", "<Window name=\"\xEF\xBF\xBE\"/>"},
    };
    // The case name is streamed so that a failure says which text slipped through.
    for (Case const& c : cases)
        EXPECT_EQ(nullptr, read(c.text)) << c.what;
}

// The byte-order mark, declaration, comment, CDATA, processing instruction and loose text must all
// be dropped while single- and double-quoted attributes, named and numeric references and negative
// numbers are kept.
TEST(SafeXmlReader, KeepsElementsAndAttributesAndSkipsTheRest)
{
    std::unique_ptr<juce::XmlElement> root = read(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n"
        "<Window name='main' label=\"A &amp; B &#x263A;\">text<![CDATA[<View name=\"no\"/>]]>"
        "<View name=\"knob\"><frame x=\"5\" y=\"-6\" w=\"40\" h=\"20\"/></View><?pi?><View name=\"fader\"/></Window>");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(juce::String("Window"), root->getTagName());
    EXPECT_EQ(juce::String::fromUTF8("A & B \xE2\x98\xBA"), root->getStringAttribute("label"));
    // Two children, not three: the View written inside the CDATA section must stay text and so is
    // discarded.
    ASSERT_EQ(2, root->getNumChildElements());
    EXPECT_EQ(juce::String("knob"), root->getChildElement(0)->getStringAttribute("name"));
    EXPECT_EQ(-6, root->getChildElement(0)->getChildByName("frame")->getIntAttribute("y"));
    EXPECT_EQ(juce::String("fader"), root->getChildElement(1)->getStringAttribute("name"));

    // The limit counts open elements: exactly as many as allowed read.
    EXPECT_NE(nullptr, read(nested(8)));
    // Here <b/> sits ninth deep and still reads, so a self-closing tag does not count towards the
    // limit.
    EXPECT_NE(nullptr, read("<a><a><a><a><a><a><a><a><b/></a></a></a></a></a></a></a></a>"));
}

// A window file that is absent or refused must change nothing: the knob keeps its frame of
// 5,5,50,25 after each load.
TEST_F(UIFiles, MissingOrHostileWindowFileLeavesTheWindowAsItWas)
{
    // The knob is allocated by the test, then detached and deleted at the end.
    XQPopupWindow window(nullptr, XRect(10, 10, 210, 110), "", 0);
    window.SetName("Mixer");
    auto* knob = new XQView(XRect(5, 5, 50, 25));
    knob->SetName("knob");
    window.AddChild(knob);

    XUIParser parser;
    parser.LoadWindow(&window, "Mixer.xml"); // no file
    EXPECT_EQ(XRect(5, 5, 50, 25), knob->GetFrame());

    // The prefix would move the knob to 60,60; the 100000 unclosed Views after it only pass the
    // test if the file is refused whole before any frame is applied.
    std::string deep = "<Window name=\"Mixer\"><View name=\"knob\"><frame x=\"60\" y=\"60\" w=\"9\" h=\"9\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "<View>";
    // The second text would give the same move through a declared entity, which the reader
    // refuses.
    std::string const hostile[] = {
        deep,
        "<!DOCTYPE Window [<!ENTITY x \"60\">]><Window name=\"Mixer\"><View name=\"knob\">"
        "<frame x=\"&x;\" y=\"60\" w=\"9\" h=\"9\"/></View></Window>",
    };
    // The ui folder must exist before replaceWithText can write into it.
    UIFile("mixer.xml").getParentDirectory().createDirectory();
    for (std::string const& text : hostile) {
        ASSERT_TRUE(UIFile("mixer.xml").replaceWithText(juce::String::fromUTF8(text.c_str()), false, false, nullptr));
        parser.LoadWindow(&window, "Mixer.xml");
        EXPECT_EQ(XRect(5, 5, 50, 25), knob->GetFrame());
    }
    window.RemoveChild(knob);
    delete knob;
}

// A label holding characters XML cannot carry must still save to a file that loads without the
// "cannot be read" message, with each such character swapped for one fixed substitute while tabs,
// line ends and other text survive unchanged.
TEST_F(UIFiles, WhatASaveWritesIsReadBackAndAnUnreadableFileIsLogged)
{
    XQPopupWindow window(nullptr, XRect(10, 10, 210, 110), "", 0);
    window.SetName("Panel");
    auto* knob = new XQView(XRect(5, 5, 50, 25));
    knob->SetName("knob");
    window.AddChild(knob);
    XUIParser parser;

    struct Case
    {
        char const* what;
        std::string label;   // as the view holds it
        std::string loaded;  // as it comes back
    } const cases[] = {
        {"U+FFFF", "a\xEF\xBF\xBF" "b", "a\xEF\xBF\xBD" "b"},
        {"U+FFFE", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},
        {"a control character", "a\x01" "b", "a\xEF\xBF\xBD" "b"},
        {"tab, line ends and others kept", "a\tb\r\nc \xE2\x98\xBA \xF0\x9F\x8E\x9B", "a\tb\r\nc \xE2\x98\xBA \xF0\x9F\x8E\x9B"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded, as a label may hold anything a template or window file gave it.
        juce::XmlElement labelled("View");
        labelled.setAttribute("name", "knob");
        labelled.setAttribute("label", juce::String::fromUTF8(c.label.data(), static_cast<int>(c.label.size())));
        knob->Load(labelled);
        // This checks that the view holds the raw bytes before the save, so any change seen later
        // comes from the save and load.
        ASSERT_EQ(c.label, knob->GetLabel().CStr());
        knob->SetFrame(XRect(5, 5, 50, 25));
        parser.SaveWindow(&window, "Panel.xml");

        // Moving the knob away makes the later load's effect visible.
        knob->SetFrame(XRect(70, 70, 80, 80));
        // The log is captured fresh for each case, so a message from one case cannot be blamed on
        // another.
        CapturedLog log;
        parser.LoadWindow(&window, "Panel.xml");
        EXPECT_EQ(XRect(5, 5, 50, 25), knob->GetFrame());
        EXPECT_EQ(c.loaded, knob->GetLabel().CStr());
        EXPECT_EQ(std::string::npos, log.Text().find("cannot be read"));
    }

    // A file that exists but cannot be read says so.
    ASSERT_TRUE(UIFile("panel.xml").replaceWithText("<Window name=\"Panel\"><View", false, false, nullptr));
    // The truncated file exists but fails to parse; the message must name the lower-case file, and
    // the knob stays where the last good load put it.
    CapturedLog log;
    parser.LoadWindow(&window, "Panel.xml");
    EXPECT_NE(std::string::npos, log.Text().find("panel.xml\" cannot be read")) << log.Text();
    EXPECT_EQ(XRect(5, 5, 50, 25), knob->GetFrame());
    window.RemoveChild(knob);
    delete knob;
}

TEST_F(UIFiles, SavedWindowReadsBackItsFramesAndColours)
{
    XQPopupWindow window(nullptr, XRect(10, 10, 210, 110), "", 0);
    window.SetName("Strip");
    auto* knob = new XQView(XRect(5, 5, 50, 25));
    knob->SetName("knob");
    knob->SetTemplateForeColor(XRGB(12, 34, 56, 255));
    window.AddChild(knob);

    XUIParser parser;
    // The ui folder must not exist beforehand, so the save has to create it.
    ASSERT_FALSE(UIFile("").exists()) << "the skin has no ui folder yet";
    parser.SaveWindow(&window, "Strip.xml");
    juce::File const file = UIFile("strip.xml");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    knob->SetFrame(XRect(70, 70, 80, 80));
    // Black replaces the saved colour so the load must restore both the frame and the colour.
    knob->SetTemplateForeColor(gBlackRGB);
    parser.LoadWindow(&window, "Strip.xml");
    EXPECT_EQ(XRect(5, 5, 50, 25), knob->GetFrame());
    EXPECT_EQ(XRGB(12, 34, 56, 255), knob->GetTemplateForeColor());
    window.RemoveChild(knob);
    delete knob;
}

// Only a GreyQuince root is read, and unknown elements such as <other/> are skipped; each dialog
// takes its bounds from x, y, width and height, and each component is built from its type name.
TEST_F(UIFiles, DialogDescriptionBuildsItsWidgets)
{
    juce::File const file(juce::String(m_Folder.System()) + "/dialogs.xml");
    ASSERT_TRUE(file.replaceWithText(
        "<GreyQuince><other/>"
        "<dialog x=\"40\" y=\"50\" width=\"300\" height=\"200\">"
        "<component type=\"TextButton\" name=\"ok\" text=\"Apply\"><visual x=\"10\" y=\"20\" width=\"80\" height=\"24\"/></component>"
        "<component type=\"ScrollBar\" name=\"v\"><visual x=\"0\" y=\"0\" width=\"16\" height=\"200\"/></component>"
        "<component type=\"ScrollBar\" name=\"h\"><visual x=\"0\" y=\"0\" width=\"200\" height=\"16\"/></component>"
        "<component type=\"ScrollBar\" name=\"sq\"><visual x=\"0\" y=\"0\" width=\"20\" height=\"20\"/></component>"
        "<component type=\"textbutton\" name=\"lower\"/>"
        "<component type=\"ToggleButton\" name=\"toggle\"/>"
        "</dialog></GreyQuince>"));
    XUIParser parser;
    EXPECT_EQ(kXNoErr, parser.BuildUI(file.getFullPathName().toRawUTF8()));
    ASSERT_EQ(1u, parser.GetDialogs().size());
    XQPopupWindow& dialog = *parser.GetDialogs()[0];
    EXPECT_EQ(juce::Rectangle<int>(40, 50, 300, 200), dialog.getBounds());
    EXPECT_EQ(XRGB(200, 200, 200, 255), dialog.GetTemplateBackColor());
    EXPECT_TRUE(dialog.isVisible());
    // Five children are built: the button's wrapper, three scroll bars and the toggle;
    // "textbutton" matches no type because the match is case-sensitive.
    ASSERT_EQ(5, dialog.getNumChildComponents()) << "the lower-case type adds nothing";

    // The TextButton sits inside an XQView named "wrapper" that takes the visual bounds, while the
    // button itself fills it from 0,0.
    auto* wrapper = dynamic_cast<XQView*>(dialog.getChildComponent(0));
    ASSERT_NE(nullptr, wrapper);
    EXPECT_STREQ("wrapper", wrapper->GetName());
    EXPECT_EQ(juce::Rectangle<int>(10, 20, 80, 24), wrapper->getBounds());
    auto* button = dynamic_cast<XQView*>(wrapper->getChildComponent(0));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(XRect(0, 0, 80, 24), button->GetFrame());
    EXPECT_STREQ("Apply", button->GetLabel().CStr());
    EXPECT_EQ(XRGB(200, 200, 200, 255), button->GetTemplateBackColor());

    // Orientation follows the visual size: 16 by 200 is vertical, while 200 by 16 and the square
    // 20 by 20 come out horizontal.
    struct Bar
    {
        int index;
        bool vertical;
    } const bars[] = {{1, true}, {2, false}, {3, false}};
    for (Bar const& b : bars) {
        auto* bar = dynamic_cast<juce::ScrollBar*>(dialog.getChildComponent(b.index));
        ASSERT_NE(nullptr, bar) << b.index;
        EXPECT_EQ(b.vertical, bar->isVertical()) << b.index;
    }

    // Another root builds nothing; so does a file that is not there.
    ASSERT_TRUE(file.replaceWithText("<Dialogs><dialog width=\"10\" height=\"10\"/></Dialogs>"));
    EXPECT_EQ(kXNoErr, parser.BuildUI(file.getFullPathName().toRawUTF8()));
    EXPECT_EQ(kXNoErr, parser.BuildUI((m_Folder.System() + "/none.xml").c_str()));
    EXPECT_EQ(1u, parser.GetDialogs().size());
}

// CreatePopupWindow returns null without a name, builds a hidden window from a template of that
// name, and, given a parent, returns a child of that name instead of building one.
TEST_F(UIFiles, PopupWindowFromATemplateOrTheParentsChild)
{
    // Two records, the popup and then a basic view; the second must turn up as a descendant named
    // "inside" at 5,5,25,25.
    std::string const text = "view:popupwindow\nname:Tools\nframe:0,0,120,80\n\nview:basic\nname:inside\nframe:5,5,25,25\n";
    // AddTemplate takes a char*, so const_cast is used; the text outlives every call here.
    XResourceMgr::Instance()->AddTemplate("Tools", const_cast<char*>(text.data()), static_cast<int32_t>(text.size()));
    EXPECT_EQ(nullptr, CreatePopupWindow(nullptr, nullptr));

    std::unique_ptr<XQPopupWindow> made(CreatePopupWindow(nullptr, "Tools"));
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("Tools", made->GetName());
    EXPECT_STREQ("Tools", made->GetUIFileName().CStr());
    EXPECT_FALSE(made->IsVisible());
    XQView* inside = made->FindChild("inside", true);
    ASSERT_NE(nullptr, inside);
    EXPECT_EQ(XRect(5, 5, 25, 25), inside->GetFrame());

    XQView parent(XRect(0, 0, 200, 200));
    auto* existing = new XQPopupWindow(nullptr, 0);
    existing->SetName("Tools");
    parent.AddChild(existing);
    EXPECT_EQ(existing, CreatePopupWindow(&parent, "Tools"));
    parent.RemoveChild(existing);
    delete existing;
    // "inside" is detached and deleted here, before made's destructor runs at the end of scope.
    if (XQView* owner = inside->GetParent())
        owner->RemoveChild(inside);
    delete inside;
}
