// The fields every view reads from its description, what carries over from one
// description to the next, and the XML form of a view tree.

#include "gui/views/XQView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewTestApp.h"
#include "gui/views/XFont.h"
#include "gui/views/XStyle.h"
#include "model/FloatParam.h"
#include "runtime/XMessage.h"
#include "tests/model/ParamRecord.h"

namespace {

// Three colours that differ from each other and from the black that the fixture resets to, so each
// carried-over value can be traced back to the description that set it; the grey alone has an
// alpha below 255.
constexpr XRGB kRed{255, 0, 0, 255};
constexpr XRGB kBlue{0, 0, 200, 255};
constexpr XRGB kGrey{90, 90, 90, 128};

// XQView keeps the last fore, back and text colours and the last template font as static members,
// and the last justification in a global. Every view read afterwards picks these up, so they are
// reset on both sides of each test to keep one test's descriptions from leaking into the next.
class ViewDescription : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // This runs after the base SetUp, so every test starts from black colours, no template
        // font and left justification.
        resetCarryOver();
    }
    void TearDown() override
    {
        resetCarryOver();
        ViewCachesTest::TearDown();
    }
    static void resetCarryOver()
    {
        // The chained assignment sets all three remembered colours to the same black.
        XQView::s_LastForeColor = XQView::s_LastBackColor = XQView::s_LastTextColor = gBlackRGB;
        XQView::s_LastTemplateFont = nullptr;
        gLastTextJustify = kXJustifyLeft;
    }
};

// Builds a description that holds a single string field. The tests use it for words, lists and
// text forms of values alike.
XMessage describe(char const* field, char const* text)
{
    XMessage desc;
    desc.AddString(field, text);
    return desc;
}

} // namespace

// ---- Fields ---------------------------------------------------------------------------------

TEST_F(ViewDescription, ResizeMaskWordsAddUpAndAnEmptyWordEndsTheList)
{
    // Resize words are comma-separated, their case is ignored, and their bits are ORed together:
    // "left,top" gives 1|4 = 5 and "RIGHT,Bottom" gives 2|8 = 10. An unknown word adds nothing
    // ("sideways" gives 0), and an empty word stops the list, so "left,,bottom" gives only 1.
    struct Case
    {
        char const* words;
        int32_t mask;
    } const cases[] = {
        {"left,top", 5},     {"all,middle", 31},  {"left,,bottom", 1}, {"Left", 1},
        {"RIGHT,Bottom", 10}, {"special", 64},    {"sideways", 0},     {"left,", 1},
    };
    for (Case const& c : cases) {
        XQView view;
        XMessage desc = describe("ResizeMask", c.words); // field names ignore case
        view.ParseDesc(desc);
        EXPECT_EQ(c.mask, view.GetResizeMask()) << c.words;
    }
    // A description without the field leaves the view's default mask, 5, which is left plus top.
    XQView untouched;
    XMessage empty;
    untouched.ParseDesc(empty);
    EXPECT_EQ(5, untouched.GetResizeMask());
}

TEST_F(ViewDescription, JustificationTakesExactWordsAndCarriesOver)
{
    XQView right;
    // The lower-case word is accepted, and it also becomes the justification the next view picks
    // up.
    XMessage rightDesc = describe("textjustify", "right");
    right.ParseDesc(rightDesc);
    EXPECT_EQ(kXJustifyRight, right.GetTextJustification());

    // An empty description gives this view the justification remembered from the previous parse.
    XQView next;
    XMessage nothing;
    next.ParseDesc(nothing);
    EXPECT_EQ(kXJustifyRight, next.GetTextJustification());

    XQView capitalised; // "Center" is no justification word: the view's own stays ...
    capitalised.SetTextJustification(kXJustifyCenter);
    XMessage centerDesc = describe("textjustify", "Center");
    capitalised.ParseDesc(centerDesc);
    EXPECT_EQ(kXJustifyCenter, capitalised.GetTextJustification());
    XQView after; // ... and is what the next description carries over
    after.ParseDesc(nothing);
    EXPECT_EQ(kXJustifyCenter, after.GetTextJustification());
}

TEST_F(ViewDescription, ColoursCarryOverToTheNextDescriptionAndToViewsBuiltLater)
{
    XQView first;
    XMessage desc;
    // The fore colour also becomes the text colour, unless the same description gives a text
    // colour.
    desc.AddColor("forecolor", kRed);
    desc.AddColor("backcolor", kBlue);
    first.ParseDesc(desc);
    EXPECT_EQ(kRed, first.GetTemplateTextColor()); // the fore colour colours the text too

    // An empty description hands over all three remembered colours.
    XQView second;
    XMessage none;
    second.ParseDesc(none);
    EXPECT_EQ(kRed, second.GetTemplateForeColor());
    EXPECT_EQ(kRed, second.GetTemplateTextColor());
    EXPECT_EQ(kBlue, second.GetTemplateBackColor());

    XQView third; // the text colour wins over the fore colour whatever their order
    XMessage both;
    both.AddColor("textcolor", kGrey);
    both.AddColor("forecolor", kBlue);
    third.ParseDesc(both);
    EXPECT_EQ(kBlue, third.GetTemplateForeColor());
    EXPECT_EQ(kGrey, third.GetTemplateTextColor());
    // This view is never parsed, yet it already has the last text colour, so the carry-over
    // applies at construction as well.
    XQView inCode;
    EXPECT_EQ(kGrey, inCode.GetTemplateTextColor());

    XQView wrongType; // a colour written as text is no colour
    XMessage text = describe("forecolor", "255,0,0");
    wrongType.ParseDesc(text);
    // The text field is ignored, so the fore colour stays the blue remembered from the previous
    // description.
    EXPECT_EQ(kBlue, wrongType.GetTemplateForeColor());
}

TEST_F(ViewDescription, FontsComeFromNamesOrFaceSizeAndFlagsAndCarryOver)
{
    // Registers a named font in XStyle so that the "caption" case can look it up by name alone.
    XStyle::SetFont("caption", new XFontDescriptor("DejaVu Sans", 15, true));
    // The text is a face, a size and up to three flags, passed to XFont::GetFont in that order. A
    // flag of 2 counts as set. A size that is no number or is out of range falls back to 10. The
    // fonts are compared as pointers, so equal arguments must give back the same cached font
    // object.
    struct Case
    {
        char const* text;
        XFont* font;
    } const cases[] = {
        {"arial,12,1", XFont::GetFont("arial", 12, true, false, false)},
        {"arial,big", XFont::GetFont("arial", 10, false, false, false)},
        // Sizes out of range are refused like words that are no number.
        {"arial,-3,0,2,1", XFont::GetFont("arial", 10, false, true, true)},
        {"arial,999999999", XFont::GetFont("arial", 10, false, false, false)},
        {"caption", XStyle::GetFont("caption", false)},
    };
    for (Case const& c : cases) {
        XQView view;
        XMessage desc = describe("font", c.text);
        view.ParseDesc(desc);
        EXPECT_EQ(c.font, view.GetFont()) << c.text;
    }

    XFont given("arial", 20, 400, false);
    XQView pointed; // a font handed over by pointer is not carried over
    XMessage pointer;
    pointer.AddPointer("font", &given);
    pointed.ParseDesc(pointer);
    EXPECT_EQ(&given, pointed.GetFont());
    XQView later;
    XMessage none;
    later.ParseDesc(none);
    // The later view gets the caption font, the last one read from text, because the font handed
    // over by pointer did not replace it.
    EXPECT_EQ(XStyle::GetFont("caption", false), later.GetFont());
}

TEST_F(ViewDescription, LabelsNumberRepeatedViewsAndAreNeverFormats)
{
    // Both "%d" and "%D" are replaced by currentArrayIndex, wherever they occur: "Bus %D of %d"
    // with 2 gives "Bus 2 of 2". Without the field the index is 0. Every other percent sequence is
    // kept as it stands.
    struct Case
    {
        char const* label;
        int32_t index; // -1: no index field
        char const* shown;
    } const cases[] = {
        {"Channel %d", 3, "Channel 3"},
        {"Bus %D of %d", 2, "Bus 2 of 2"},
        {"Channel %d", -1, "Channel 0"},
        {"%s%n%x 100%", 4, "%s%n%x 100%"},
    };
    for (Case const& c : cases) {
        XQView view;
        XMessage desc = describe("label", c.label);
        // The index field is added only for cases that give one.
        if (c.index >= 0)
            desc.AddInt32("currentArrayIndex", c.index);
        view.ParseDesc(desc);
        EXPECT_STREQ(c.shown, view.GetLabel().CStr()) << c.label;
    }
}

TEST_F(ViewDescription, StyleWordsSetTransparencyAndSwipingLaterWordsWinning)
{
    // Each vector element becomes its own "style" entry. Within an entry the words are
    // comma-separated and matched without regard to case. A later word overrides an earlier one,
    // an unknown word such as "glossy" is skipped, and an empty word ends that entry.
    struct Case
    {
        std::vector<char const*> styles;
        bool transparent;
        bool swipeable;
    } const cases[] = {
        {{"transparent"}, true, false},
        {{"TRANSPARENT,nontransparent"}, false, false},
        {{"transparent", "swipeable"}, true, true},
        {{"transparent,,swipeable"}, true, false}, // the empty word ends that entry
        {{"glossy,swipeable"}, false, true},
    };
    for (Case const& c : cases) {
        XQView view;
        XMessage desc;
        for (char const* style : c.styles)
            desc.AddString("style", style);
        view.ParseDesc(desc);
        EXPECT_EQ(c.transparent, view.IsTransparent()) << c.styles[0];
        // For every case, isOpaque must be the exact inverse of IsTransparent.
        EXPECT_EQ(!c.transparent, view.isOpaque()) << c.styles[0];
        EXPECT_EQ(c.swipeable, view.CanSwipe()) << c.styles[0];
    }
}

TEST_F(ViewDescription, NameFrameAndRegisteredStyle)
{
    XStyle dark;
    // The style is registered as "Dark" but found by "dark", so style lookup ignores case.
    XStyle::AddStyle(&dark, "Dark");
    XQView view;
    XMessage desc = describe("name", "Gain");
    // The left edge is kept and the width is taken as the distance between the two x values: left
    // 30 and right 10 give a width of 20, so the right edge becomes 50. The top 20 and bottom 60
    // are already ordered and stay as they are.
    desc.AddRect("frame", XRect(30, 20, 10, 60)); // edges in either order
    desc.AddString("guiStyle", "dark");
    view.ParseDesc(desc);
    EXPECT_STREQ("Gain", view.GetName());
    EXPECT_EQ(XRect(30, 20, 50, 60), view.GetFrame());
    EXPECT_EQ(&dark, view.GetStyle());

    XMessage unknown = describe("guiStyle", "Shiny");
    unknown.AddString("frame", "1,2,3,4"); // a rectangle written as text is no frame
    // Parsing the same view a second time leaves the style and the frame unchanged when the new
    // description holds no usable value for them.
    view.ParseDesc(unknown);
    EXPECT_EQ(&dark, view.GetStyle());
    EXPECT_EQ(XRect(30, 20, 50, 60), view.GetFrame());
}

TEST_F(ViewDescription, CentredViewsTakeTheirFrameOverTheParents)
{
    // Only the CenterOnParent override differs, and it makes ParseDesc centre the frame over the
    // parent's frame.
    struct Centred : XQView
    {
        bool CenterOnParent() override { return true; }
    };
    XQView parent(XRect(0, 0, 300, 200));
    Centred child;
    parent.AddChild(&child);
    XMessage desc;
    desc.AddRect("frame", XRect(0, 0, 100, 50));
    child.ParseDesc(desc);
    // A 100 by 50 frame in a 300 by 200 parent gives left (300-100)/2 = 100 and top (200-50)/2 =
    // 75.
    EXPECT_EQ(XRect(100, 75, 200, 125), child.GetFrame());
    // The child is detached before the local views are destroyed.
    parent.RemoveChild(&child);
}

TEST_F(ViewDescription, ShowValuesFromListsInvertedListsRangesOrOneNumber)
{
    XParamInfo info = ParamRecord(1, "page", 1, 0.0, 3.0, 4);
    FloatParam page(&info);
    // Registering the parameter under a path lets a description name it as text. The narrow
    // parameter below is never registered and is handed over by pointer instead.
    ASSERT_TRUE(page.Register("test\\descriptions\\page"));
    XParamInfo narrowInfo = ParamRecord(2, "switch", 1, 0.0, 1.0, 2);
    FloatParam narrow(&narrowInfo);

    // Each position in shownAt marks whether the view is visible at that value. "1,x,2" shows only
    // at 1, so a word that is no number ends the list. A reversed range such as "4-2" shows at no
    // value. With a showparam and no value field, the view shows only at 0. hidevalue shows the
    // view at every value except those listed.
    struct Case
    {
        char const* field;
        char const* values;
        bool narrowParam;
        char const* shownAt; // for the values 0, 1, 2, 3, 4
    } const cases[] = {
        {"showvalue", "3,1", false, "-x-x-"},
        {"showvalue", "1,x,2", false, "-x---"},
        {"hidevalue", "0", true, "-x---"},
        {"hidevalue", "0", false, "-xxx-"},
        {"hidevalue", "1,3", false, "x-x--"},
        {"showvaluerange", "2-4", false, "--xxx"},
        {"showvaluerange", "4-2", false, "-----"},
        {"showvaluerange", "1-2000000000", false, "-xxxx"}, // bounded, not two billion bits
        {nullptr, nullptr, false, "x----"},
    };
    for (Case const& c : cases) {
        XQView parent;
        XQView view;
        XMessage desc;
        if (c.narrowParam)
            desc.AddPointer("showparam", &narrow);
        else
            desc.AddString("showparam", "test\\descriptions\\page");
        if (c.field != nullptr)
            desc.AddString(c.field, c.values);
        view.ParseDesc(desc);
        parent.AddChild(&view); // starts watching
        FloatParam& param = c.narrowParam ? narrow : page;
        ASSERT_EQ(&param, view.GetShowParam());
        for (int value = 0; value <= 4; ++value) {
            param.SetValue(value, true);
            bool const expected = c.shownAt[value] == 'x';
            // A value the parameter does not keep after SetValue is skipped, so its mark in
            // shownAt goes unchecked.
            if (param.GetValue() == value) {
                EXPECT_EQ(expected, view.isVisible()) << (c.values ? c.values : "none") << " at " << value;
            }
        }
        parent.RemoveChild(&view);
    }

    XQView numbered;
    XMessage byNumber;
    byNumber.AddPointer("showparam", &page);
    // The value can also be given as an integer field instead of a word list.
    byNumber.AddInt32("showvalue", 2);
    numbered.ParseDesc(byNumber);
    XQView holder;
    holder.AddChild(&numbered);
    page.SetValue(2.0, true);
    EXPECT_TRUE(numbered.isVisible());
    page.SetValue(1.0, true);
    EXPECT_FALSE(numbered.isVisible());
    holder.RemoveChild(&numbered);

    XQView unknown; // no such parameter: the values are not read, visibility is code's
    XMessage missing = describe("showparam", "test\\descriptions\\none");
    missing.AddString("showvalue", "1");
    unknown.ParseDesc(missing);
    EXPECT_EQ(nullptr, unknown.GetShowParam());
}

// ---- XML ------------------------------------------------------------------------------------

namespace {

// A snapshot of the fields that a save and load should carry, so that two views can be compared
// field by field.
struct ViewState
{
    std::string name;
    std::string label;
    XRect frame;
    int32_t mask;
    XRGB fore;
    XRGB back;
    bool transparent;
    bool swipeable;
};

ViewState stateOf(XQView& view)
{
    return {view.GetName(),           view.GetLabel().CStr(),         view.GetFrame(),
            view.GetResizeMask(),     view.GetTemplateForeColor(),    view.GetTemplateBackColor(),
            view.IsTransparent(),     view.CanSwipe()};
}

// Names are not compared, because both trees use the same names. The expected view's name only
// labels a failure.
void expectSameState(XQView& expected, XQView& actual)
{
    ViewState const a = stateOf(expected);
    ViewState const b = stateOf(actual);
    EXPECT_EQ(a.label, b.label) << a.name;
    EXPECT_EQ(a.frame, b.frame) << a.name;
    EXPECT_EQ(a.mask, b.mask) << a.name;
    EXPECT_EQ(a.fore, b.fore) << a.name;
    EXPECT_EQ(a.back, b.back) << a.name;
    EXPECT_EQ(a.transparent, b.transparent) << a.name;
    EXPECT_EQ(a.swipeable, b.swipeable) << a.name;
}

// A window's worth of views: a panel of three controls and a footer, with every resize
// mask a description can give.
struct Tree
{
    XQView root;
    XQView panel;
    XQView gain;
    XQView pan;
    XQView meter;
    XQView footer;

    // Builds the same fixed hierarchy for every tree, so that views at the same position in all()
    // correspond between two trees.
    Tree()
    {
        root.SetName("Mixer");
        panel.SetName("Panel");
        gain.SetName("Gain");
        pan.SetName("Pan");
        meter.SetName("Meter");
        footer.SetName("Footer");
        root.AddChild(&panel);
        root.AddChild(&footer);
        panel.AddChild(&gain);
        panel.AddChild(&pan);
        panel.AddChild(&meter);
    }
    // Detaches every child before the member views are destroyed.
    ~Tree()
    {
        panel.RemoveChild(&gain);
        panel.RemoveChild(&pan);
        panel.RemoveChild(&meter);
        root.RemoveChild(&panel);
        root.RemoveChild(&footer);
    }
    // The fixed order used to pair the views of two trees.
    std::vector<XQView*> all() { return {&root, &panel, &gain, &pan, &meter, &footer}; }

    // Every view gets a state of its own, different for each seed.
    void fill(int seed)
    {
        // With the index (i + seed) % 6, seeds 1 and 2 give each view a different entry from this
        // table.
        int32_t const masks[] = {kXResizeRight, kXResizeRight | kXResizeBottom, 31, 0, 5, kXResizeSpecial | kXResizeVMiddle};
        int i = 0;
        for (XQView* view : all()) {
            // For example, seed 1 and the third view give n = 12 and the frame (12, 24, 52, 66).
            // Because n stays below 26 for seeds 1 and 2, the uint8_t casts below do not wrap.
            int const n = seed * 10 + i;
            view->SetFrame(XRect(n, 2 * n, 40 + n, 30 + 3 * n));
            view->SetResizeMask(masks[(i + seed) % 6]);
            view->SetTemplateForeColor(XRGB(uint8_t(n), uint8_t(2 * n), uint8_t(3 * n), uint8_t(255 - n)));
            view->SetTemplateBackColor(XRGB(uint8_t(200 - n), 7, uint8_t(n), 255));
            view->SetTransparent((n % 2) == 0);
            view->SetSwipeable((n % 3) == 0);
            view->SetLabel(("label " + std::to_string(n)).c_str());
            ++i;
        }
    }
};

} // namespace

TEST_F(ViewDescription, TreeSavedAsXmlAndLoadedBackGivesTheSameViews)
{
    Tree saved;
    saved.fill(1);
    juce::XmlElement element("Window");
    saved.root.Save(element);
    // Through the file's text, as a window file stores it.
    std::unique_ptr<juce::XmlElement> const reread = juce::parseXML(element.toString());
    ASSERT_NE(nullptr, reread);

    Tree loaded;
    // Filling the target with seed 2 gives it frames, labels and colours other than the saved
    // ones, so matching values must come from the file.
    loaded.fill(2);
    loaded.root.Load(*reread);
    std::vector<XQView*> const expected = saved.all();
    std::vector<XQView*> const actual = loaded.all();
    for (size_t i = 0; i < expected.size(); ++i)
        expectSameState(*expected[i], *actual[i]);
}

TEST_F(ViewDescription, ResizeMasksSurviveSavingAndLoading)
{
    // Single bits, their combinations, and masks that no word list in the descriptions above
    // produced.
    int32_t const masks[] = {0, 1, 2, 4, 8, 5, 10, 15, 16, 32, 64, 31, 2 | 8 | 32, 15 | 16 | 32 | 64};
    for (int32_t mask : masks) {
        XQView view;
        view.SetName("v");
        view.SetResizeMask(mask);
        juce::XmlElement element("View");
        view.Save(element);
        XQView reloaded;
        reloaded.SetName("v");
        // The target starts from a different mask (15, or 0 when 15 is the mask under test), so
        // the load must set it for the check to pass.
        reloaded.SetResizeMask(mask == 15 ? 0 : 15);
        reloaded.Load(element);
        EXPECT_EQ(mask, reloaded.GetResizeMask()) << element.toString().toStdString();
    }
}

TEST_F(ViewDescription, LabelsComeBackExactlyThroughAnyNumberOfLoadsAndSaves)
{
    // The view starts with its template's label; an empty label saved is an empty label.
    char const* const labels[] = {"A%1B%2C", "%9 then %1", "Gain %1 dB", "100%", "%%1", "%1%1%1", ""};
    for (char const* label : labels) {
        juce::XmlElement element("View");
        element.setAttribute("name", "root");
        element.setAttribute("label", label);
        XQView view;
        view.SetName("root");
        view.SetLabel("From the template");
        for (int cycle = 0; cycle < 3; ++cycle) {
            view.Load(element);
            EXPECT_STREQ(label, view.GetLabel().CStr()) << "load " << cycle;
            // The element is emptied so that each save writes into a bare element.
            element.removeAllAttributes();
            element.deleteAllChildElements();
            view.Save(element);
            // The saved text must equal the loaded one exactly, so "%1" markers and stray percent
            // signs are neither expanded nor escaped.
            EXPECT_EQ(juce::String(label), element.getStringAttribute("label")) << "save " << cycle;
        }
    }
    // A file written without the attribute keeps the view's own label.
    juce::XmlElement old("View");
    old.setAttribute("name", "root");
    XQView view;
    view.SetName("root");
    view.SetLabel("From the template");
    view.Load(old);
    EXPECT_STREQ("From the template", view.GetLabel().CStr());
}

TEST_F(ViewDescription, SiblingsSharingANameOrDifferingInCaseEachGetTheirOwnElementBack)
{
    XQView root;
    root.SetName("root");
    std::vector<std::unique_ptr<XQView>> children;
    // The two "knob" children share a name, and "Knob" differs from them only in case.
    for (char const* name : {"knob", "Knob", "knob", "fader"}) {
        children.push_back(std::make_unique<XQView>(XRect(0, 0, 10, 10)));
        children.back()->SetName(name);
        root.AddChild(children.back().get());
    }
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetFrame(XRect(int32_t(i) * 20, 5, int32_t(i) * 20 + 10, 15));
    juce::XmlElement element("Window");
    root.Save(element);
    // The frames are scrambled before loading, so each child must get its own saved frame back.
    // For example, the second "knob" at index 2 must get (40, 5, 50, 15).
    for (auto& child : children)
        child->SetFrame(XRect(0, 0, 1, 1));
    root.Load(element);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(XRect(int32_t(i) * 20, 5, int32_t(i) * 20 + 10, 15), children[i]->GetFrame()) << i;
    for (auto& child : children)
        root.RemoveChild(child.get());
}

TEST_F(ViewDescription, FramesOfAWindowFileStayInTheCoordinateRange)
{
    // Coordinates are clamped to plus or minus 2^24, and a negative w or h counts by its size. In
    // the last case, w = -20 gives right = 5 + 20 = 25 and h = 30 gives bottom = 36. In the first,
    // the left edge is clamped to -2^24 and the width to 2^24, which gives a right edge of 0.
    constexpr int32_t kLimit = 1 << 24;
    struct Case
    {
        char const* frame;
        XRect expected;
    } const cases[] = {
        {"x=\"-2147483648\" y=\"2147483647\" w=\"-2147483648\" h=\"2147483647\"", XRect(-kLimit, kLimit, 0, kLimit)},
        {"x=\"5\" y=\"6\" w=\"-2147483648\" h=\"99999999999\"", XRect(5, 6, kLimit, kLimit)},
        {"x=\"5\" y=\"6\" w=\"-20\" h=\"30\"", XRect(5, 6, 25, 36)},
    };
    for (Case const& c : cases) {
        std::unique_ptr<juce::XmlElement> const element =
            juce::parseXML(std::string("<View name=\"v\"><frame ") + c.frame + "/></View>");
        ASSERT_NE(nullptr, element);
        XQView view;
        view.SetName("v");
        view.Load(*element);
        EXPECT_EQ(c.expected, view.GetFrame()) << c.frame;
    }
}

TEST_F(ViewDescription, SavedElementHoldsTheDocumentedForm)
{
    XQView view(XRect(10, 20, 110, 70));
    view.SetName("OK");
    view.SetTemplateForeColor(kGrey);
    juce::XmlElement element("View");
    view.Save(element);
    EXPECT_EQ(juce::String("OK"), element.getStringAttribute("name"));
    EXPECT_TRUE(element.hasAttribute("label"));
    EXPECT_FALSE(element.hasAttribute("resizeMask")); // left and top, the default
    EXPECT_EQ(juce::String("0"), element.getStringAttribute("transparent")); // said either way
    juce::XmlElement const* frame = element.getChildByName("frame");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(10, frame->getIntAttribute("x"));
    EXPECT_EQ(20, frame->getIntAttribute("y"));
    // The frame is saved as an origin plus a size: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(100, frame->getIntAttribute("w"));
    EXPECT_EQ(50, frame->getIntAttribute("h"));
    XRGB colour;
    ASSERT_TRUE(LookupColor(element, "forecolor", colour));
    EXPECT_EQ(kGrey, colour);
    // Alpha is the first attribute written in a colour element.
    EXPECT_EQ(juce::String("a"), element.getChildByName("forecolor")->getAttributeName(0));

    view.SetResizeMask(kXResizeRight);
    juce::XmlElement right("View");
    view.Save(right);
    // A mask other than the default is saved as words.
    EXPECT_EQ(juce::String("right"), right.getStringAttribute("resizeMask"));
}

TEST_F(ViewDescription, LoadIsForTheViewNamedOrLabelledAndReadsOldWindowFiles)
{
    struct Case
    {
        char const* name;
        char const* label;
        bool applies;
    } const cases[] = {{"OK", "", true}, {"Cancel", "OK", true}, {"Cancel", "Cancel", false}};
    for (Case const& c : cases) {
        XQView view(XRect(0, 0, 10, 10));
        view.SetName(c.name);
        view.SetLabel(c.label);
        std::unique_ptr<juce::XmlElement> const element =
            juce::parseXML("<View name=\"ok\" label=\"\" resizeMask=\"right\"><frame x=\"5\" y=\"6\" w=\"-20\" h=\"30\"/></View>");
        view.Load(*element);
        EXPECT_EQ(c.applies ? XRect(5, 6, 25, 36) : XRect(0, 0, 10, 10), view.GetFrame()) << c.name;
        EXPECT_EQ(c.applies ? kXResizeRight : 5, view.GetResizeMask()) << c.name;
    }
}

TEST_F(ViewDescription, ColourElementsDefaultMissingPartsAndKeepEightBits)
{
    std::unique_ptr<juce::XmlElement> const element =
        juce::parseXML("<View><backcolor r=\"300\" b=\"12\"/><forecolor a=\"0\" r=\"1\" g=\"2\" b=\"3\"/></View>");
    XRGB colour = kRed;
    ASSERT_TRUE(LookupColor(*element, "backcolor", colour));
    // An r of 300 is kept to eight bits, giving 300 - 256 = 44. A missing g becomes 0 and a
    // missing a becomes 255.
    EXPECT_EQ(XRGB(44, 0, 12, 255), colour);
    ASSERT_TRUE(LookupColor(*element, "forecolor", colour));
    EXPECT_EQ(XRGB(1, 2, 3, 0), colour);
    colour = kRed;
    // A missing element makes LookupColor return false and leaves the colour as it was.
    EXPECT_FALSE(LookupColor(*element, "textcolor", colour));
    EXPECT_EQ(kRed, colour);
}
