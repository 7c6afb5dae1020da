#pragma once
// XQFileBrowserListView: the file browser's list. It is a plain list view that can also
// rename a file or folder in place: a double click on a row's name opens a text field over
// the name, and when editing ends the item is renamed on disk (or the user is told why not).
// It never shows anything but what is on disk: the Delete key asks the browser to delete the
// selection (DeleteKeySignal) instead of taking the row out of the list.

#include "foundation/XString.h"
#include "gui/lists/XListView.h"
#include "runtime/XSignal.h"

class XFileRow;

class XQFileBrowserListView : public XListView
{
public:
    XQFileBrowserListView();
    // Drops a rename field that is still open.
    ~XQFileBrowserListView() override;

    // Emitted after a successful rename: the browser reads its folder again.
    sigslot::signal0<> RefreshRequestSignal;
    // The Delete key: the browser deletes what is selected, or does nothing.
    sigslot::signal0<> DeleteKeySignal;

    // The Delete key's own step: emits DeleteKeySignal; no row leaves the list here.
    void DeleteRow() override;

    // Starts a rename of the name column (1) of a file row, when none is running.
    bool SetupRenamePtr(int32_t column, XListRow* row) override;
    // Places the rename field over the cell, with the name in it, and gives it the keys.
    void DecorateRenameTextEdit(XTextEditView* field, XRect const& rect, XString const& text,
                                bool timeCode) override;
    // Ends the rename: a changed name is committed, then the field goes.
    void EditComplete() override;
    // Renames the item being edited to name, in its own folder. A name that is unusable or
    // taken, or a failed rename, is reported in a message and changes nothing.
    void CompleteRowEdit(char const* name);

    bool IsEditingRow() const { return m_RenameRow != nullptr; }
    XTextEditView* GetRenameField() const { return m_RenameField; }

private:
    void removeRenameField();

    XString m_OldName;
    XFileRow* m_FileRowInRename = nullptr;
    XString m_OldPath;
};
