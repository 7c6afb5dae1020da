// Menus made from a parameter: one item per value, a toggling item for an on/off
// parameter, dynamic menus that follow the parameter's range at every opening, and value
// trees grouped into submenus by "group:item" texts.

#include "gui/lists/XQMenu.h"

#include "MenuTestSupport.h"

#include "model/XParamRegistry.h"

#include <map>

namespace {

// Value texts of a value-tree parameter, by value.
char const* treeText(XParam*, double value, XParamUserWord data)
{
    // The user word carries the address of a string vector. The value is truncated to an index,
    // and an index past the end gives an empty text.
    auto const* texts = reinterpret_cast<std::vector<std::string> const*>(data);
    size_t const i = static_cast<size_t>(value);
    return i < texts->size() ? (*texts)[i].c_str() : "";
}

// The infos live in the fixture because each parameter is built from the address of its info.
class ParamMenus : public MenusTest
{
protected:
    // A numeric parameter over min..max with the value, one step per whole number.
    std::unique_ptr<FloatParam> Numeric(double min, double max, double value = 0.0)
    {
        // One step per whole number; the default value is the minimum.
        m_Infos.push_back(std::make_unique<XParamInfo>(ParamRecord(1, "numeric", kUnitsWhole, min, max, 0, 0, min)));
        auto param = std::make_unique<FloatParam>(m_Infos.back().get());
        param->SetValue(value, false);
        return param;
    }
    // A parameter 0..n-1 whose value texts are the given ones.
    std::unique_ptr<FloatParam> WithTexts(std::vector<std::string> const& texts)
    {
        // The texts are copied into the fixture so the pointer given to SetStrProc stays valid. A
        // second call replaces the texts of the first.
        m_Texts = texts;
        auto param = Numeric(0.0, static_cast<double>(texts.size() - 1));
        param->SetStrProc(treeText, reinterpret_cast<XParamUserWord>(&m_Texts));
        return param;
    }
    std::vector<std::string> Shown(XQMenu& menu)
    {
        // With no picks queued, the scripted user records the menu and dismisses it.
        menu.Open(XPoint(0, 0), nullptr, nullptr);
        return LastShown();
    }

    std::vector<std::unique_ptr<XParamInfo>> m_Infos;
    std::vector<std::string> m_Texts;
};

// The expected entries from..to, with " *" marking the ticked value, e.g. numbers(0, 2, 1) is
// {"0", "1 *", "2"}.
std::vector<std::string> numbers(int from, int to, int ticked)
{
    std::vector<std::string> texts;
    for (int i = from; i <= to; ++i)
        texts.push_back(std::to_string(i) + (i == ticked ? " *" : ""));
    return texts;
}

} // namespace

TEST_F(ParamMenus, ANumericParameterGivesOneItemPerValue)
{
    auto param = Numeric(0.0, 9.0, 4.0);
    XQMenu menu("menu", false);
    // The last argument's text does not show up among the value entries.
    menu.AddParamItem(param.get(), false, false, "not shown");
    EXPECT_EQ(numbers(0, 9, 4), Shown(menu));

    User().Pick({"7"});
    // Picking the entry "7" sets the parameter to 7.
    menu.Open(XPoint(0, 0), nullptr, nullptr);
    EXPECT_EQ(7.0, param->GetValue());
}

TEST_F(ParamMenus, ValueCountAndLimit)
{
    struct Case
    {
        double min, max;
        std::vector<float> values; // empty: only the count is checked
        size_t count;
    } const cases[] = {
        {0.0, 1024.0, {}, 1025},
        {0.0, 1025.0, {}, 0},
        {0.5, 3.2, {0.5f, 1.5f, 2.5f}, 3},
        {3.0, 2.0, {}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        auto param = Numeric(c.min, c.max, c.min);
        XQMenu menu("menu", false);
        menu.AddParamItem(param.get(), false, false, "");
        ASSERT_EQ(c.count, menu.GetItems().size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(c.values[i], static_cast<XParamItem*>(menu.GetItems()[i])->GetMatchValue());
    }
}

TEST_F(ParamMenus, AnOnOffParameterGivesOneTogglingItem)
{
    XParamInfo const info = ParamRecord(2, "Mute", kUnitsOnOff, 0.0, 1.0, 2);
    FloatParam param(&info);
    XQMenu menu("menu", false);
    menu.AddParamItem(&param, false, false, "");
    ASSERT_EQ(1u, menu.GetItems().size());
    // The single item matches the value 1.0.
    EXPECT_EQ(1.0f, static_cast<XParamItem*>(menu.GetItems()[0])->GetMatchValue());

    // Its text is the parameter's text for the current value; chosen, it toggles.
    for (double const expected : {1.0, 0.0}) {
        // Each round picks the entry by its current text. Choosing it takes the value from 0 to 1,
        // then back to 0.
        std::string const text = param.GetDisplayStr(param.GetValue());
        User().Pick({text});
        menu.Open(XPoint(0, 0), nullptr, nullptr);
        EXPECT_EQ(expected, param.GetValue()) << "chosen while showing " << text;
    }
}

TEST_F(ParamMenus, PathsThatNameNoParameterGiveADisabledItem)
{
    struct Case
    {
        char const* what;
        bool dynamic;
    } const cases[] = {{"plain", false}, {"dynamic: the template item shows", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XQMenu menu("menu", false);
        menu.AddParamItem("no\\such\\param", c.dynamic, false, "");
        // A path that names no parameter and a null path together still show just one disabled
        // entry.
        menu.AddParamItem(static_cast<char const*>(nullptr), c.dynamic, false, "");
        EXPECT_EQ((std::vector<std::string>{"param not found (off)"}), Shown(menu));
    }
}

TEST_F(ParamMenus, DynamicMenusFollowTheRangeAtEachOpening)
{
    auto param = Numeric(0.0, 4.0, 1.0);
    XQMenu menu("menu", false);
    menu.AddParamItem(param.get(), true, false, "");
    EXPECT_TRUE(menu.IsDynamic());
    EXPECT_EQ(numbers(0, 4, 1), Shown(menu));
    // Raising the maximum and the value shows the new range, with 6 ticked, at the next opening.
    param->SetMax(6.0);
    param->SetValue(6.0, false);
    EXPECT_EQ(numbers(0, 6, 6), Shown(menu));

    // A plain menu made its items once.
    XQMenu fixed("fixed", false);
    param->SetMax(2.0);
    param->SetValue(0.0, false);
    fixed.AddParamItem(param.get(), false, false, "");
    // The plain menu keeps the three items it was built with while the maximum was 2.
    param->SetMax(5.0);
    EXPECT_EQ(numbers(0, 2, 0), Shown(fixed));
}

TEST_F(ParamMenus, DynamicMenuOnASmallRangeShowsItsTemplateItem)
{
    auto param = Numeric(0.0, 1.0, 1.0);
    XQMenu menu("menu", false);
    menu.AddParamItem(param.get(), true, false, "");
    // Not regenerated: the one template item, for the value 1.0.
    EXPECT_EQ((std::vector<std::string>{"1 *"}), Shown(menu));
}

TEST_F(ParamMenus, NoCheckOfTheTemplatePassesToTheValueItems)
{
    auto param = Numeric(0.0, 3.0, 2.0);
    XQMenu menu("menu", false);
    // The third argument set to true leaves every generated value item unticked.
    menu.AddParamItem(param.get(), true, true, "");
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3"}), Shown(menu));
}

TEST_F(ParamMenus, ValueTreesGroupValuesIntoSubmenus)
{
    auto param = WithTexts({"Left:1", "Left:2", "Right:1", "Center", "Left:3", "A:B:C"});
    XQMenu menu("menu", false);
    XMessage desc;
    desc.AddBool("valuetree", true);
    desc.AddInt32("maxItemsPerColumn", 8);
    menu.ParseDesc(desc);
    menu.AddParamItem(param.get(), true, false, "");
    // The text before a colon names a submenu, in order of first appearance; "Center" has no colon
    // and stays at the top level. "A:B:C" shows under A as "C".
    std::vector<std::string> const expected = {"Left >", "  1 *", "  2", "  3", "Right >", "  1", "Center", "A >", "  C"};
    EXPECT_EQ(expected, Shown(menu));
    // Again: the tree of the last opening is replaced, not added to.
    EXPECT_EQ(expected, Shown(menu));

    XQMenu* left = menu.GetShownItems()[0]->GetMenu();
    ASSERT_NE(nullptr, left);
    // The column limit given to the menu is passed on to its submenus.
    EXPECT_EQ(8, left->GetMaxItemsPerColumn());

    // The search is depth first, so the first enabled "3" is the one under Left, whose text is at
    // index 4.
    User().Pick({"3"});
    menu.Open(XPoint(0, 0), nullptr, nullptr);
    EXPECT_EQ(4.0, param->GetValue()) << "Left:3 is the value 4";
}
