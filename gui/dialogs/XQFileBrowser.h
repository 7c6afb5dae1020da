#pragma once
// XQFileBrowser: one folder of the real file system as a sortable list of folders and
// files, with a row of buttons (up, delete, new folder), a popup of the folders above the
// current one, the path, a name field and a file-type filter. The file manager puts two
// side by side and the file dialogs use one; each creator sets the options and the first
// path in code, and the browser lays out its children when it joins a window.
//
// Paths end with '/'. "Root" stands for the list of mounted volumes. Below it a path is an
// absolute path of this system ("/home/user/Takes/"): its first component, shown as "/",
// takes the place of a drive.

#include "foundation/XArrays.h"
#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "gui/views/XQView.h"
#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "runtime/XDirectory.h"
#include "runtime/XSignal.h"

#include <memory>
#include <vector>

class XButton;
class XFileRow;
class XHandler;
class XListRow;
class XLooper;
class XPopupMenu;
class XQFileBrowserListView;
class XText;
class XTextEditView;
struct XDeleteReport;

// The hidden-path list IsVisibleFile checks.
extern char const* const invisiblePaths;
// The delete confirmations, shown as they stand.
extern char const* const s_DeleteDirStr;
extern char const* const s_DeleteFileStr;
extern char const* const s_DeleteMultiple;

class XQFileBrowser : public XQView
{
public:
    explicit XQFileBrowser(char const* name);
    // Leaves the volume manager's clients first, so that no volume notice reaches a browser
    // on its way out.
    ~XQFileBrowser() override;

    sigslot::signal0<> RefreshedSignal;
    sigslot::signal1<char const*> FileDoubleClickedSignal;
    sigslot::signal1<XListRow*> RowSelectedSignal;
    // The Delete key in a browser without a Delete button of its own: an owner that offers
    // deleting elsewhere (the file manager) answers it; otherwise the key does nothing.
    sigslot::signal0<> DeleteKeySignal;

    // ---- Options (take effect when the browser joins a window) -----------------------------
    void SetListTarget(XHandler const* handler, XLooper const* looper);
    virtual void SetHasPath(bool on) { m_HasPath = on; }
    virtual bool HasPath() const { return m_HasPath; }
    virtual void SetHasFilter(bool on) { m_HasFilter = on; }
    virtual bool HasFilter() const { return m_HasFilter; }
    virtual void SetHasTextBox(bool on) { m_HasTextBox = on; }
    virtual bool HasTextBox() const { return m_HasTextBox; }
    virtual void SetHasDelete(bool on) { m_HasDelete = on; }
    virtual bool HasDelete() const { return m_HasDelete; }
    virtual void SetHasNewFolder(bool on) { m_HasNewFolder = on; }
    virtual bool HasNewFolder() const { return m_HasNewFolder; }
    virtual void SetAllowsRenaming(bool on) { m_AllowsRenaming = on; }
    virtual bool AllowsRenaming() const { return m_AllowsRenaming; }
    virtual void SetHasDirTreePopup(bool on) { m_HasDirTreePopup = on; }
    virtual bool HasDirTreePopup() const { return m_HasDirTreePopup; }
    virtual void SetHasUpButton(bool on) { m_HasUpButton = on; }
    virtual bool HasUpButton() const { return m_HasUpButton; }

    // ---- Folder and list ------------------------------------------------------------------
    // Goes to the path (empty: "Root"); the same path again, in any case, changes nothing.
    virtual void SetPath(char const* path, bool flag);
    virtual char const* GetPath();
    void Refresh();
    void RefreshDirectory();
    void RebuildList(bool notify);
    void NavigateUp();
    void UpdateDirTree();

    // ---- Filters --------------------------------------------------------------------------
    void AddFilter(char const* description, char const* patterns, bool select);
    void ClearFilters();
    void GetCurrentFilter(XString& out);
    // The extension of the selected filter's pattern ("wav", "*"); empty when it has none.
    virtual char const* GetSelectedFilterExt();

    // ---- Rows -----------------------------------------------------------------------------
    // While held, a rebuild keeps the rows it replaces alive (a copy reads the selected rows
    // while the main thread waits); they go when the last hold ends. Holds nest.
    void HoldRows();
    void ReleaseRows();

    // ---- Selection (XQFileBrowserSelection.cpp) ---------------------------------------------
    // The file the user chose: the name typed in the name box (in the current folder, with
    // the filter's extension when it has none), else the first selected row's path.
    char const* GetSelectedFile();
    char const* GetInputFileName() { return GetSelectedFile(); }
    XStatus GetSelectedListItem(XString& out);
    // The selected rows' paths, each followed by ';'; null when there are none.
    char const* GetSelectedListItems();
    char const* GetSelectedFiles() { return GetSelectedListItems(); }
    void GetSelectedFiles(XArray<XFileEntry>& out);
    double GetSelectedFileSize() { return 0.0; }
    // Looks for the name's last path word among the folder's own entries (case counts).
    bool SearchDirectory(char const* name, XString& path, bool& isFile);
    XStatus DoListSelection(XMessage* message, XString& name, bool& isFile);
    XStatus DoDoubleClickList(XMessage* message, bool& flag, XString& text, bool&, bool, bool);
    bool IsEditingRow() const;
    // The part that should have the keys first: the name box when the browser has one,
    // else the list's rows (arrow keys choose, Return acts).
    XQView* SuggestDefaultFocusView();
    void SelectTextBox();
    void ListDeselect();

    // ---- Folder operations (XQFileBrowserSelection.cpp) ---------------------------------------
    // Asks, then deletes the selected files and folders (folders with all they hold). A
    // report, when given, hears what could not be deleted and why.
    XStatus DeleteSelectedFiles(XDeleteReport* report = nullptr);
    // DeleteSelectedFiles, telling the user what stayed and why when it fails.
    void Delete();
    // Asks for a name and makes that folder in the current one, then goes into it.
    void NewFolder();

    // ---- Copy and move into this browser's folder (XQFileBrowserSelection.cpp) -----------
    // Copies (or moves) the items selected in from into the folder shown here, with the
    // checks, questions, worker and reports of XCopyFiles; shows the folder afresh when
    // anything may have been written, and after a move from's folder too. kXErrBadArg
    // without from or its list; kXErrFailed (nothing copied) when a selected row names no
    // file; 0 otherwise, also when nothing was done (either browser shows the volumes,
    // nothing is selected).
    XStatus CopySelectedItems(XQFileBrowser* from, bool move);

    // ---- Slots ----------------------------------------------------------------------------
    void DoDoubleClickList(XListRow* row, int32_t column);
    void ListSelChanged(int32_t first, int32_t last);
    // The list's Delete key: what the Delete button does (asks, then deletes) when the
    // browser has one; else DeleteKeySignal.
    void DeleteKey();

    // ---- Children (for their creators and tests) -------------------------------------------
    XQFileBrowserListView* GetList() const { return m_List.get(); }
    XButton* GetUpButton() const { return m_UpButton.get(); }
    XButton* GetDeleteButton() const { return m_DeleteButton.get(); }
    XButton* GetNewFolderButton() const { return m_NewFolderButton.get(); }
    XPopupMenu* GetDirTreePopup() const { return m_DirTreePopup.get(); }
    XPopupMenu* GetFilterPopup() const { return m_FilterPopup.get(); }
    XText* GetPathText() const { return m_PathText.get(); }
    XTextEditView* GetNameTextBox() const { return m_NameText.get(); }
    FloatParam& GetDirTreeParam() { return m_DirTreeParam; }
    FloatParam& GetFilterParam() { return m_FilterParam; }
    StringParam& GetPathParam() { return m_PathParam; }
    XDirectory const& GetListing() const { return m_Directory; }
    XStringArray const& GetFilters() const { return m_Filters; }

    // The path split into its components, "Root" first (an absolute path then has "/").
    static std::vector<XString> PathComponents(XString const& path);

    // ---- Layout and set-up ----------------------------------------------------------------
    virtual void LayoutChildren();
    virtual void FinalizeChildren();
    virtual void InitMembers();

    // ---- XQView ---------------------------------------------------------------------------
    void AttachedToWindow() override;
    void Show() override;
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

protected:
    // The row area's children the browser made; owned here, since views never delete their
    // children.
    std::unique_ptr<XQFileBrowserListView> m_List;
    std::unique_ptr<XButton> m_UpButton;
    std::unique_ptr<XButton> m_DeleteButton;
    std::unique_ptr<XButton> m_NewFolderButton;
    std::unique_ptr<XPopupMenu> m_DirTreePopup;
    std::unique_ptr<XPopupMenu> m_FilterPopup;
    std::unique_ptr<XText> m_PathText;
    std::unique_ptr<XTextEditView> m_NameText;
    std::vector<std::unique_ptr<XText>> m_Labels;

private:
    void createChildren();
    void reconfigureFilterParam(int32_t count);
    void releaseRows(std::vector<std::unique_ptr<XFileRow>>& rows);
    bool takesEntry(XFileEntry& entry, XString const& filter, XString const& patterns) const;
    XText* addLabel(char const* text, XRect const& frame);

    XDirectory m_Directory{"", true, "*", false};   // no path until the first SetPath
    FloatParam m_DirTreeParam;
    StringParam m_PathParam;
    XStringArray m_Filters;
    FloatParam m_FilterParam;
    bool m_HasPath = true;
    bool m_HasFilter = true;
    bool m_HasTextBox = true;
    bool m_HasDelete = true;
    bool m_HasNewFolder = true;
    bool m_HasDirTreePopup = true;
    bool m_HasUpButton = true;
    bool m_AllowsRenaming = false;

    std::vector<std::unique_ptr<XFileRow>> m_Rows;      // the rows in the list
    std::vector<std::unique_ptr<XFileRow>> m_HeldRows;  // replaced while held
    int32_t m_RowHolds = 0;
};

char const* CurrentPathStrProc(XParam* param, double value, XParamUserWord browser, XParamUserWord unused);
char const* DirTreeStrProc(XParam* param, double value, XParamUserWord browser);
char const* FileDialogFilterStrProc(XParam* param, double value, XParamUserWord filterList);
bool IsVisibleFile(char const* path);
