// Views made by type name, the GUI module's start-up order, and centring one rectangle
// over another.

#include "gui/views/XQViewFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestEnvironment.h"
#include "ResourceFolder.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XQView.h"

namespace {

// Stand-ins for view classes of the layers above, told apart by their type.
struct SliderView : XQView {};
// Each empty subclass differs only by its dynamic type, which the factory tests check with
// dynamic_cast and typeid.
struct ButtonView : XQView {};
struct OtherButtonView : XQView {};
struct PanelContainerView : XQView {};
struct ToggleSwitchView : XQView {};

// A creator function of the shape the factory accepts. It returns a new view that the caller owns,
// which the tests take over with unique_ptr or delete.
template <class View>
XQView* make()
{
    return new View;
}

// Records the order in which the hook functions run during module start-up.
std::vector<std::string> gSteps;

class ViewFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Hooks and registrations are reset before and after each test so that one test's
        // registrations do not reach the next.
        ResetGuiHooks();
        gSteps.clear();
    }
    void TearDown() override { ResetGuiHooks(); }
};

} // namespace

TEST_F(ViewFactory, TypeNamesMatchInAnyLetterCase)
{
    // The names are registered in mixed case and then looked up below in other cases.
    XQViewFactory::RegisterView("slider", make<SliderView>);
    XQViewFactory::RegisterView("PanelContainer", make<PanelContainerView>);
    XQViewFactory::RegisterView("toggleSwitch", make<ToggleSwitchView>);
    for (char const* name : {"slider", "SLIDER", "sLiDeR"}) {
        std::unique_ptr<XQView> view(XQViewFactory::CreateView(name));
        EXPECT_NE(nullptr, dynamic_cast<SliderView*>(view.get())) << name;
    }
    std::unique_ptr<XQView> container(XQViewFactory::CreateView("panelcontainer"));
    EXPECT_NE(nullptr, dynamic_cast<PanelContainerView*>(container.get()));
    std::unique_ptr<XQView> toggle(XQViewFactory::CreateView("toggleswitch"));
    EXPECT_NE(nullptr, dynamic_cast<ToggleSwitchView*>(toggle.get()));
}

TEST_F(ViewFactory, UnknownOrEmptyNamesMakePlainViews)
{
    // An unknown name, an empty name and a null pointer all give a plain XQView rather than null.
    for (char const* name : {"no such view", "", static_cast<char const*>(nullptr)}) {
        std::unique_ptr<XQView> view(XQViewFactory::CreateView(name));
        ASSERT_NE(nullptr, view);
        XQView& made = *view;
        EXPECT_EQ(typeid(XQView), typeid(made));
    }
}

TEST_F(ViewFactory, EachUnregisteredTypeADescriptionAsksForIsLoggedOnce)
{
    XQViewFactory::RegisterView("FactoryKnownKind", make<SliderView>);
    // A type is logged once for the process: each run asks for types of names of its own.
    static int runs = 0;
    std::string const run = std::to_string(++runs);
    std::string const missing = "FactoryMissingKind" + run;
    std::string const lower = "factorymissingkind" + run;
    std::string const upper = "FACTORYMISSINGKIND" + run;
    std::string const other = "FactoryOtherKind" + run;
    CapturedLog log;
    for (char const* name : {"FactoryKnownKind", missing.c_str(), lower.c_str(), upper.c_str(), other.c_str(), "",
                             static_cast<char const*>(nullptr)})
        delete XQViewFactory::CreateView(name);
    std::string const text = log.Text();
    size_t lines = 0;
    // Counts every "no view type " message in the captured log.
    for (size_t at = text.find("no view type "); at != std::string::npos; at = text.find("no view type ", at + 1))
        ++lines;
    // Exactly two messages are expected: the three case variants of the missing name are logged
    // once together, and the other name once. The known name, the empty name and null log nothing.
    EXPECT_EQ(2u, lines) << text;
    EXPECT_NE(std::string::npos, text.find("no view type \"" + missing + "\" is registered")) << text;
    EXPECT_NE(std::string::npos, text.find("no view type \"" + other + "\" is registered")) << text;
}

TEST_F(ViewFactory, RegisteringANameAgainReplacesOnlyThatName)
{
    XQViewFactory::RegisterView("button", make<ButtonView>);
    XQViewFactory::RegisterView("switch", make<ButtonView>);
    // The second registration of "button" replaces the first, while "switch" keeps ButtonView.
    XQViewFactory::RegisterView("button", make<OtherButtonView>);
    std::unique_ptr<XQView> button(XQViewFactory::CreateView("BUTTON"));
    std::unique_ptr<XQView> toggle(XQViewFactory::CreateView("switch"));
    EXPECT_NE(nullptr, dynamic_cast<OtherButtonView*>(button.get()));
    EXPECT_NE(nullptr, dynamic_cast<ButtonView*>(toggle.get()));
}

TEST_F(ViewFactory, ModuleStartRegistersFilledRowsThenRunsTheUpperLayersStepsInOrder)
{
    XGuiHooks& hooks = GetGuiHooks();
    hooks.registerPanelViews = [] { gSteps.push_back("panels"); };
    hooks.registerXYPanner = [] { gSteps.push_back("panners"); };
    hooks.textEntryDialogInit = [] {
        gSteps.push_back("text entry");
        return false;
    };
    // Only rows already in the table can be filled, so an unknown row name is refused.
    EXPECT_FALSE(SetViewRow("no such row", make<SliderView>));
    ASSERT_TRUE(SetViewRow("meterstick", make<SliderView>));

    EXPECT_FALSE(VelGui_Init()); // the text entry's answer
    // The three hooks must run in this order during VelGui_Init.
    EXPECT_EQ((std::vector<std::string>{"panels", "panners", "text entry"}), gSteps);
    int32_t value = 0;
    EXPECT_TRUE(FindAnswerLexValue("THREAD_CTSW", value)); // the template lexicon's names
    EXPECT_EQ(5, value);
    std::unique_ptr<XQView> meter(XQViewFactory::CreateView("MeterStick"));
    EXPECT_NE(nullptr, dynamic_cast<SliderView*>(meter.get()));
    std::unique_ptr<XQView> basic(XQViewFactory::CreateView("basic"));
    XQView& plain = *basic;
    EXPECT_EQ(typeid(XQView), typeid(plain));
    // Clears the filled row again once the test is done.
    SetViewRow("meterstick", nullptr);
}

TEST_F(ViewFactory, RowsKeepTheirRegistrationOrder)
{
    XViewRow const* rows = GetViewRows();
    // The row table has a fixed count and order, checked at its first entry, its last entry and
    // two entries in between.
    ASSERT_EQ(33u, CountViewRows());
    EXPECT_STREQ("checkbox", rows[0].name);
    EXPECT_STREQ("basic", rows[21].name);
    EXPECT_STREQ("toggleSwitch", rows[31].name);
    EXPECT_STREQ("filemanager", rows[32].name);
}

TEST(CenterRectOverRect, KeepsTheSizeAndNeverGoesBelowZero)
{
    struct Case
    {
        XRect r;
        XRect over;
        XRect expected;
    } const cases[] = {
        {XRect{0, 0, 100, 50}, XRect{0, 0, 300, 200}, XRect{100, 75, 200, 125}},
        {XRect{0, 0, 100, 50}, XRect{0, 0, 51, 51}, XRect{0, 0, 100, 50}},
        {XRect{0, 0, 5, 5}, XRect{10, 10, 20, 20}, XRect{13, 13, 18, 18}},
        {XRect{50, 50, 0, 0}, XRect{0, 0, 300, 200}, XRect{125, 75, 175, 125}}, // inverted input
    };
    for (Case const& c : cases) {
        XRect r = c.r;
        CenterRectOverRect(r, c.over);
        EXPECT_EQ(c.expected, r);
    }
}
