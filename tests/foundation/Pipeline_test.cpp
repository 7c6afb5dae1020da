#include <gtest/gtest.h>
#include "foundation/XTypes.h"

TEST(StatusCodes, FailuresHaveTheTopBitSet)
{
    EXPECT_FALSE(XFailed(kXNoErr));
    for (XStatus s : {kXErrFailed, kXErrBadArg, kXErrFileMissing, kXErrShortRead, kXErrShortWrite,
                      kXErrSeek, kXErrVersion, kXErrNoMagic, kXErrRefused})
        EXPECT_TRUE(XFailed(s)) << std::hex << s;
}
