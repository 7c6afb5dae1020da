#pragma once
// The answers every dialog of the framework gives: how the user closed it. Stored as a
// 32-bit signed word: callers pass results on as plain numbers.

#include <cstdint>

enum XDialogResult : int32_t
{
    kXDialogNone = 0,
    kXDialogOK = 1, // also Yes
    kXDialogCancel = 2,
    kXDialogNo = 3,
    kXDialogSkipAll = 4,
    kXDialogSkip = 5,
};
