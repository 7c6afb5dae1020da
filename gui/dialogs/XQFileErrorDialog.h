#pragma once
// XQFileErrorDialog: the error dialog for a file error with a code. The code picks the
// message; read and write errors name the file when a path is given. The browser's rename
// and the file-name validator show it for their refusals.

#include <cstdint>

#include "gui/dialogs/XQStandardDialogs.h"

// The file error codes; 2 and 3 mean what IsValidFileName's 2 and 3 mean.
enum XFileErrorCode : int32_t
{
    kXFileErrorRead = 0,
    kXFileErrorWrite = 1,
    kXFileErrorNameTooLong = 2,
    kXFileErrorForbiddenChar = 3,
    kXFileErrorNoName = 4,
    kXFileErrorExtension = 5,
    kXFileErrorObsolete = 6,
};

class XQFileErrorDialog : public XQErrorDialog
{
public:
    // The path is used by the read and write errors only, and only when it is not empty. An
    // unknown code gives the dialog with its title and no message.
    XQFileErrorDialog(long code, char const* path);
    ~XQFileErrorDialog() override;
};
