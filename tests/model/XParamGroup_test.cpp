/*
 * Tests XParamGroup, which builds parameters from info tables or takes single parameters, finds
 * them by id, index and path, and forwards values and watchers. It also moves parameter values
 * through a binary "serialMem" message field, per-parameter submessages, XML elements and
 * application preferences. Record and End build table rows, and every table is closed by the id-0
 * row that End gives. RawData copies a raw message field out so tests can compare its exact bytes.
 * A group given a non-empty prefix registers its parameters in the process-wide registry, so a
 * test that reuses a path needs the earlier holder gone or unregistered first.
 */
#include "model/XParamGroup.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IDataIO.h"
#include "foundation/XClock.h"
#include "foundation/XMemory.h"
#include "foundation/XThreadLock.h"
#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "tests/model/ParamRecorder.h"
#include "tests/model/ParamRecord.h"
#include "tests/runtime/ChildRun.h"

namespace {

// Fixes the step count passed to ParamRecord at 2, so each row only names its id, name, units,
// range and optional flags.
XParamInfo Record(int32_t pid, char const* name, int32_t units, double min, double max, uint32_t flags = 0)
{
    return ParamRecord(pid, name, units, min, max, 2, flags);
}

XParamInfo End()
{
    // The table terminator: id 0, an empty name and a 0..1 range.
    return Record(0, "", 0, 0.0, 1.0);
}

// Returns an empty vector when FindRawData reports anything but kXNoErr. A missing field therefore
// never equals a non-empty expected layout.
std::vector<unsigned char> RawData(XMessage const& message, char const* name)
{
    void const* data = nullptr;
    unsigned int size = 0;
    if (message.FindRawData(name, kXRawType, &data, &size) != kXNoErr)
        return {};
    auto const* bytes = static_cast<unsigned char const*>(data);
    // Copies the bytes into the vector, so the result stays valid independently of the message's
    // buffer.
    return std::vector<unsigned char>(bytes, bytes + size);
}

// The group of the byte-layout example: a number with id 5 and a text at g\Label.
class MixedGroup : public ::testing::Test
{
protected:
    // The number is reachable by id 5. The text has id -1 and is added under an explicit path, so
    // the byte layouts address it by that path.
    void SetUp() override
    {
        number = new FloatParam(&numberInfo);
        label = new StringParam(&labelInfo);
        group.AddParam(number, 5, true);
        group.AddParam(label, "g\\Label", -1, true, true);
    }

    XParamInfo numberInfo = Record(5, "Amount", kUnitsPlain, 0.0, 1.0);
    XParamInfo labelInfo = Record(-1, "Label", kUnitsString, 0.0, 1.0);
    // Declared after the two records, so the group and the parameters built from them are
    // destroyed before the records go.
    XParamGroup group{"mixed"};
    FloatParam* number = nullptr;
    StringParam* label = nullptr;
};

} // namespace

TEST(XParamGroup, PanelTableGivesOneOwnedRegisteredParam)
{
    XParamInfo table[] = {Record(1, "SyncMode", kUnitsOnOff, 0.0, 1.0), End()};
    XParam* sync = nullptr;
    {
        // The group's own name plays no part in registration: only the prefix given to AddGroup
        // does, here giving global\SyncMode.
        XParamGroup group("");
        group.AddGroup(table, "global");
        ASSERT_EQ(group.CountParams(), 1);
        sync = group.GetParamFromID(1);
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(group.GetParam(0), sync);
        EXPECT_EQ(FindParam("global\\SyncMode"), sync);
        // GetParamFromPath matches either the bare name or the full path, in any letter case.
        EXPECT_EQ(group.GetParamFromPath("syncmode"), sync);
        EXPECT_EQ(group.GetParamFromPath("GLOBAL\\SYNCMODE"), sync);
        EXPECT_EQ(group.GetParamFromPath("nothing"), nullptr);
        int32_t pid = 0;
        // The two-argument GetParam returns the id through pid. Past the last index it gives
        // nullptr and sets pid to -1.
        EXPECT_EQ(group.GetParam(0, pid), sync);
        EXPECT_EQ(pid, 1);
        EXPECT_EQ(group.GetParam(1, pid), nullptr);
        EXPECT_EQ(pid, -1);
    }
    // The group destroyed its parameter, which left the registry.
    EXPECT_EQ(FindParam("global\\SyncMode"), nullptr);
}

TEST(XParamGroup, EmptyPrefixLeavesParamsUnregistered)
{
    XParamInfo table[] = {Record(1, "Loose", kUnitsPlain, 0.0, 1.0), End()};
    // With an empty prefix the parameter is still created and found by id, but it gets no full
    // path and is never entered in the registry.
    XParamGroup group("loose");
    group.AddGroup(table, "");
    ASSERT_NE(group.GetParamFromID(1), nullptr);
    EXPECT_EQ(group.GetParamFromID(1)->GetFullPath().Length(), 0);
    EXPECT_EQ(FindParam("Loose"), nullptr);
}

namespace {

// A string procedure that returns a static buffer, so each call overwrites the previous text. Each
// EXPECT_STREQ below reads the result before the next call.
char const* LevelName(XParam*, double value, XParamUserWord data)
{
    static char text[32];
    std::snprintf(text, sizeof text, "%s %d", value > 0.5 ? "high" : "low", static_cast<int>(data));
    return text;
}

} // namespace

TEST(XParamGroup, ExtendedTableSetsEachParamsStringProc)
{
    // Each extended row pairs a record with its string procedure and user word. The 7 here
    // reappears in the text LevelName formats, e.g. GetStr(1.0) gives "high 7".
    XExtParamInfo table[] = {{Record(1, "Level", kUnitsPlain, 0.0, 1.0), &LevelName, 7},
                             {End(), nullptr, 0}};
    XParamGroup group("ext");
    group.AddGroup(table, nullptr);
    ASSERT_EQ(group.CountParams(), 1);
    EXPECT_STREQ(group.GetParamFromID(1)->GetStr(1.0), "high 7");
    EXPECT_STREQ(group.GetParamFromID(1)->GetStr(0.0), "low 7");
}

TEST(XParamGroup, TakenPathKeepsTableParamButDropsAddedOne)
{
    XParamInfo first = Record(1, "Twice", kUnitsPlain, 0.0, 1.0);
    XParamGroup owner("owner");
    // The prefix "dup" plus the record's name "Twice" makes the owner hold the path dup\Twice.
    ASSERT_NE(owner.AddParam(&first, "dup", true), nullptr);

    XParamGroup group("second");
    // The same record and prefix in a second group finds the path taken. The parameter is still
    // created and kept, but left with no path.
    XParam* fromTable = group.AddParam(&first, "dup", true);
    ASSERT_NE(fromTable, nullptr); // stays in the group, unregistered
    EXPECT_EQ(fromTable->GetFullPath().Length(), 0);
    EXPECT_EQ(group.CountParams(), 1);

    // A ready-made parameter whose explicit path is taken is destroyed instead of listed. The
    // count stays 1 and id 7 is not found.
    group.AddParam(new FloatParam(&first), "dup\\Twice", 7, true, true);
    EXPECT_EQ(group.CountParams(), 1); // destroyed, not added
    EXPECT_EQ(group.GetParamFromID(7), nullptr);
}

TEST(XParamGroup, ParamAddedTwiceAsOwnedIsDestroyedOnce)
{
    XParamInfo info = Record(3, "Shared", kUnitsPlain, 0.0, 1.0);
    auto group = std::make_unique<XParamGroup>("twice");
    auto* param = new FloatParam(&info);
    // The same object is listed twice as owned, which counts as two entries. Destroying the group
    // must delete it a single time and free its path.
    group->AddParam(param, "twice\\Shared", 3, true, true);
    group->AddParam(param, 3, true);
    EXPECT_EQ(group->CountParams(), 2);
    group.reset(); // ASan reports a second delete here
    EXPECT_EQ(FindParam("twice\\Shared"), nullptr);
}

TEST(XParamGroup, GetParamsReportsMissingArrayAndCopiesInOrder)
{
    XParamInfo table[] = {Record(1, "A", kUnitsPlain, 0.0, 1.0), Record(2, "B", kUnitsPlain, 0.0, 1.0), End()};
    XParamGroup group("list");
    group.AddGroup(table, nullptr);

    // A null array is refused with kXErrBadArg before anything is copied.
    EXPECT_EQ(group.GetParams(nullptr), kXErrBadArg);
    ObjectArray<XParam> params;
    // A stale item placed beforehand is gone afterwards: the result holds exactly the group's two
    // parameters, in table order.
    params.AddItem(nullptr);
    ASSERT_EQ(group.GetParams(&params), kXNoErr);
    ASSERT_EQ(params.GetCount(), 2);
    EXPECT_EQ(params.GetItem(0), group.GetParamFromID(1));
    EXPECT_EQ(params.GetItem(1), group.GetParamFromID(2));

    // Once a null parameter is listed, GetParams refuses again with kXErrBadArg.
    group.AddParam(static_cast<XParam*>(nullptr), -1, false);
    EXPECT_EQ(group.GetParams(&params), kXErrBadArg);
}

TEST(XParamGroup, SetParamValueIsUserInputAndSkipsEqualValues)
{
    XParamInfo table[] = {Record(1, "SyncMode", kUnitsOnOff, 0.0, 1.0), End()};
    NoticeRecorder app; // outlives the group, which tells it when its parameter goes
    XParamGroup group("");
    group.AddGroup(table, nullptr);
    // The watcher's user data 9 comes back in each notice, which tells apart notices from
    // different registrations.
    group.GetParamFromID(1)->AddWatcher(&app, 9, false);

    // The second call sets an equal value and sends nothing. Id 42 matches no parameter and is
    // ignored, leaving a single notice.
    group.SetParamValue(1, 1.0f);
    group.SetParamValue(1, 1.0f);
    group.SetParamValue(42, 1.0f);

    ASSERT_EQ(app.Count(), 1u);
    // Values set through the group count as user input, so the notice is kParamInputChanged rather
    // than kParamChanged.
    EXPECT_EQ(app.Notices()[0].code, kParamInputChanged);
    EXPECT_EQ(app.Notices()[0].userData, 9);
    EXPECT_EQ(group.GetParamValue(1), 1.0f);
    // An unknown id reads as 0.
    EXPECT_EQ(group.GetParamValue(42), 0.0f);
}

TEST(XParamGroup, WatcherAddedToGroupHearsEachListedParamAtOnce)
{
    XParamInfo table[] = {Record(1, "A", kUnitsPlain, 0.0, 1.0), Record(2, "B", kUnitsPlain, 0.0, 1.0),
                          Record(-1, "NoId", kUnitsPlain, 0.0, 1.0), End()};
    NoticeRecorder all;
    NoticeRecorder some;
    XParamGroup group("watch");
    group.AddGroup(table, nullptr);

    // A null id list means every parameter that has an id. The row with id -1 is skipped, and each
    // matched parameter notifies the watcher at once.
    group.AddWatcherToGroup(nullptr, &all, 4);
    EXPECT_EQ(all.Count(), 2u); // only parameters with an id

    // Id lists end at -1. Id 99 matches nothing and is passed over, leaving one notice for
    // parameter 2.
    const int32_t ids[] = {2, 99, -1};
    group.AddWatcherToGroup(ids, &some, 5);
    ASSERT_EQ(some.Count(), 1u);
    EXPECT_EQ(some.Notices()[0].code, kParamChanged);
    EXPECT_EQ(some.Notices()[0].param, group.GetParamFromID(2));
    EXPECT_EQ(some.Notices()[0].userData, 5);
}

TEST(XParamGroup, ResetDataActsOnlyWithTheValuesFlag)
{
    XParamInfo table[] = {Record(1, "A", kUnitsPlain, 0.0, 1.0), Record(2, "B", kUnitsPlain, 0.0, 1.0), End()};
    // Only A gets a non-zero default. B resets to the 0 that its row leaves as the default.
    table[0].defaultValue = 0.5;
    XParamGroup group("reset");
    group.AddGroup(table, nullptr);
    group.GetParamFromID(1)->SetValue(1.0, false);
    group.GetParamFromID(2)->SetValue(1.0, false);

    // Descriptions alone leave values untouched, so A keeps the 1.0 set above.
    group.ResetData(kParamDataDescriptions);
    EXPECT_EQ(group.GetParamValue(1), 1.0f);

    const int32_t ids[] = {2, -1};
    // With an id list, only the listed parameters are reset: B drops to 0 while A stays at 1.0.
    group.ResetData(kParamDataValues, ids);
    EXPECT_EQ(group.GetParamValue(1), 1.0f);
    EXPECT_EQ(group.GetParamValue(2), 0.0f);

    // Without a list, every parameter in the group is reset, so A returns to its default 0.5.
    group.ResetData(kParamDataValues);
    EXPECT_EQ(group.GetParamValue(1), 0.5f);
}

TEST_F(MixedGroup, SerialMemBytesFollowTheStoredLayout)
{
    number->SetValue(0.25, false);
    label->SetValue("ab", false);
    XMessage message;
    // Values only: each entry carries its address and a flags word followed by the value, as laid
    // out below.
    group.WriteData(message, kParamDataValues);

    // A version integer of 0 is written next to the serialMem bytes.
    EXPECT_EQ(message.GetInt32("version"), 0);
    const std::vector<unsigned char> expected = {
        0x02, 0x00, 0x00, 0x00,                                // two entries
        0x00, 0x05, 0x00, 0x00, 0x00,                          // by id 5
        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E,        // flags, 0.25
        0x01, 0x07, 0x00, 'g', '\\', 'L', 'a', 'b', 'e', 'l',  // by path
        0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b',          // flags, "ab"
    };
    EXPECT_EQ(RawData(message, "serialMem"), expected);
}

TEST_F(MixedGroup, SerialMemWithDescriptionsCarriesNameAndRange)
{
    number->SetValue(1.0, false);
    XMessage message;
    const int32_t ids[] = {5, -1};
    // Only descriptions are asked for, and the id list names 5, so the text is left out. The one
    // entry carries the name and range together with the value.
    group.WriteData(message, kParamDataDescriptions, ids);

    const std::vector<unsigned char> expected = {
        0x01, 0x00, 0x00, 0x00,
        0x00, 0x05, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00,
        0x06, 0x00, 'A', 'm', 'o', 'u', 'n', 't',
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // min 0, max 1
        0x00, 0x00, 0x80, 0x3F,                         // value 1
    };
    EXPECT_EQ(RawData(message, "serialMem"), expected);
}

TEST_F(MixedGroup, SerialMemRoundTripRestoresValuesWithNotices)
{
    number->SetValue(0.25, false);
    label->SetValue("ab", false);
    XMessage message;
    group.WriteData(message, kParamDataValues | kParamDataDescriptions);

    // Frees g\Label so the copy's text parameter can register there. A taken path would make the
    // copy destroy it instead of adding it.
    label->UnRegister(); // hand the path over to the copy

    NoticeRecorder log;
    XParamGroup copy("copy");
    auto* copyNumber = new FloatParam(&numberInfo);
    auto* copyLabel = new StringParam(&labelInfo);
    copy.AddParam(copyNumber, 5, true);
    copy.AddParam(copyLabel, "g\\Label", -1, true, true);
    copyNumber->AddWatcher(&log, 0, false);
    copyLabel->AddWatcher(&log, 0, false);

    // Each restored value reaches its watcher as kParamChanged, not as input, giving exactly one
    // notice per parameter.
    copy.ReadData(message, kParamDataValues);

    EXPECT_EQ(copyNumber->GetValue(), 0.25);
    EXPECT_STREQ(copyLabel->GetStr(), "ab");
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Notices()[0].code, kParamChanged);
    EXPECT_EQ(log.Notices()[1].code, kParamChanged);
}

TEST_F(MixedGroup, WriteAndReadNeedADataFlag)
{
    XMessage message;
    // A flags value with no data flag set writes nothing at all, leaving the message empty.
    group.WriteData(message, 1);
    EXPECT_TRUE(message.IsEmpty());

    number->SetValue(0.75, false);
    group.WriteData(message, kParamDataValues);
    number->SetValue(0.0, false);
    // Likewise reading with no data flag ignores the stored 0.75, so the value stays 0.
    group.ReadData(message, 1);
    EXPECT_EQ(number->GetValue(), 0.0);
}

TEST_F(MixedGroup, ParamMessagesRoundTrip)
{
    number->SetValue(0.5, false);
    label->SetValue("xy", false);
    XMessage message;
    XMessage byId;
    byId.AddInt32("pid", 5);
    // Each "param" submessage is addressed either by "pid" or by "path". The parameter writes its
    // own fields into it, here adding the name and range next to the value.
    number->WriteData(byId, kParamDataDescriptions | kParamDataValues, 0);
    XMessage byPath;
    // The path is matched regardless of letter case, so G\LABEL reaches g\Label.
    byPath.AddString("path", "G\\LABEL");
    label->WriteData(byPath, kParamDataValues, 0);
    message.AddMessage("param", byId);
    message.AddMessage("param", byPath);

    EXPECT_STREQ(byId.GetString("name"), "Amount");
    EXPECT_EQ(byId.GetFloat("max"), 1.0f);

    number->SetValue(0.0, false);
    label->SetValue("", false);
    group.ReadData(message, kParamDataValues);
    EXPECT_EQ(number->GetValue(), 0.5);
    EXPECT_STREQ(label->GetStr(), "xy");
}

TEST_F(MixedGroup, ParamMessagesStopAtTheFirstUnknownParam)
{
    XMessage message;
    XMessage unknown;
    unknown.AddInt32("pid", 77);
    unknown.AddFloat("value", 1.0f);
    XMessage known;
    known.AddInt32("pid", 5);
    known.AddFloat("value", 1.0f);
    // The unknown pid 77 comes first. Reading stops there, so the later entry for id 5 is never
    // applied.
    message.AddMessage("param", unknown);
    message.AddMessage("param", known);

    group.ReadData(message, kParamDataValues);
    EXPECT_EQ(number->GetValue(), 0.0);
}

TEST(XParamGroup, ParamsKeptOutOfPrefsSkipMessageFormsButNotXml)
{
    XParamInfo table[] = {Record(1, "Kept", kUnitsPlain, 0.0, 1.0),
                          Record(2, "Private", kUnitsPlain, 0.0, 1.0, kParamFlagNotInPrefs), End()};
    XParamGroup group("flags");
    group.AddGroup(table, nullptr);
    group.GetParamFromID(1)->SetValue(0.5, false);
    group.GetParamFromID(2)->SetValue(0.5, false);

    XMessage message;
    // The flagged parameter is left out of the serialMem form, whose leading count becomes 1.
    group.WriteData(message, kParamDataValues);
    const std::vector<unsigned char> bytes = RawData(message, "serialMem");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 1); // one entry: the private one is left out

    juce::XmlElement xml("group");
    // The XML form still stores both parameters, and Load below restores the flagged one's 0.5.
    group.Store(xml);
    EXPECT_EQ(xml.getNumChildElements(), 2);

    group.GetParamFromID(1)->SetValue(0.0, false);
    group.GetParamFromID(2)->SetValue(0.0, false);
    group.Load(xml);
    EXPECT_EQ(group.GetParamValue(2), 0.5f);
}

TEST(XParamGroup, DamagedSerialMemIsReadOnlyAsFarAsItIsWhole)
{
    XParamInfo table[] = {Record(1, "A", kUnitsPlain, 0.0, 1.0), Record(2, "B", kUnitsPlain, 0.0, 1.0), End()};
    XParamGroup source("src");
    source.AddGroup(table, nullptr);
    source.GetParamFromID(1)->SetValue(0.25, false);
    source.GetParamFromID(2)->SetValue(0.75, false);
    XMessage message;
    source.WriteData(message, kParamDataValues);
    const std::vector<unsigned char> whole = RawData(message, "serialMem");
    // Each value entry is 13 bytes: a kind byte, a 4-byte id, a 4-byte flags word and a 4-byte
    // float. Two entries plus the 4-byte count give 30.
    ASSERT_EQ(whole.size(), 4u + 2u * (1u + 4u + 4u + 4u));

    struct Case
    {
        char const* what;
        std::vector<unsigned char> bytes;
        float a;
        float b;
    };
    // Only whole entries apply, in order. Cutting 2 bytes damages the second value. At 18 bytes
    // only the second entry's kind byte remains (4 + 13 + 1). At 15 bytes the first entry, which
    // spans bytes 4 to 16, is cut short.
    std::vector<Case> cases = {
        {"whole", whole, 0.25f, 0.75f},
        {"second value cut", std::vector<unsigned char>(whole.begin(), whole.end() - 2), 0.25f, 0.0f},
        {"second entry cut after kind", std::vector<unsigned char>(whole.begin(), whole.begin() + 18), 0.25f, 0.0f},
        {"first value cut", std::vector<unsigned char>(whole.begin(), whole.begin() + 15), 0.0f, 0.0f},
        {"count only", std::vector<unsigned char>(whole.begin(), whole.begin() + 4), 0.0f, 0.0f},
        {"count cut", std::vector<unsigned char>(whole.begin(), whole.begin() + 2), 0.0f, 0.0f},
    };
    // Raising the top byte of the little-endian count claims far more entries than exist. The two
    // whole entries are still applied.
    Case huge{"huge count", whole, 0.25f, 0.75f};
    huge.bytes[3] = 0x7F;
    cases.push_back(huge);
    // Byte 5 is the first entry's id. Changing it to the unknown 9 stops reading before anything
    // is applied.
    Case unknown{"unknown id first", whole, 0.0f, 0.0f};
    unknown.bytes[5] = 9;
    cases.push_back(unknown);
    // Kind 1 turns the first entry into a path entry, whose two length bytes now ask for 65535
    // characters. That is more than the data holds, so nothing is applied.
    Case path{"path kind with a huge length", whole, 0.0f, 0.0f};
    path.bytes[4] = 1;
    path.bytes[5] = 0xFF;
    path.bytes[6] = 0xFF;
    cases.push_back(path);

    for (auto const& c : cases)
    {
        // A fresh target for each case, so every value starts at 0 and only what the damaged bytes
        // set can differ.
        XParamGroup target("dst");
        target.AddGroup(table, nullptr);
        XMessage damaged;
        damaged.AddRawData("serialMem", kXRawType, c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
        target.ReadData(damaged, kParamDataValues);
        EXPECT_EQ(target.GetParamValue(1), c.a) << c.what;
        EXPECT_EQ(target.GetParamValue(2), c.b) << c.what;
    }
}

TEST(XParamGroup, StoreWritesPanelParamAttributesInOrder)
{
    XParamInfo table[] = {Record(1, "SyncMode", kUnitsOnOff, 0.0, 1.0), Record(-1, "Version", kUnitsString, 0.0, 1.0),
                          End()};
    XParamGroup group("");
    group.AddGroup(table, nullptr);
    // Index 1 is the Version row. It has id -1, so it is reached by index rather than by id.
    group.GetParam(1)->SetValue("1.0.3", false);

    juce::XmlElement xml("prefs");
    group.Store(xml);

    ASSERT_EQ(xml.getNumChildElements(), 2);
    juce::XmlElement* sync = xml.getChildElement(0);
    EXPECT_EQ(sync->getTagName(), "param");
    // Number parameters get exactly these five attributes, in this order. Text parameters get
    // three, with their text in "valstr".
    ASSERT_EQ(sync->getNumAttributes(), 5);
    const char* names[] = {"name", "pid", "val", "min", "max"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sync->getAttributeName(i), names[i]);
    EXPECT_EQ(sync->getStringAttribute("name"), "SyncMode");
    EXPECT_EQ(sync->getIntAttribute("pid"), 1);
    EXPECT_EQ(sync->getDoubleAttribute("val"), 0.0);
    EXPECT_EQ(sync->getDoubleAttribute("min"), 0.0);
    EXPECT_EQ(sync->getDoubleAttribute("max"), 1.0);

    juce::XmlElement* version = xml.getChildElement(1);
    ASSERT_EQ(version->getNumAttributes(), 3);
    EXPECT_EQ(version->getIntAttribute("pid"), -1);
    EXPECT_EQ(version->getStringAttribute("valstr"), "1.0.3");
}

TEST(XParamGroup, XmlRoundTripSetsParamsByIdAndSkipsTheRest)
{
    XParamInfo table[] = {Record(1, "SyncMode", kUnitsOnOff, 0.0, 1.0), Record(2, "Name", kUnitsString, 0.0, 1.0),
                          End()};
    XParamGroup source("");
    source.AddGroup(table, nullptr);
    source.GetParamFromID(1)->SetValue(1.0, false);
    source.GetParamFromID(2)->SetValue("studio", false);
    juce::XmlElement xml("prefs");
    source.Store(xml);
    // An element with another tag is skipped even though its pid matches.
    xml.createNewChildElement("other")->setAttribute("pid", 1);
    // A param element with an unknown pid is skipped without affecting the others.
    auto* stranger = xml.createNewChildElement("param");
    stranger->setAttribute("pid", 99);
    stranger->setAttribute("val", 1.0);

    // Through text and back, as a stored file would be.
    std::unique_ptr<juce::XmlElement> parsed = juce::parseXML(xml.toString());
    ASSERT_NE(parsed, nullptr);

    NoticeRecorder log;
    XParamGroup target("");
    target.AddGroup(table, nullptr);
    target.GetParamFromID(1)->AddWatcher(&log, 0, false);
    target.Load(*parsed);

    EXPECT_EQ(target.GetParamValue(1), 1.0f);
    EXPECT_STREQ(target.GetParamFromID(2)->GetStr(), "studio");
    // SyncMode goes from 0 to 1 once, so its watcher hears a single kParamChanged.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Notices()[0].code, kParamChanged);
}

// A text value comes from outside (a stored form, a message, a preference file). The
// toolkit takes UTF-8 on trust, and an overlong form such as F0 80 80 81 made it write past
// its buffer; strict UTF-8 now goes in as it is and anything else as 8-bit characters.
TEST(XParamGroup, StoreHandsTextValuesToTheToolkitOnlyAsStrictUtf8)
{
    // stored is the exact string the XML attribute must hold.
    struct Case { char const* what; char const* value; juce::String stored; };
    // Long enough to run past the slack of the toolkit's text block, so that the old
    // fault shows under AddressSanitizer as well as in the stored text.
    std::string overlongBytes;
    // Built as UTF-32 code points each equal to one input byte: the form expected when the bytes
    // are taken as 8-bit characters.
    std::vector<juce::juce_wchar> overlong;
    for (int i = 0; i < 16; ++i)
    {
        overlongBytes += "\xF0\x80\x80\x81";
        overlong.insert(overlong.end(), {0xF0, 0x80, 0x80, 0x81});
    }
    overlong.push_back(0);
    // An 'a' followed by two bytes of an unfinished three-byte sequence. Each byte becomes its own
    // character.
    juce::juce_wchar const cut[] = {'a', 0xE2, 0x9C, 0};
    // The single byte E9 becomes the character é rather than part of a sequence.
    juce::juce_wchar const latin[] = {'c', 'a', 'f', 0xE9, 0};
    Case const cases[] = {
        {"strict UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", juce::String::fromUTF8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93")},
        {"overlong form", overlongBytes.c_str(), juce::String(juce::CharPointer_UTF32(overlong.data()))},
        {"cut sequence", "a\xE2\x9C", juce::String(juce::CharPointer_UTF32(cut))},
        {"8-bit text", "caf\xE9", juce::String(juce::CharPointer_UTF32(latin))},
    };
    XParamInfo table[] = {Record(1, "Name", kUnitsString, 0.0, 1.0), End()};
    for (Case const& c : cases)
    {
        XParamGroup group("");
        group.AddGroup(table, nullptr);
        group.GetParamFromID(1)->SetValue(c.value, false);
        juce::XmlElement xml("prefs");
        group.Store(xml);
        ASSERT_EQ(xml.getNumChildElements(), 1) << c.what;
        juce::String const stored = xml.getChildElement(0)->getStringAttribute("valstr");
        EXPECT_EQ(stored, c.stored) << c.what;
        // Whatever the input, the stored attribute must itself be valid UTF-8.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(stored.toRawUTF8(), static_cast<int>(stored.getNumBytesAsUTF8())))
            << c.what;
    }
}

TEST(XParamGroup, SubgroupsNeedAPathText)
{
    XParamGroup top("top");
    XParamGroup unnamed("unnamed");
    XParamGroup child("child");
    child.SetPathText("Mixer");

    // A group with no path text is not added as a subgroup, so its name "unnamed" finds nothing. A
    // null group is ignored.
    top.AddGroup(&unnamed);
    top.AddGroup(&child);
    top.AddGroup(static_cast<XParamGroup*>(nullptr));

    // An empty path returns the group itself.
    EXPECT_EQ(top.GetGroup(""), &top);
    EXPECT_EQ(top.GetGroup("Mixer"), &child);
    EXPECT_EQ(top.GetGroup("unnamed"), nullptr);
}

TEST(XParamGroup, DestroyedGroupLeavesTheGroupRegistry)
{
    XParamGroup survivor("survivor");
    auto* doomed = new XParamGroup("doomed");
    // One group may hold several paths. Deleting it must clear every one of them while leaving
    // other groups' entries in place.
    ASSERT_EQ(ParamGroupRegistry().Register(doomed, "desk\\left"), kXNoErr);
    ASSERT_EQ(ParamGroupRegistry().Register(doomed, "desk\\alias"), kXNoErr);
    ASSERT_EQ(ParamGroupRegistry().Register(&survivor, "desk\\right"), kXNoErr);

    delete doomed;

    EXPECT_EQ(ParamGroupRegistry().Find("desk\\left"), nullptr);
    EXPECT_EQ(ParamGroupRegistry().Find("desk\\alias"), nullptr);
    EXPECT_EQ(ParamGroupRegistry().Find("desk\\right"), &survivor);
    XParamGroup successor("successor");
    EXPECT_EQ(ParamGroupRegistry().Register(&successor, "desk\\left"), kXNoErr) << "the path is free again";
}

// Destroying the application raises the process's exiting flag for good, after which
// parameters no longer notify: the case runs in a child, so the others run in any order.
TEST(XParamGroupPrefs, RoundTripByFullPathSkippingPrivateParams)
{
    // RunCaseInChild returns 0 when the case passed in the child process.
    EXPECT_EQ(0, RunCaseInChild([] {
        XManualClock clock; // the application's destructor waits a second
        XScopedClock useClock(&clock);
        // The application holds the preference store that ReadPrefFloat and ReadPrefString query
        // below.
        XApplication app("GroupPrefsTest");
        XParamInfo table[] = {Record(1, "Level", kUnitsPlain, 0.0, 1.0), Record(2, "Title", kUnitsString, 0.0, 1.0),
                              Record(3, "Secret", kUnitsPlain, 0.0, 1.0, kParamFlagNotInPrefs), End()};
        table[0].defaultValue = 0.5;
        XParamGroup group("prefs");
        // The prefix "prefsgroup" becomes the start of each preference key, e.g. prefsgroup\Level.
        group.AddGroup(table, "prefsgroup");

        group.ReadPrefs(); // nothing stored yet: the defaults
        EXPECT_EQ(group.GetParamValue(1), 0.5f);
        EXPECT_STREQ(group.GetParamFromID(2)->GetStr(), "");

        group.GetParamFromID(1)->SetValue(0.25, false);
        group.GetParamFromID(2)->SetValue("mix", false);
        group.GetParamFromID(3)->SetValue(1.0, false);
        group.WritePrefs();
        EXPECT_EQ(app.ReadPrefFloat("prefsgroup\\Level", -1.0), 0.25f);
        EXPECT_STREQ(app.ReadPrefString("prefsgroup\\Title", "none"), "mix");
        // The private parameter was never written, so the lookup falls back to its -1.
        EXPECT_EQ(app.ReadPrefFloat("prefsgroup\\Secret", -1.0), -1.0f);

        group.ResetData(kParamDataValues);
        // After the reset, Secret is set to 0.75. ReadPrefs must leave it there, since no stored
        // value exists for it.
        group.GetParamFromID(3)->SetValue(0.75, false);
        group.ReadPrefs();
        EXPECT_EQ(group.GetParamValue(1), 0.25f);
        EXPECT_STREQ(group.GetParamFromID(2)->GetStr(), "mix");
        EXPECT_EQ(group.GetParamValue(3), 0.75f);
    }));
    // The exiting flag was raised only in the child, so the parent still reads it clear.
    EXPECT_FALSE(IsExiting());
}
