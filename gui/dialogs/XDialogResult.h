#pragma once
// The answers every dialog of the framework gives: how the user closed it.

enum XDialogResult
{
    kXDialogNone = 0,
    kXDialogOK = 1, // also Yes
    kXDialogCancel = 2,
    kXDialogNo = 3,
    kXDialogSkipAll = 4,
    kXDialogSkip = 5,
};
