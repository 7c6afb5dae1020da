// Text templates: parts become views of the factory's types configured from their fields;
// includes, macros, variables, comments and menu blocks are expanded first; repeated parts
// and relative frames place views; template text is never a format.

#include "gui/views/TemplateParser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ResourceFolder.h"
#include "ViewTestApp.h"
#include "gui/views/XQView.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

namespace {

// A view that keeps the description it was given.
class ProbeView : public XQView
{
public:
    // Keeps a copy of the whole description before the base view reads it, so the tests can check
    // every field the template produced, including ones the base view never stores.
    void ParseDesc(XMessage& desc) override
    {
        description = desc;
        XQView::ParseDesc(desc);
    }
    XMessage description;
};

// Registered under "probe" in SetUp; each view a template builds of that type is a new ProbeView,
// and deleteChildren later deletes it.
XQView* makeProbe()
{
    return new ProbeView;
}

// Views are not deleted with their parents; a test deletes what a template built.
void deleteChildren(XQView& view)
{
    // Always takes child 0, because removing it moves the rest down. The recursion deletes
    // grandchildren before their parent. A child that is not an XQView makes the assertion return
    // from this call, which also ends the loop instead of spinning on a child it cannot remove.
    while (view.getNumChildComponents() > 0) {
        auto* child = dynamic_cast<XQView*>(view.getChildComponent(0));
        ASSERT_NE(nullptr, child);
        deleteChildren(*child);
        view.RemoveChild(child);
        delete child;
    }
}

// Only direct children that are ProbeView, in child order; "basic" views and deeper levels are
// left out.
std::vector<ProbeView*> probes(XQView& parent)
{
    std::vector<ProbeView*> found;
    for (juce::Component* child : parent.getChildren())
        if (auto* probe = dynamic_cast<ProbeView*>(child))
            found.push_back(probe);
    return found;
}

class Templates : public ViewCachesTest
{
protected:
    // The "probe" type must be registered before any build. The last template font is cleared here
    // and in TearDown, so no case starts with a font pointer left by another.
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        XQViewFactory::RegisterView("probe", makeProbe);
        XQView::s_LastTemplateFont = nullptr;
        m_Root.SetName("root");
    }
    void TearDown() override
    {
        // The views built by the last case go first, then the parameters made by createparam
        // parts, and only then the base fixture's teardown.
        deleteChildren(m_Root);
        DeleteTemplateParams();
        XQView::s_LastTemplateFont = nullptr;
        ViewCachesTest::TearDown();
    }

    static void addTemplate(char const* name, std::string text)
    {
        // The manager gets a pointer and a length; the by-value string lives through the call.
        XResourceMgr::Instance()->AddTemplate(name, text.data(), static_cast<int32_t>(text.size()));
    }
    // Builds the text into the root view, whose own part comes first.
    void build(std::string const& body)
    {
        // The prefix gives the root its own part, and the blank line ends it, so the body's first
        // part starts a new view; the root is both the view built into and the parent.
        TemplateParser parser("test");
        parser.BuildTextIntoView(XString(("view:basic\nname:root\n\n" + body).c_str()), &m_Root, &m_Root);
    }
    std::vector<ProbeView*> built() { return probes(m_Root); }

    XQView m_Root;
};

} // namespace

// ---- Parts and repeated parts -------------------------------------------------------------

TEST_F(Templates, RepeatedPartsStepAcrossOrDown)
{
    struct Case
    {
        char const* part;
        std::vector<XRect> frames;
    } const cases[] = {
        {"view:probe\narraysize:3\nframe:10,10,60,30\n",
         {XRect(10, 10, 60, 30), XRect(110, 10, 160, 30), XRect(210, 10, 260, 30)}},
        {"view:probe\narraysize:3\nframe:10,10,60,30\narrayheight:25\n",
         {XRect(10, 10, 60, 30), XRect(10, 35, 60, 55), XRect(10, 60, 60, 80)}},
        {"view:probe\narraysize:2\narraywidth:70\nframewh:5,5,40,20\n", {XRect(5, 5, 45, 25), XRect(75, 5, 115, 25)}},
    };
    // Worked numbers: with no array step given, copies step across by 100 (10, 110, 210).
    // "arrayheight:25" steps down instead (10, 35, 60). "framewh" takes a width and height, so
    // 5,5,40,20 is XRect(5,5,45,25), and arraywidth 70 puts the next one at 75.
    for (Case const& c : cases) {
        build(c.part);
        std::vector<ProbeView*> const views = built();
        ASSERT_EQ(c.frames.size(), views.size()) << c.part;
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(c.frames[i], views[i]->GetFrame()) << c.part << " #" << i;
        // Cleared between cases, so built() sees only this case's views.
        deleteChildren(m_Root);
    }
}

TEST_F(Templates, FramesRelativeToThePreviousPart)
{
    struct Case
    {
        char const* frame;
        XRect expected;
    } const cases[] = {
        {"next", XRect(100, 0, 150, 20)},
        {"next,60", XRect(60, 0, 110, 20)},
        {"down", XRect(0, 0, 50, 20)}, // no array height in this part: no step
        {"down,30", XRect(0, 30, 50, 50)},
        {"client", XRect(0, 0, 0, 0)},
    };
    // The first probe sits at 0,0,50,20. The second one's frame is checked as rewritten in its
    // description: "next" moves it 100 across, "next,60" moves it 60, and "down,30" moves it 30
    // down.
    for (Case const& c : cases) {
        build(std::string("view:probe\nframe:0,0,50,20\n\nview:probe\nframe:") + c.frame + "\n");
        std::vector<ProbeView*> const views = built();
        ASSERT_EQ(2u, views.size()) << c.frame;
        EXPECT_EQ(c.expected, views[1]->description.GetRect("frame")) << c.frame;
        deleteChildren(m_Root);
    }
}

TEST_F(Templates, RepeatedViewsAreNumberedInLabelsAndParameterPaths)
{
    // Seven probes: 3 + 2 + 2. "%i" numbers from 1, "%s" takes the scratch string, and
    // arrayBaseIndex makes the third group's "%d" count 1 and 2 in the parameter path.
    build("scratchstr:Bus\n\n"
          "view:probe\narraysize:3\nlabel:Input %i\n\n"
          "view:probe\narraysize:2\nlabel:Send %s\n\n"
          "view:probe\narraysize:2\narrayBaseIndex:1\nparam:mixer\\channel%d\\gain\nitem:row %d\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(7u, views.size());
    char const* const labels[] = {"Input 1", "Input 2", "Input 3", "Send Bus", "Send Bus"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(labels[i], views[i]->GetLabel().CStr());
    EXPECT_STREQ("mixer\\channel1\\gain", views[5]->description.GetString("param"));
    EXPECT_STREQ("mixer\\channel2\\gain", views[6]->description.GetString("param"));
    EXPECT_STREQ("row 1", views[6]->description.GetString("item")); // the pass alone
    // The index of the last copy, with base 1 and two copies.
    EXPECT_EQ(2, views[6]->description.GetInt32("currentArrayIndex"));
}

TEST_F(Templates, ValuesBecomeTypedFields)
{
    // Once the name is registered, a message field written with it becomes that code as an
    // integer.
    RegisterMsgCode("X_CLOSE_REQUESTED", 10000006);
    // The form of each value picks its field type: true is a bool, 12 an int32, 0.5 a float, three
    // numbers a colour, two a point, and four a rectangle that also keeps its text.
    build("view:probe\nenabled:true\nsteps:12\nratio:0.5\nmessage:X_CLOSE_REQUESTED\n"
          "forecolor:255,0,0\ncenter:4,5\nspan:1,2,3,4\narraybaseindex:7\nlabel:Gain\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(1u, views.size());
    XMessage const& d = views[0]->description;
    bool flag = false;
    EXPECT_EQ(kXNoErr, d.FindBool("enabled", &flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(12, d.GetInt32("steps"));
    EXPECT_FLOAT_EQ(0.5f, d.GetFloat("ratio"));
    EXPECT_EQ(10000006, d.GetInt32("message"));
    EXPECT_EQ(XRGB(255, 0, 0, 255), d.GetColor("forecolor"));
    EXPECT_EQ(XPoint(4, 5), d.GetPoint("center"));
    EXPECT_EQ(XRect(1, 2, 3, 4), d.GetRect("span")); // an unknown keyword: a rectangle ...
    EXPECT_STREQ("1,2,3,4", d.GetString("span"));     // ... and its text
    EXPECT_EQ(7, d.GetInt32("arraybaseindex"));       // keywords match in their own case only
    EXPECT_STREQ("Gain", d.GetString("label"));
    EXPECT_EQ(0, d.GetInt32("labelArg"));
}

TEST_F(Templates, TemplateTextIsNeverAFormat)
{
    // Percent sequences stay as written, apart from %d, which becomes the array index (0 here,
    // with no array). Text taken from the scratch string is not read again for sequences, so
    // "param:%s" ends with the scratch text unchanged.
    build("paramscratchstr:bus\\%n%s\n\n"
          "view:probe\nlabel:%s%n%x %d\ntext:%n%s%x%%%d\nparam:%s\nbasepath:%s%n\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(1u, views.size());
    XMessage const& d = views[0]->description;
    EXPECT_STREQ("%s%n%x 0", views[0]->GetLabel().CStr());
    EXPECT_STREQ("%n%s%x%%0", d.GetString("text"));
    EXPECT_STREQ("bus\\%n%s", d.GetString("param"));
    EXPECT_STREQ("%s%n", d.GetString("basepath"));
}

TEST_F(Templates, StructuredImageNamesParseOrAddNothing)
{
    // Only the first image name has the full structured form (a quoted path and key=value pairs
    // ending in ';'), which gives an imageDesc sub-message. A quoted path followed by stray text
    // gives none, and a plain name stays a string field.
    build("view:probe\nimagename:\"knob.png\",frames=64,tiled=true,mode=\"fit\",scale=1.5;\n\n"
          "view:probe\nimagename:\"knob.png\" frames\n\n"
          "view:probe\nimagename:plain.png\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(3u, views.size());
    XMessage image;
    ASSERT_EQ(kXNoErr, views[0]->description.FindMessage("imageDesc", image));
    EXPECT_STREQ("knob.png", image.GetString("imagePath"));
    EXPECT_EQ(64, image.GetInt32("frames"));
    EXPECT_TRUE(image.GetBool("tiled"));
    EXPECT_STREQ("fit", image.GetString("mode"));
    EXPECT_EQ(kXErrFailed, image.FindFloat("scale", nullptr)); // other kinds add nothing
    EXPECT_NE(kXNoErr, views[1]->description.FindMessage("imageDesc", image));
    EXPECT_STREQ("plain.png", views[2]->description.GetString("imagename"));
}

TEST_F(Templates, ParentsArePushedAndPopped)
{
    // pushparent makes the view built just before it the parent of the parts after it, until
    // popparent goes back to the previous parent.
    build("view:probe\nname:box\n\npushparent:\n\n"
          "view:probe\nname:inner\n\n"
          "popparent:\n\n"
          "view:probe\nname:after\n");
    std::vector<ProbeView*> const top = built();
    ASSERT_EQ(2u, top.size());
    EXPECT_STREQ("box", top[0]->GetName());
    EXPECT_STREQ("after", top[1]->GetName());
    std::vector<ProbeView*> const inner = probes(*top[0]);
    ASSERT_EQ(1u, inner.size());
    EXPECT_STREQ("inner", inner[0]->GetName());
}

TEST_F(Templates, BlankLinesCommentsAndMenuBlocksBuildNothing)
{
    build("// a comment\ncomment: also one\n"
          "view:probe\nname:one\n\n\n\n"
          "/* a block */ ends at the next line that starts its end\n"
          "view:probe\nname:hidden\n"
          "*/\n"
          "menu:File\nitem:Open\nitem:Close\n\n"
          "view:probe\nname:two\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(2u, views.size());
    EXPECT_STREQ("one", views[0]->GetName());
    EXPECT_STREQ("two", views[1]->GetName());
}

TEST_F(Templates, ParameterPartsMakeParametersAndNoView)
{
    // createparam parts make parameters that are found by path and removed by
    // DeleteTemplateParams; they add no child view. "units:integer" gives kUnitsWhole, and with no
    // units the default is kUnitsPlain.
    build("createparam:test\\template\\level\nmin:-10.0\nmax:10.0\ndefault:2\nunits:integer\n\n"
          "createparam:test\\template\\fine\nmax:4.0\n\n"
          "createparam:test\\template\\flat\nmax:3\n");
    EXPECT_TRUE(built().empty());
    XParam* level = FindParam("test\\template\\level");
    ASSERT_NE(nullptr, level);
    EXPECT_DOUBLE_EQ(-10.0, level->GetMin());
    EXPECT_DOUBLE_EQ(10.0, level->GetMax());
    EXPECT_DOUBLE_EQ(2.0, level->GetValue());
    EXPECT_EQ(kUnitsWhole, level->GetUnits());
    XParam* fine = FindParam("test\\template\\fine"); // steps from the maximum
    ASSERT_NE(nullptr, fine);
    EXPECT_EQ(5u, fine->GetNumSteps());
    EXPECT_EQ(kUnitsPlain, fine->GetUnits());
    XParam* flat = FindParam("test\\template\\flat"); // "3" is an integer field: no maximum
    ASSERT_NE(nullptr, flat);
    EXPECT_DOUBLE_EQ(0.0, flat->GetMax());
    DeleteTemplateParams();
    EXPECT_EQ(nullptr, FindParam("test\\template\\level"));
}

// ---- Expansion ----------------------------------------------------------------------------

TEST_F(Templates, IncludesMacrosAndVariablesExpandBeforeTheParts)
{
    // Bracketed names in an included template are filled from the macro line's arguments. The
    // second macro shows that order and spaces around '=' do not matter.
    addTemplate("parts\\knob.txt", "view:probe\nname:knob [which]\nframe:-5,0,[width],20\n"
                                   "imagename:\"[which].png\",tiled=true\n\n");
    addTemplate("parts\\footer.txt", "view:probe\nname:footer\nlabel:STATUS\n\n");
    // The root text's own [which] becomes "pan", the value from the last macro, while the unknown
    // [unset] stays as written.
    build("var:STATUS=Ready / idle\n"
          "macro parts\\knob.txt which=gain,width=30\n"
          "macro parts\\knob.txt width = 40, which = pan\n"
          "addfile:parts\\footer.txt\n"
          "view:probe\nname:[unset] [which]\n");
    std::vector<ProbeView*> const views = built();
    ASSERT_EQ(4u, views.size());
    EXPECT_STREQ("knob gain", views[0]->GetName());
    EXPECT_EQ(XRect(-5, 0, 30, 20), views[0]->description.GetRect("frame")); // the sign kept
    XMessage image;
    ASSERT_EQ(kXNoErr, views[0]->description.FindMessage("imageDesc", image));
    EXPECT_STREQ("gain.png", image.GetString("imagePath"));
    EXPECT_STREQ("knob pan", views[1]->GetName());
    EXPECT_EQ(XRect(-5, 0, 40, 20), views[1]->description.GetRect("frame"));
    EXPECT_STREQ("Ready / idle", views[2]->GetLabel().CStr()); // a global variable is a whole value
    EXPECT_STREQ("[unset] pan", views[3]->GetName());
}

TEST_F(Templates, SelfReferringTemplatesStopInsteadOfRecursingForever)
{
    // loop.txt includes itself, and nest.txt builds itself into its own probe. Each build must
    // end, and each still builds views.
    addTemplate("loop.txt", "addfile:loop.txt\nview:probe\nname:looped\n\n");
    addTemplate("nest.txt", "view:basic\n\nview:probe\nname:nested\naddtoview:nest.txt\n\n");
    build("addfile:loop.txt\n");
    EXPECT_FALSE(built().empty());
    deleteChildren(m_Root);

    TemplateParser parser("nest.txt");
    parser.BuildIntoView(&m_Root);
    int depth = 0;
    // Follows the first probe down, level by level. The count includes m_Root, so a depth of 3
    // means at least two nested probes.
    for (XQView* view = &m_Root; view != nullptr; ++depth) {
        std::vector<ProbeView*> const inner = probes(*view);
        view = inner.empty() ? nullptr : inner[0];
    }
    EXPECT_GT(depth, 2);
    EXPECT_LT(depth, 20);
}

TEST_F(Templates, ViewsLeftOutOfEveryTreeAreNotKept)
{
    auto const before = XQView::AllViews().GetCount();
    // popparent with no pushed parent leaves the following views without a tree. The view count
    // coming back to where it was shows they were deleted, not left registered.
    build("popparent:\n\nview:probe\nname:stray\n\npushparent:\n\nview:probe\nname:stray child\n");
    EXPECT_TRUE(built().empty());
    EXPECT_EQ(before, XQView::AllViews().GetCount());
}

TEST_F(Templates, BuildIntoViewAddsTheViewToItsParentFirst)
{
    addTemplate("panel.txt", "view:basic\nname:panel\n\nview:probe\nname:inside\n");
    XQView* panel = new XQView;
    // The panel is added to m_Root before its template is built, and it takes its name from the
    // template's first part.
    TemplateParser("panel.txt").BuildIntoView(panel, &m_Root);
    ASSERT_EQ(&m_Root, panel->GetParent());
    EXPECT_STREQ("panel", panel->GetName());
    ASSERT_EQ(1u, probes(*panel).size());

    // An unknown template builds nothing, so m_Root keeps only the panel.
    TemplateParser("no such template").BuildIntoView(&m_Root, &m_Root); // nothing at all
    EXPECT_EQ(1, m_Root.getNumChildComponents());
}

// ---- What one build may cost ----------------------------------------------------------------

namespace {

// Counts every XQView below the given view, at any depth, but not the view itself.
int countViews(XQView& view)
{
    int count = 0;
    for (juce::Component* child : view.getChildren())
        if (auto* childView = dynamic_cast<XQView*>(child))
            count += 1 + countViews(*childView);
    return count;
}

// Death tests re-run the program for the child, which stays safe beside the toolkit's
// threads; the style is put back for the cases after this one.
class ThreadsafeDeathTests
{
public:
    // Saves the current style and switches to "threadsafe"; the destructor restores the saved
    // style.
    ThreadsafeDeathTests() : m_Style(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, m_Style); }

private:
    std::string m_Style;
};

} // namespace

TEST_F(Templates, IncludesAndBuildsThatMultiplyStopAtTheBuildsBudget)
{
    // A template that includes itself five times, and one that builds itself into five of
    // its own views: 5^8 copies each within the nesting limit.
    std::string includes = "view:probe\n\n";
    std::string builds = "view:basic\n\n";
    // Five copies of the include or build line per level make the number of views grow fivefold at
    // each nesting level.
    for (int i = 0; i < 5; ++i) {
        includes += "addfile:includes five.txt\n";
        builds += "view:probe\naddtoview:builds five.txt\n\n";
    }
    addTemplate("includes five.txt", includes);
    addTemplate("builds five.txt", builds);

    // Lives across both ASSERT_EXIT runs, so each child is run in the threadsafe style.
    ThreadsafeDeathTests const style;
    for (char const* name : {"includes five.txt", "builds five.txt"}) {
        SCOPED_TRACE(name);
        // In a child that an alarm ends, so that a build without end fails the case instead
        // of hanging the program; what went wrong is the child's last line.
        ASSERT_EXIT(
            {
                alarm(60);
                CapturedLog log;
                TemplateParser(name).BuildIntoView(&m_Root);
                int const views = countViews(m_Root);
                bool const logged = log.Text().find("template \"" + std::string(name) + "\"") != std::string::npos;
                // The next build has the whole budget again.
                XQView after;
                TemplateParser("after").BuildTextIntoView("view:basic\n\nview:probe\n", &after, &after);
                int const afterViews = countViews(after);
                std::fprintf(stderr, "views %d, logged %d, views of the next build %d\n", views, logged ? 1 : 0,
                             afterViews);
                std::_Exit(views <= TemplateParser::kMaxBuildViews && logged && afterViews == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// ---- Helpers --------------------------------------------------------------------------------

TEST(TemplateText, ArgumentListsBecomeTypedFields)
{
    XMessage message;
    // Values are read as decimal, 0x hexadecimal, bare hexadecimal letters, or TRUE as a bool; any
    // other text stays a string. The empty item between the commas ends parsing. Passing no
    // message must just return.
    TemplateParser::ParseArgs("count=12,mask=0x1F,face=bad,on=TRUE,name=Left,,after=1", &message);
    EXPECT_EQ(12, message.GetInt32("count"));
    EXPECT_EQ(0x1F, message.GetInt32("mask"));
    EXPECT_EQ(0xBAD, message.GetInt32("face")); // hexadecimal letters alone count
    EXPECT_TRUE(message.GetBool("on"));
    EXPECT_STREQ("Left", message.GetString("name"));
    EXPECT_EQ(kXErrFailed, message.FindInt32("after", nullptr)); // the empty name ended it
    TemplateParser::ParseArgs("x=1", nullptr);
}

TEST(TemplateText, RectanglesAndPointsFromText)
{
    // Spaces around numbers are skipped and signs kept; parsing stops at the first item that is
    // not a number, and the fields left over stay 0.
    EXPECT_EQ(XRect(1, -2, 30, 4), StringToRect(" 1, -2 ,30,4"));
    EXPECT_EQ(XRect(5, 0, 0, 0), StringToRect("5,x"));
    EXPECT_EQ(XRect(30, 20, 10, 0), StringToRect("30,20,10")); // as written, not sorted
    EXPECT_EQ(XPoint(7, -8), StringToPoint("7 , -8"));
    EXPECT_EQ(XPoint(0, 0), StringToPoint(""));
}

TEST(TemplateText, MessageCodeNamesKeepTheirFirstCode)
{
    // The lexicon lives for the process and names stay in it: each run takes a new name.
    static int runs = 0;
    // A static counter gives each repeated run its own name, because a name registered once cannot
    // be registered again.
    std::string const name = "X_TEST_FIRST_" + std::to_string(++runs);
    EXPECT_EQ(kXNoErr, RegisterMsgCode(name.c_str(), 11));
    // The second code is refused, and the name keeps 11.
    EXPECT_EQ(kXErrFailed, RegisterMsgCode(name.c_str(), 12));
    EXPECT_EQ(11, TemplateParser::GetAnswerLexValue(name.c_str()));
    // Number text gives its own value, and an unknown name gives 0.
    EXPECT_EQ(-4, TemplateParser::GetAnswerLexValue("-4"));
    EXPECT_EQ(0, TemplateParser::GetAnswerLexValue("unknown"));
    EXPECT_EQ(25, GetTemplateCommandId("view"));
    EXPECT_EQ(32, GetTemplateCommandId("arrayBaseIndex"));
    // Command names match in their own case only, so "View" is not a command.
    EXPECT_EQ(0, GetTemplateCommandId("View"));
}
