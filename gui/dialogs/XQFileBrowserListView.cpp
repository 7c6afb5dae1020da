#include "gui/dialogs/XQFileBrowserListView.h"

#include "gui/dialogs/XFileRow.h"
#include "gui/dialogs/XQFileErrorDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XTextEditView.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessage.h"

namespace {

void showError(XUString const& text, XQView* over)
{
    XQErrorDialog dialog(text);
    dialog.DoModal(over);
}

} // namespace

XQFileBrowserListView::XQFileBrowserListView() = default;

XQFileBrowserListView::~XQFileBrowserListView()
{
    removeRenameField();
}

void XQFileBrowserListView::DeleteRow()
{
    // A row taken out of the list while its file stays would show the folder wrongly until
    // it is read again: the key deletes on disk, after the browser's question, or nothing.
    DeleteKeySignal.emit();
}

bool XQFileBrowserListView::SetupRenamePtr(int32_t column, XListRow* row)
{
    XFileRow* fileRow = CastToFileRow(row);
    if (column != 1 || m_FileRowInRename != nullptr || fileRow == nullptr)
        return false;
    m_FileRowInRename = fileRow;
    m_RenameRow = fileRow;
    m_OldName = fileRow->GetFileName();
    m_OldPath = fileRow->GetPath();
    if (m_RenameField == nullptr)
        m_RenameField = new XTextEditView;
    return false;
}

void XQFileBrowserListView::DecorateRenameTextEdit(XTextEditView* field, XRect const& rect,
                                                   XString const& text, bool)
{
    if (field == nullptr)
        return;
    field->SetFont(GetFont());
    field->SetFrame(rect);
    AddChild(field);
    // The field reports the end of editing to the list, which commits the name.
    field->SetTarget(this, nullptr);
    field->SetText(XUString(text));
    field->SelectAll();
    field->MakeFocus(true);
}

void XQFileBrowserListView::EditComplete()
{
    if (m_RenameField == nullptr)
        return;
    if (m_RenameColumn != 1)
        return;
    // The field also ends its edit when it loses the focus, Escape included: only a name
    // the user took (Return) renames the item.
    XString name;
    m_RenameField->GetText(name);
    if (m_RenameField->WasCommitted() && !(name == m_OldName))
        CompleteRowEdit(name.CStr());
    removeRenameField();
    XListView::EditComplete();
    Invalidate(GetBounds());
}

void XQFileBrowserListView::CompleteRowEdit(char const* name)
{
    XQView* over = GetTopLevelView();
    switch (IsValidFileName(name)) {
    case 0:
        break;
    case 1:
        showError(XTranslateFileDialogText("The filename cannot be blank. Please enter a valid filename."), over);
        return;
    default: {
        XQFileErrorDialog dialog(IsValidFileName(name), "");
        dialog.DoModal(over);
        return;
    }
    }
    if (m_FileRowInRename == nullptr)
        return;
    // "." and ".." pass the character check but name the folder itself or its parent:
    // renaming to them would move the item out of the folder it is in.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        XQFileErrorDialog dialog(3, "");
        dialog.DoModal(over);
        return;
    }
    XString newPath;
    m_OldPath.ShrinkPathName(newPath);
    newPath.EnsureDelimited();
    newPath += name;
    if (XFileExists(newPath)) {
        showError(XTranslateFileDialogText("A file named \"%1\" already exists. Please enter a different name.").arg(name), over);
        return;
    }
    if (XDirectoryExists(newPath.CStr())) {
        showError(XTranslateFileDialogText("A folder named \"%1\" already exists. Please enter a different name.").arg(name), over);
        return;
    }
    if (XRenameFile(m_OldPath.CStr(), newPath.CStr(), true) == kXNoErr)
        RefreshRequestSignal.emit();
    else
        showError(XTranslateFileDialogText("Could not rename this item."), over);
}

void XQFileBrowserListView::removeRenameField()
{
    if (m_RenameField != nullptr) {
        m_RenameField->MakeFocus(false);
        RemoveChild(m_RenameField);
        delete m_RenameField;
        m_RenameField = nullptr;
    }
    m_RenameColumn = -1;
    m_RenameRow = nullptr;
    m_FileRowInRename = nullptr;
    m_OldName = "";
    m_OldPath = "";
}
