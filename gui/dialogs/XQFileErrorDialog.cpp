#include "gui/dialogs/XQFileErrorDialog.h"

namespace {

XUString messageFor(long code, char const* path)
{
    bool const named = path != nullptr && path[0] != '\0';
    switch (code) {
    case kXFileErrorRead:
        return named ? XTranslateFileDialogText("An error occurred reading the file %1.").arg(path)
                     : XTranslateFileDialogText("An error occurred reading the file.");
    case kXFileErrorWrite:
        return named ? XTranslateFileDialogText("An error occurred writing the file %1.").arg(path)
                     : XTranslateFileDialogText("An error occurred writing the file.");
    case kXFileErrorNameTooLong:
        return XTranslateFileDialogText("A filename cannot be longer than 255 characters.");
    case kXFileErrorForbiddenChar:
        // The characters are refused on every system, for names that must also work on
        // removable disks and other systems; the message says so, as on Linux most of them
        // would otherwise look allowed.
        return XTranslateFileDialogText("A filename cannot contain any of the following characters, which other "
                                        "systems and removable disks do not accept: \\ / : * ? \" < > |");
    case kXFileErrorNoName:
        return XTranslateFileDialogText("You must specify a filename.");
    case kXFileErrorExtension:
        return XTranslateFileDialogText("Incorrect file extension.");
    case kXFileErrorObsolete:
        return XTranslateFileDialogText("The file cannot be opened because the file format is obsolete.");
    default:
        return "";
    }
}

} // namespace

XQFileErrorDialog::XQFileErrorDialog(long code, char const* path) : XQErrorDialog("")
{
    m_Text = messageFor(code, path);
}

XQFileErrorDialog::~XQFileErrorDialog() = default;
