#include <gtest/gtest.h>
#include "foundation/XTypes.h"

#include <cstdint>

TEST(StatusCodes, FailuresHaveTheirStoredValuesAndTheTopBitSet)
{
    // Codes are stored and logged as 32-bit values: each keeps the number callers and
    // stored files know it by.
    struct Case
    {
        XStatus status;
        uint32_t stored;
    } const cases[] = {
        {kXErrFailed, 0x80000001u},      {kXErrBadArg, 0x80000002u},   {kXErrFileMissing, 0x80000005u},
        {kXErrShortRead, 0x80000007u},   {kXErrShortWrite, 0x80000008u}, {kXErrSeek, 0x80000009u},
        {kXErrVersion, 0x8000000Au},     {kXErrNoMagic, 0x8000000Bu},  {kXErrRefused, 0xFFFFFFFFu},
    };
    EXPECT_EQ(sizeof(XStatus), 4u);
    EXPECT_EQ(kXNoErr, 0);
    EXPECT_FALSE(XFailed(kXNoErr));
    for (Case const& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(c.status), c.stored) << std::hex << c.stored;
        EXPECT_TRUE(XFailed(c.status)) << std::hex << c.stored;
    }
}
