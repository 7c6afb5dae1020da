/*
 * Tests XParamInfo, the record that describes a parameter, and XParamProcs, its set of procedure
 * and user words. It covers Init, the two default records, Copy and the two comparisons:
 * IsIdentical checks every field and procedure word, while IsCompatible checks only range and
 * steps. It also checks the stream form, written with << and read with >>, including its byte
 * order, the 50-character name cut and a damaged length field.
 */
#include "model/XParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"

namespace {

char const* procA(XParam*, double, XParamUserWord) { return "a"; }
char const* procB(XParam*, double, XParamUserWord) { return "b"; }

// The string procedure procA with user word 1. Every other word is zero.
XParamProcs g_ProcsA{procA, 1, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};

XParamInfo makeRecord()
{
    // Fields in declaration order: id 7, name, units, min -96, max 0, default -6, 101 steps, flags
    // 0x21 and no procedures.
    return XParamInfo{7, "Gain", kUnitsDecibels, -96.0, 0.0, -6.0, 101, 0x21, nullptr};
}

} // namespace

TEST(XParamInfoTest, InitKeepsTheIdAndResetsEveryOtherField)
{
    XParamProcs procs{};
    XParamInfo info = makeRecord();
    info.procs = &procs;

    info.Init();

    // Init resets every field except the id.
    EXPECT_EQ(info.pid, 7);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(info.units, kUnitsPlain);
    EXPECT_EQ(info.min, 0.0);
    EXPECT_EQ(info.max, 1.0);
    EXPECT_EQ(info.defaultValue, 0.0);
    EXPECT_EQ(info.numSteps, 1u);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.procs, nullptr);
}

TEST(XParamInfoTest, DefaultRecordsDescribeAPlainNumberAndAText)
{
    XParamInfo const& number = XParamInfo::s_DefaultConfig;
    XParamInfo const& text = XParamInfo::s_DefaultStrConfig;
    EXPECT_EQ(number.pid, -1);
    EXPECT_EQ(number.units, kUnitsPlain);
    EXPECT_EQ(text.units, kUnitsString);
    for (XParamInfo const* info : {&number, &text}) {
        EXPECT_STREQ(info->name, "");
        EXPECT_EQ(info->min, 0.0);
        EXPECT_EQ(info->max, 1.0);
        EXPECT_EQ(info->numSteps, 1u);
        EXPECT_EQ(info->procs, nullptr);
    }
}

TEST(XParamInfoTest, CopyTakesTheWholeRecordAndSharesTheProcedures)
{
    XParamProcs procs{};
    XParamInfo source = makeRecord();
    source.procs = &procs;
    XParamInfo copy{};

    copy.Copy(source);

    // The copy keeps the procs pointer itself, so both records share one procedure set.
    EXPECT_TRUE(copy.IsIdentical(&source));
    EXPECT_EQ(copy.procs, &procs);
}

TEST(XParamInfoTest, IsIdenticalComparesEveryFieldAndTheProcedureWords)
{
    struct Case
    {
        char const* what;
        void (*change)(XParamInfo&);
        bool identical;
    };
    Case const cases[] = {
        {"unchanged", [](XParamInfo&) {}, true},
        {"name case", [](XParamInfo& i) { std::strcpy(i.name, "gain"); }, false},
        {"pid", [](XParamInfo& i) { i.pid = 8; }, false},
        {"units", [](XParamInfo& i) { i.units = kUnitsFaderDB; }, false},
        {"min", [](XParamInfo& i) { i.min = -95.0; }, false},
        {"max", [](XParamInfo& i) { i.max = 1.0; }, false},
        {"default", [](XParamInfo& i) { i.defaultValue = 0.0; }, false},
        {"steps", [](XParamInfo& i) { i.numSteps = 100; }, false},
        {"flags", [](XParamInfo& i) { i.flags = 1; }, false},
        {"default not a number", [](XParamInfo& i) { i.defaultValue = std::nan(""); }, false},
        {"only one has procedures", [](XParamInfo& i) { i.procs = &g_ProcsA; }, false},
    };
    for (Case const& c : cases) {
        XParamInfo base = makeRecord();
        XParamInfo other = makeRecord();
        c.change(other);
        // Both directions are checked, so the comparison must be symmetric, including when only
        // one side has procedures.
        EXPECT_EQ(base.IsIdentical(&other), c.identical) << c.what;
        EXPECT_EQ(other.IsIdentical(&base), c.identical) << c.what;
    }

    // Procedure sets are compared by their words, not by address: a copy of g_ProcsA counts as
    // equal.
    XParamProcs sameWords = g_ProcsA;
    XParamProcs otherProc = g_ProcsA;
    otherProc.strProc = procB;
    XParamProcs otherWord = g_ProcsA;
    otherWord.inputEventProcData = 5;
    XParamInfo withA = makeRecord();
    withA.procs = &g_ProcsA;
    XParamInfo other = makeRecord();

    other.procs = &sameWords;
    EXPECT_TRUE(withA.IsIdentical(&other)) << "equal words in two records";
    other.procs = &otherProc;
    EXPECT_FALSE(withA.IsIdentical(&other)) << "another procedure";
    other.procs = &otherWord;
    EXPECT_FALSE(withA.IsIdentical(&other)) << "another user word";
    EXPECT_FALSE(withA.IsIdentical(nullptr));
}

TEST(XParamInfoTest, IsCompatibleLooksOnlyAtRangeAndSteps)
{
    XParamInfo base = makeRecord();
    XParamInfo renamed = makeRecord();
    std::strcpy(renamed.name, "Other");
    renamed.units = kUnitsPlain;
    renamed.pid = 99;
    XParamInfo moreSteps = makeRecord();
    moreSteps.numSteps = 3;

    // Name, units and id are ignored. A different step count makes records incompatible, and so
    // does a null record.
    EXPECT_TRUE(base.IsCompatible(&renamed));
    EXPECT_FALSE(base.IsCompatible(&moreSteps));
    EXPECT_FALSE(base.IsCompatible(nullptr));
}

TEST(XParamInfoTest, ProcsInitClearsAllNineWords)
{
    XParamProcs procs{};
    procs.strProc = procA;
    procs.strProcData = 1;
    procs.inputProcData = 2;
    procs.getValueProcData = 3;
    procs.inputEventProcData = 4;

    // Init returns 0 and leaves the set equal to a value-initialized one.
    EXPECT_EQ(procs.Init(), 0);
    EXPECT_TRUE(procs.IsIdentical(XParamProcs{}));
}

TEST(XParamInfoTest, StreamFormKeepsTheFieldsButNotTheProcedures)
{
    XParamProcs written{};
    XParamInfo source = makeRecord();
    source.procs = &written;
    XParamProcs kept{};
    XParamInfo read{};
    read.procs = &kept;

    XMemory block;
    XMemoryIO stream(block, kAccessReadWriteShared);
    stream << source;
    stream.Seek(0, kSeekFromStart);
    stream >> read;

    EXPECT_EQ(stream.GetStatus(), kXNoErr);
    // Procedures are not streamed. The reader keeps its own procs pointer, which is swapped below
    // so the remaining fields can be compared.
    EXPECT_EQ(read.procs, &kept);
    read.procs = source.procs;
    EXPECT_TRUE(read.IsIdentical(&source));
}

TEST(XParamInfoTest, StreamFormLaysOutTheFieldsInOrder)
{
    XParamInfo source{-1, "ab", kUnitsOnOff, 0.0, 1.0, 0.5, 2, 0x20, nullptr};
    XMemory block;
    XMemoryIO stream(block, kAccessReadWriteShared);
    stream << source;

    // pid, text "ab" (length with its NUL, bytes, NUL), units, three doubles, two ints.
    ASSERT_EQ(stream.GetSize(), 4 + (4 + 3) + 4 + 3 * 8 + 4 + 4);
    stream.Seek(0, kSeekFromStart);
    EXPECT_EQ(static_cast<int32_t>(stream.ReadLE32()), -1);
    EXPECT_EQ(stream.ReadLE32(), 3u);
    char text[3];
    stream.Read(text, 3);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(stream.ReadLE32(), 2u);
    EXPECT_EQ(stream.ReadDoubleLE(), 0.0);
    EXPECT_EQ(stream.ReadDoubleLE(), 1.0);
    EXPECT_EQ(stream.ReadDoubleLE(), 0.5);
    EXPECT_EQ(stream.ReadLE32(), 2u);
    EXPECT_EQ(stream.ReadLE32(), 0x20u);
}

TEST(XParamInfoTest, ReadingCutsALongNameToFiftyCharacters)
{
    XParamInfo source = makeRecord();
    std::string const longName(51, 'n');
    std::strcpy(source.name, longName.c_str());
    XParamInfo read{};

    XMemory block;
    XMemoryIO stream(block, kAccessReadWriteShared);
    stream << source;
    stream.Seek(0, kSeekFromStart);
    stream >> read;

    // A 51-character name comes back as its first 50.
    EXPECT_EQ(std::string(read.name), std::string(50, 'n'));
}

TEST(XParamInfoTest, ReadingADamagedStreamLeavesATerminatedName)
{
    // Id 1, then a name length far beyond the single byte that follows.
    unsigned char bytes[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x'};
    MemoryDataIO stream(bytes, sizeof bytes);
    XParamInfo read = makeRecord();

    stream >> read;

    EXPECT_NE(stream.GetStatus(), kXNoErr);
    // The read fails, yet the name is left terminated within kNameSize.
    EXPECT_LT(std::strlen(read.name), static_cast<size_t>(XParamInfo::kNameSize));
}
