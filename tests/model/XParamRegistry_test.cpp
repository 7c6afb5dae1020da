/*
 * Tests the path registry and the parameter functions built on it. XRegistry keeps a tree of
 * backslash-separated segments that are matched regardless of letter case. Leaves hold items and
 * inner nodes hold none. CreateParam, CreateParamList and Register enter parameters into the
 * process-wide parameter registry, which FindParam reads. Parameters are held in unique_ptr so
 * each is destroyed, freeing its path, before later tests reuse the same names.
 */
#include "model/XParamRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/FloatParam.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "tests/model/ParamRecord.h"

namespace {

// The registry stores only the address of an Item.
struct Item
{
    int id;
};

XParamInfo Record(int32_t pid, char const* name, int32_t units = kUnitsPlain)
{
    // Every row here has a 0..1 range and one step.
    return ParamRecord(pid, name, units, 0.0, 1.0, 1);
}

} // namespace

TEST(XRegistry, FindWalksSegmentsIgnoringCase)
{
    XRegistry<Item> registry;
    // Lookups that continue below a leaf end at that leaf. An inner node, an empty path or a null
    // path gives nullptr.
    Item sync{1};
    ASSERT_EQ(registry.Register(&sync, "global\\SyncMode"), kXNoErr);

    struct Case
    {
        char const* path;
        Item* expected;
    } const cases[] = {
        {"global\\SyncMode", &sync},
        {"GLOBAL\\syncmode", &sync},
        {"global\\SyncMode\\x", &sync}, // a leaf ends the walk
        {"global", nullptr},            // an inner node holds no item
        {"global\\Other", nullptr},
        {"SyncMode", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (auto const& c : cases)
        EXPECT_EQ(registry.Find(c.path), c.expected) << (c.path ? c.path : "(null)");
}

TEST(XRegistry, FormattedLookupFormatsBeforeWalking)
{
    XRegistry<Item> registry;
    Item gain{3};
    // With extra arguments, the path is a format that is expanded before the walk, for Register
    // and Find alike.
    ASSERT_EQ(registry.Register(&gain, "ch%d\\%s", 3, "Gain"), kXNoErr);
    EXPECT_EQ(registry.Find("ch3\\gain"), &gain);
    EXPECT_EQ(registry.Find("%s\\GAIN", "CH3"), &gain);
}

TEST(XRegistry, RegisterRefusesTakenPaths)
{
    XRegistry<Item> registry;
    Item first{1}, second{2};
    ASSERT_EQ(registry.Register(&first, "a\\b"), kXNoErr);

    // A path is refused if it is taken in any case, lies below a leaf, or names an inner node. A
    // null item or an empty path is refused too.
    EXPECT_EQ(registry.Register(&second, "A\\B"), kXErrFailed);   // same path, other case
    EXPECT_EQ(registry.Register(&second, "a\\b\\c"), kXErrFailed); // below a leaf
    EXPECT_EQ(registry.Register(&second, "a"), kXErrFailed);       // an inner node
    EXPECT_EQ(registry.Register(nullptr, "free"), kXErrFailed);
    EXPECT_EQ(registry.Register(&second, ""), kXErrFailed);         // no path at all
    // A leading backslash makes an empty first segment, which matches nothing.
    EXPECT_EQ(registry.Find("\\x"), nullptr);
    EXPECT_EQ(registry.Find("a\\b"), &first);
}

TEST(XRegistry, RemovedPathKeepsItsInnerNodesAndCanBeTakenAgain)
{
    XRegistry<Item> registry;
    Item first{1}, second{2};
    ASSERT_EQ(registry.Register(&first, "gui\\meters\\Peak"), kXNoErr);

    // Remove matches in any case and returns the removed item. A second remove finds nothing.
    EXPECT_EQ(registry.Remove("GUI\\Meters\\peak"), &first);
    EXPECT_EQ(registry.Find("gui\\meters\\peak"), nullptr);
    EXPECT_EQ(registry.Remove("gui\\meters\\peak"), nullptr);
    // Inner nodes survive the removal, so the top level still has its one child, gui.
    EXPECT_NE(registry.FindNode("gui\\meters"), nullptr);
    EXPECT_EQ(registry.CountChildren(), 1u);

    EXPECT_EQ(registry.Register(&second, "gui\\meters\\peak"), kXNoErr);
    EXPECT_EQ(registry.Find("gui\\meters\\peak"), &second);
}

TEST(XRegistry, PathsLongerThanTheLimitAreRefusedAndNotFound)
{
    XRegistry<Item> registry;
    Item item{1};
    // The limit is inclusive: kXMaxParamPathLength characters are accepted, one more is refused. A
    // too-long formatted result is refused as well.
    const std::string longest(kXMaxParamPathLength, 'p');
    const std::string tooLong(kXMaxParamPathLength + 1, 'p');

    EXPECT_EQ(registry.Register(&item, tooLong.c_str()), kXErrFailed);
    EXPECT_EQ(registry.Register(&item, "%s", tooLong.c_str()), kXErrFailed);
    EXPECT_EQ(registry.Find(tooLong.c_str()), nullptr);
    EXPECT_EQ(registry.Register(&item, longest.c_str()), kXNoErr);
    EXPECT_EQ(registry.Find(longest.c_str()), &item);
}

TEST(XRegistry, PathAloneIsTakenLiterallyEvenWithPercent)
{
    XRegistry<Item> registry;
    Item item{1};
    // A path given with no arguments is taken literally, so %s, %n and %d stay as text. Formatting
    // the same text in through %s reaches it too.
    ASSERT_EQ(registry.Register(&item, "mix\\100%s%n%d"), kXNoErr);
    EXPECT_EQ(registry.Find("MIX\\100%S%N%D"), &item);
    EXPECT_EQ(registry.Find("mix\\%s", "100%s%n%d"), &item);
}

TEST(FormatParamPrefix, FormatsOnlyOneWholeNumberConversion)
{
    struct Case
    {
        char const* prefix;
        short index;
        char const* expected;
    } const cases[] = {
        {"ch%d", 3, "ch3"},
        {"global", 3, "global"},
        {"ch%02d", 7, "ch07"},
        {"bus%ld", 5, "bus5"},
        {"a%%b%d", 1, "a%b1"},
        {"%d-%d", 4, "4-%d"}, // no second argument to read
        {"x%s", 3, "x%s"},    // not a number: kept as text
        {"x%n", 3, "x%n"},
        {"x%", 3, "x%"},
        {"", 3, ""},
        {nullptr, 3, ""},
    };
    for (auto const& c : cases)
        EXPECT_STREQ(FormatParamPrefix(c.prefix, c.index).CStr(), c.expected) << (c.prefix ? c.prefix : "(null)");
}

TEST(FindParam, FindsListParamsByPathInAnyCaseOrFormat)
{
    XParamInfo table[] = {Record(1, "SyncMode", kUnitsOnOff), Record(0, "")};
    // The table ends with an id-0 row. The created parameter is taken into a unique_ptr so it is
    // destroyed at the end of the test.
    CreateParamList(table, "global", 0);
    std::unique_ptr<XParam> sync(FindParam("global\\SyncMode"));
    ASSERT_NE(sync, nullptr);

    EXPECT_EQ(FindParam("GLOBAL\\syncmode"), sync.get());
    EXPECT_EQ(FindParam("%s\\SyncMode", "global"), sync.get());
    EXPECT_EQ(FindParam("global\\SyncMode\\x"), sync.get());
    EXPECT_EQ(FindParam("global"), nullptr);
    EXPECT_EQ(FindParam(""), nullptr);
    EXPECT_EQ(FindParam(static_cast<char const*>(nullptr)), nullptr);
    EXPECT_STREQ(sync->GetFullPath().CStr(), "global\\SyncMode");
}

TEST(FindParam, PathWithPercentIsNotAFormat)
{
    XParamInfo level = Record(-1, "Level 100%s");
    // A % in the record's name stays part of the path. Lookup is literal, so %n does not match %s.
    std::unique_ptr<XParam> param(CreateParam(&level, "mix", 0, true));
    ASSERT_NE(param, nullptr);

    EXPECT_STREQ(param->GetFullPath().CStr(), "mix\\Level 100%s");
    EXPECT_EQ(FindParam("mix\\level 100%s"), param.get());
    EXPECT_EQ(FindParam("mix\\Level 100%n"), nullptr);
}

TEST(CreateParam, MakesTheKindTheUnitsCodeNames)
{
    struct Case
    {
        int32_t units;
        int32_t paramClass;
    } const cases[] = {
        {kUnitsPlain, kParamClassFloat},
        {kUnitsOnOff, kParamClassFloat},
        {kUnitsString, kParamClassString},
        {kUnitsProxy, kParamClassProxy},
        {kUnitsTime, kParamClassTime},
        {4711, kParamClassFloat},
    };
    for (auto const& c : cases)
    {
        XParamInfo info = Record(-1, "Kind", c.units);
        std::unique_ptr<XParam> param(CreateParam(&info, nullptr, 0, false));
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetParamClass(), c.paramClass) << c.units;
        // Created with registration off, the parameter has no path.
        EXPECT_EQ(param->GetFullPath().Length(), 0) << c.units;
    }
    EXPECT_EQ(CreateParam(nullptr, "x", 0, true), nullptr);
}

TEST(CreateParam, RegistersUnderTheFormattedPrefix)
{
    XParamInfo gain = Record(2, "Gain");
    std::unique_ptr<XParam> param(CreateParam(&gain, "ch%d", 3, true));
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->GetFullPath().CStr(), "ch3\\Gain");
    EXPECT_EQ(FindParam("ch3\\gain"), param.get());

    // An empty prefix registers the bare name.
    std::unique_ptr<XParam> bare(CreateParam(&gain, "", 0, true));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(FindParam("Gain"), bare.get());
}

TEST(CreateParam, TakenPathGivesNullAndKeepsTheFirstOwner)
{
    XParamInfo gain = Record(2, "Gain");
    std::unique_ptr<XParam> first(CreateParam(&gain, "taken", 0, true));
    ASSERT_NE(first, nullptr);

    // A taken path, in any case, makes CreateParam return nullptr and leaves the first owner
    // registered.
    EXPECT_EQ(CreateParam(&gain, "TAKEN", 0, true), nullptr);
    EXPECT_EQ(FindParam("taken\\gain"), first.get());
}

TEST(CreateParam, DestroyedParamLeavesItsPathFree)
{
    XParamInfo gain = Record(2, "Gain");
    std::unique_ptr<XParam> first(CreateParam(&gain, "gone", 0, true));
    ASSERT_NE(first, nullptr);
    first.reset();

    EXPECT_EQ(FindParam("gone\\Gain"), nullptr);
    std::unique_ptr<XParam> second(CreateParam(&gain, "gone", 0, true));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(FindParam("gone\\Gain"), second.get());
}

TEST(XParamPath, NameParentAndIndexComeFromTheRegisteredPath)
{
    XParamInfo info = Record(-1, "Level");
    FloatParam param(&info);
    // Before it is registered, the name comes from the record.
    EXPECT_STREQ(param.GetName(), "Level"); // unregistered: the record's name

    struct Case
    {
        char const* path;
        char const* name;
        char const* parent;
        int32_t index;
    } const cases[] = {
        {"gui\\meters\\Peak Hold", "Peak Hold", "gui/meters", 0},
        {"3\\Gain", "Gain", "3", 3},
        {"global\\SyncMode", "SyncMode", "global", 0},
    };
    for (auto const& c : cases)
    {
        ASSERT_TRUE(param.Register("%s", c.path)) << c.path;
        EXPECT_STREQ(param.GetName(), c.name) << c.path;
        EXPECT_STREQ(param.GetPath(), c.parent) << c.path;
        EXPECT_EQ(param.GetPathIndex(), c.index) << c.path;
        EXPECT_STREQ(param.GetFullPath().CStr(), c.path) << c.path;
    }
    // One parameter has one path: the earlier ones were left.
    EXPECT_EQ(FindParam("gui\\meters\\Peak Hold"), nullptr);
    EXPECT_EQ(FindParam("global\\syncmode"), &param);
}
