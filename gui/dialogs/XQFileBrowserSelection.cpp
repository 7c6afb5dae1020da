// What the file browser does with its selection: the queries through which the file
// dialogs and the file manager learn the chosen or typed file, the name box following the
// selection, and the Delete and New Folder buttons.

#include "gui/dialogs/XQFileBrowser.h"

#include "gui/dialogs/XFileNameValidator.h"
#include "gui/dialogs/XFileRow.h"
#include "gui/dialogs/XFileTransfer.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XTextEditView.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessage.h"

#include <algorithm>
#include <cstring>

// DeleteSelectedFiles picks one of these questions by how many rows are selected and, for a single
// row, whether it is a folder, then appends the rows' names below it.
char const* const s_DeleteDirStr = "Are you sure you want to delete the selected folder?";
char const* const s_DeleteFileStr = "Are you sure you want to delete the selected file?";
char const* const s_DeleteMultiple = "Are you sure you want to delete all selected files and folders?";

namespace {

// The text after the last '/' or '\' (empty after a trailing one).
XString lastNamePart(XString text)
{
    XString name;
    text.GetFileName(name);
    return name;
}

} // namespace

// ---- Selection --------------------------------------------------------------------------------

void XQFileBrowser::ListSelChanged(int32_t first, int32_t)
{
    // Only the first selected row is looked at; -1 means the selection became empty, which leaves
    // the name box as it was.
    if (first == -1 || m_List == nullptr)
        return;
    XFileRow* row = CastToFileRow(m_List->GetRow(first));
    if (row == nullptr)
        return;
    RowSelectedSignal.emit(row);
    // A row whose file no longer exists is still reported through RowSelectedSignal but leaves the
    // name box alone. Selecting a folder empties the box, so GetSelectedFile then falls back to
    // the selected row's path instead of an older typed name.
    if (!row->FileExists() || m_NameText == nullptr)
        return;
    if (row->IsDirectory()) {
        m_NameText->Clear();
        return;
    }
    m_NameText->SetText(XUString(row->GetFileName()));
    m_NameText->SelectAll();
}

char const* XQFileBrowser::GetSelectedFile()
{
    // One buffer shared by all browsers: each call overwrites it, so the returned pointer holds
    // only until the next call.
    static XString s_File;
    s_File = "";
    XString path;
    bool typed = false;
    XString text;
    // A hidden name box counts as empty, so only the list's selection decides.
    if (m_NameText != nullptr && m_NameText->isVisible())
        m_NameText->GetText(text);
    if (text.Length() > 0) {
        // Only the last word of what was typed names the file, so a typed path cannot
        // reach outside the folder shown; "." and ".." name no file at all.
        XString const name = lastNamePart(text);
        if (name == "." || name == "..")
            return s_File.CStr();
        // With the folder "/home/user/Takes/" and "a/b/mix" typed, name is "mix" and the path
        // becomes "/home/user/Takes/mix".
        path = m_Directory.GetPath();
        path.EnsureDelimited();
        path += name;
        typed = true;
    } else if (m_List != nullptr) {
        if (XFileRow* row = CastToFileRow(m_List->GetFirstSelectedRow()))
            path = row->GetPath();
    }
    if (path.Length() == 0)
        return s_File.CStr();
    XString extension;
    lastNamePart(path).GetExtension(extension);
    // Only a typed name gets the filter's extension; a selected row's path is used as it stands.
    // With the filter extension "wav", "mix" becomes "mix.wav"; with ".wav" no second dot is
    // added.
    if (typed && extension.Length() == 0) {
        XString const filterExtension = GetSelectedFilterExt();
        if (!filterExtension.StartsWith('.'))
            path += ".";
        path += filterExtension;
    }
    s_File = path;
    return s_File.CStr();
}

XStatus XQFileBrowser::GetSelectedListItem(XString& out)
{
    if (m_List == nullptr)
        return kXErrBadArg;
    // With nothing selected this still succeeds, and out keeps whatever it held.
    if (m_List->GetFirstSelected() < 0)
        return kXNoErr;
    out = GetSelectedFile();
    return kXNoErr;
}

char const* XQFileBrowser::GetSelectedListItems()
{
    // Shared buffer, overwritten on each successful call. A single selected row that is not a file
    // row makes the whole answer null, even when the other rows are file rows.
    static XString s_Items;
    if (m_List == nullptr)
        return nullptr;
    ObjectArray<XListRow> rows;
    if (m_List->GetSelectedRows(&rows) != kXNoErr || rows.GetCount() == 0)
        return nullptr;
    XString items;
    // Rows "/a/x.wav" and "/a/y/" give "/a/x.wav;/a/y/;".
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        XFileRow* row = CastToFileRow(rows.GetItem(i));
        if (row == nullptr)
            return nullptr;
        items += row->GetPath();
        items += ";";
    }
    s_Items = items;
    return s_Items.CStr();
}

void XQFileBrowser::GetSelectedFiles(XArray<XFileEntry>& out)
{
    out.Clear();
    if (m_List == nullptr)
        return;
    ObjectArray<XListRow> rows;
    if (m_List->GetSelectedRows(&rows) != kXNoErr)
        return;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        XFileRow* row = CastToFileRow(rows.GetItem(i));
        // Stops at the first row that is not a file row; out keeps the entries gathered before it.
        if (row == nullptr)
            return;
        out.Append(XFileEntry(XString(row->GetPath())));
    }
}

bool XQFileBrowser::SearchDirectory(char const* name, XString& path, bool& isFile)
{
    // Only the last path word is compared, by exact string equality, so "Mix.wav" does not match
    // "mix.wav". The first match wins, and isFile is left untouched when nothing matches.
    XString const wanted = lastNamePart(XString(name != nullptr ? name : ""));
    for (int32_t i = 0; i < m_Directory.CountEntries(); ++i) {
        XFileEntry entry;
        if (m_Directory.GetEntry(entry, static_cast<unsigned int>(i)) != kXNoErr)
            continue;
        if (entry.GetFileName() == wanted) {
            path = entry.GetFullPath();
            isFile = !entry.IsDirectory();
            return true;
        }
    }
    path = "";
    return false;
}

XStatus XQFileBrowser::DoListSelection(XMessage* message, XString& name, bool& isFile)
{
    name = "";
    if (message == nullptr)
        return kXErrBadArg;
    if (m_List == nullptr || m_List->GetFirstSelected() < 0)
        return kXNoErr;
    // When the volumes are shown, the answer is the root string whatever row is selected, and it
    // always counts as a folder.
    if (m_Directory.GetPath() == kRootDriveStr) {
        isFile = false;
        name = kRootDriveStr;
        return kXNoErr;
    }
    if (XFileRow* row = CastToFileRow(m_List->GetFirstSelectedRow())) {
        name = row->GetFileName();
        isFile = !row->IsDirectory();
    }
    return kXNoErr;
}

XStatus XQFileBrowser::DoDoubleClickList(XMessage* message, bool& flag, XString& text, bool&, bool, bool)
{
    flag = false;
    text = "";
    if (message == nullptr)
        return kXErrBadArg;
    // A message without these fields leaves both at 0, so it acts on row 0, column 0.
    int32_t index = 0;
    int32_t column = 0;
    message->FindInt32("rowIndex", &index);
    message->FindInt32("column", &column);
    // -1 is a click that hit no row; it is not an error.
    if (index == -1)
        return kXNoErr;
    XListRow* row = m_List != nullptr ? m_List->GetRow(index) : nullptr;
    if (row == nullptr)
        return kXErrBadArg;
    DoDoubleClickList(row, column);
    return kXNoErr;
}

bool XQFileBrowser::IsEditingRow() const
{
    return m_List != nullptr && m_List->IsEditingRow();
}

XQView* XQFileBrowser::SuggestDefaultFocusView()
{
    // Answers the name box even when it has not been made yet, in which case the result is null
    // rather than the list.
    if (m_HasTextBox)
        return m_NameText.get();
    return m_List != nullptr ? m_List->GetContainer() : nullptr;
}

void XQFileBrowser::SelectTextBox()
{
    if (!m_HasTextBox || m_NameText == nullptr)
        return;
    m_NameText->SelectAll();
    m_NameText->MakeFocus(true);
}

void XQFileBrowser::ListDeselect()
{
    // Index -1 clears the whole selection.
    if (m_List != nullptr)
        m_List->Select(-1, true);
}

// ---- Folder operations ------------------------------------------------------------------------

namespace {

// Below the question, what it is about: the names of the rows, one a line; past ten, how
// many more.
XString namesOf(ObjectArray<XListRow>& rows)
{
    // With 13 rows the names of the first 10 are listed, then "... and 3 more". Rows that are not
    // file rows add no name but still count.
    constexpr int32_t kNamesShown = 10;
    XString names("\r\n");
    int32_t const count = rows.GetCount();
    for (int32_t i = 0; i < count && i < kNamesShown; ++i)
        if (XFileRow* row = CastToFileRow(rows.GetItem(i)))
            names += XString("\r\n") + row->GetFileName();
    if (count > kNamesShown)
        names += XString::Formatted("\r\n... and %d more", count - kNamesShown);
    return names;
}

} // namespace

XStatus XQFileBrowser::DeleteSelectedFiles(XDeleteReport* report)
{
    // The volume list holds nothing that can be deleted; this counts as success and asks nothing.
    if (m_Directory.GetPath() == kRootDriveStr)
        return kXNoErr;
    if (m_List == nullptr)
        return kXErrBadArg;
    ObjectArray<XListRow> rows;
    if (m_List->GetSelectedRows(&rows) != kXNoErr)
        return kXErrFailed;
    int32_t const count = rows.GetCount();
    if (count == 0)
        return kXNoErr;
    XString question = s_DeleteMultiple;
    if (count == 1) {
        XFileRow* row = CastToFileRow(rows.GetItem(0));
        if (row == nullptr)
            return kXErrFailed;
        question = row->IsDirectory() ? s_DeleteDirStr : s_DeleteFileStr;
    }
    question += namesOf(rows);
    // The rows stay alive while the question is up and their items go, whatever a volume
    // notice rebuilds meanwhile.
    HoldRows();
    {
        XQOKCancelDialog confirm("Confirm Delete", question, nullptr, nullptr, nullptr, "OK", "Cancel");
        // Cancel is success as well. Every path past HoldRows must call ReleaseRows, or the
        // replaced rows would be kept until some other hold ends.
        if (confirm.DoModal() != kXDialogOK) {
            ReleaseRows();
            return kXNoErr;
        }
    }
    XStatus result = kXNoErr;
    // The loop stops at the first failure. An item that is already gone from disk is skipped and
    // counts as deleted.
    for (int32_t i = 0; i < count && result == kXNoErr; ++i) {
        XFileRow* row = CastToFileRow(rows.GetItem(i));
        if (row == nullptr) {
            result = kXErrFailed;
            break;
        }
        XString const path = row->GetPath();
        if (row->IsDirectory()) {
            if (XDirectoryExists(path.CStr()))
                result = XDeleteDirectoryRecursive(path.CStr(), report);
        } else if (XFileExists(path)) {
            result = XDeleteFile(path.CStr(), report);
        }
        // With 5 rows and a failure at i = 1, notTried is 5 - 1 - 1 = 3: the rows after the
        // failing one.
        if (result != kXNoErr && report != nullptr)
            report->notTried = count - i - 1;
    }
    ReleaseRows();
    // Also after a failure: what went before it is gone, and the list shows what is there.
    RefreshDirectory();
    // The rows are rebuilt only after ReleaseRows, so the rows that were just read cannot outlive
    // the hold.
    RebuildList(true);
    return result;
}

void XQFileBrowser::Delete()
{
    // Success also covers a cancelled question or an empty selection, and neither shows a message.
    XDeleteReport report;
    if (DeleteSelectedFiles(&report) == kXNoErr)
        return;
    XString text;
    if (report.failedPath.empty()) {
        // Nothing on the disk refused: the selection could not be read as files.
        text = XTranslateFileDialogText("Could not delete selected files.");
    } else {
        // report.error is read as an errno value and put into words with strerror.
        text = XTranslateFileDialogText("Could not delete \"%1\": %2.",
                                        {XString(report.failedPath.c_str()), XString(std::strerror(report.error))});
        if (report.othersFailed == 1)
            text += XString("\r\n\r\n") + XTranslateFileDialogText("1 other item could not be deleted either.");
        else if (report.othersFailed > 1)
            text += XString("\r\n\r\n") + XTranslateFileDialogText("%1 other items could not be deleted either.")
                                                .arg(report.othersFailed);
        // The user chose these too and sees them still listed: say why they stayed.
        if (report.notTried == 1)
            text += XString("\r\n\r\n") +
                    XTranslateFileDialogText("The delete stopped there: the other item chosen was left as it was.");
        else if (report.notTried > 1)
            text += XString("\r\n\r\n") +
                    XTranslateFileDialogText("The delete stopped there: the %1 other items chosen were left as they were.")
                        .arg(report.notTried);
    }
    XQErrorDialog error{XUString(text)};
    error.DoModal();
}

void XQFileBrowser::DeleteKey()
{
    // With a Delete button, the key does exactly what the button does: it asks first. Without one,
    // the owner decides through the signal.
    if (m_HasDelete)
        Delete();
    else
        DeleteKeySignal.emit();
}

void XQFileBrowser::NewFolder()
{
    // New folders can only be made inside a folder, not in the list of volumes.
    if (m_Directory.GetPath() == kRootDriveStr)
        return;
    XString const folder = m_Directory.GetPath();
    XFolderNameValidator validator(folder.CStr());
    XQGetTextDialog ask(XTranslateFileDialogText("Create New Folder"), XTranslateFileDialogText("New Folder Name:"), XUString(""), &validator,
                        nullptr, "Dialogs\\GetTextDialog.txt", nullptr, "OK", "Cancel");
    // The question is asked again only when the name is taken; a created folder, a failed create
    // or Cancel each ends the loop.
    for (;;) {
        if (ask.DoModal(GetTopLevelView()) != kXDialogOK)
            return;
        XString const name = ask.GetText();
        XString path = folder;
        path.EnsureDelimited();
        path += name;
        if (XDirectoryExists(path.CStr())) {
            XQErrorDialog taken(
                XTranslateFileDialogText("A folder with the name \"%1\" already exists. Please enter a different name.").arg(name));
            taken.DoModal();
            continue;
        }
        if (XCreateDirectory(path.CStr()) == kXNoErr) {
            // The browser goes into the new folder, which also shows it as it now stands.
            SetPath(path.CStr(), true);
        } else {
            XQErrorDialog failed(XTranslateFileDialogText("Cannot create directory. Please try again."));
            failed.DoModal(GetTopLevelView());
        }
        return;
    }
}

XStatus XQFileBrowser::CopySelectedItems(XQFileBrowser* from, bool move)
{
    if (from == nullptr || from->GetList() == nullptr)
        return kXErrBadArg;
    // When either browser shows the volumes there is no folder to copy into or out of, so nothing
    // happens.
    if (m_Directory.GetPath() == kRootDriveStr || from->m_Directory.GetPath() == kRootDriveStr)
        return kXNoErr;
    ObjectArray<XListRow> rows;
    if (from->GetList()->GetSelectedRows(&rows) != kXNoErr)
        return kXErrFailed;
    std::vector<XString> sources;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        XFileRow* row = CastToFileRow(rows.GetItem(i));
        if (row == nullptr)
            return kXErrFailed;   // a row that names no file: the selection cannot be copied as it stands
        sources.push_back(XString(row->GetPath()));
    }
    // An empty selection, or XCopyFiles reporting that nothing was written, returns 0 without
    // reading either folder again.
    if (sources.empty() || !XCopyFiles(sources, GetPath(), move, this))
        return kXNoErr;
    Refresh();
    // What was moved is gone from its folder; a list still showing it would offer it again.
    if (move && from != this)
        from->Refresh();
    return kXNoErr;
}
