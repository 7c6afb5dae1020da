#pragma once
// The framework's own modal file dialogs: a window holding a file browser and two buttons.
// XOpenFileDialog picks an existing file, XSaveFileDialog a name to save under (asking
// before an existing file is replaced) and XSelectFolderDialog a folder. After DoModal
// answered 1 the caller reads GetSelectedFile, GetSelectedFiles or GetLastPath.
//
// The keys start in the list (in the save dialog, in the name box): arrow keys choose, Return
// acts as the action button does.
//
// An optional validator may veto the chosen name. It is asked about the name alone, with
// its folder set to the folder shown, so that the name it sees never leads anywhere else.

#include "foundation/XString.h"
#include "gui/dialogs/XFileRow.h"
#include "gui/dialogs/XQDialog.h"

#include <memory>

class XButton;
class XFileNameValidator;
class XQFileBrowser;

// The dialogs' own buttons.
constexpr unsigned int kXMsgFileDialogAction = 14000;   // Open, Save, Select
constexpr unsigned int kXMsgFileDialogCancel = 14001;

extern char const* const gFileDialogTemplateFileName;

class XFileDialog : public XQDialog
{
public:
    XFileDialog(char const* title, char const* path, char const* actionLabel, bool hasTextBox, bool hasFilter,
                XFileNameValidator* validator);
    ~XFileDialog() override;

    // ---- Browser options (ignored without a browser) ------------------------------------
    void SetHasDirTreePopup(bool on);
    void SetHasUpButton(bool on);
    void SetHasDelButton(bool on);
    void SetHasNewFolderButton(bool on);
    void SetHasFilterPopup(bool on);
    void AddFilter(char const* description, char const* extensions, bool select);
    void ClearFilters();
    void AddVersionCheck(char const*) {}
    void ShowModDates(bool) {}

    // ---- Results ------------------------------------------------------------------------
    char const* GetSelectedFile();
    char const* GetSelectedFiles();
    char const* GetLastPath();
    char const* GetSelectedFilterExt();
    char const* GetCurrentFilterExtensions(unsigned int* count);

    // Goes to the folder when it exists.
    virtual void SetPath(char const* path, bool flag);
    // A double click on an existing file.
    virtual void FileDoubleClicked(char const*) {}
    void DoubleClicked(char const* path);

    static void SetFileIconTypeProc(FileIconType (*proc)(char const*)) { s_FileIconTypeProc = proc; }

    XQFileBrowser* GetBrowser() const { return m_Browser.get(); }
    XButton* GetActionButton() const { return m_ActionButton.get(); }
    XButton* GetCancelButton() const { return m_CancelButton.get(); }

    // ---- XQDialog -----------------------------------------------------------------------
    void InitDialog() override;
    void ReceiveMessage(XMessage* message) override;
    void Close() override {}
    // While a name is being edited in the list the keys belong to the edit field.
    bool HandleEscapeKey() override;
    bool HandleEnterKey() override;

protected:
    // The action label and the action button, the list's messages, and the part that has
    // the keys when the dialog opens.
    void finishInit(char const* defaultAction);
    // The file-name part of a path (what a validator is asked about).
    static XString nameOf(char const* path);
    // Asks the validator about the path's name in the folder shown; true without one.
    bool validatorAccepts(char const* path);

    XString m_Title;
    XString m_ActionLabel;
    std::unique_ptr<XButton> m_ActionButton;
    std::unique_ptr<XButton> m_CancelButton;
    std::unique_ptr<XQFileBrowser> m_Browser;
    XFileNameValidator* m_Validator;

    static FileIconType (*s_FileIconTypeProc)(char const*);
};

class XOpenFileDialog : public XFileDialog
{
public:
    XOpenFileDialog(char const* title, char const* path, bool hasFilter, XFileNameValidator* validator);
    void InitDialog() override;
    void ReceiveMessage(XMessage* message) override;
    void FileDoubleClicked(char const* path) override;
};

class XSaveFileDialog : public XFileDialog
{
public:
    XSaveFileDialog(char const* title, char const* path, bool hasFilter, XFileNameValidator* validator);
    void InitDialog() override;
    void ReceiveMessage(XMessage* message) override;
    void FileDoubleClicked(char const* path) override;
    // Asks the validator, then before an existing file is replaced; completes with 1.
    void SaveFile(char const* path);
};

class XSelectFolderDialog : public XFileDialog
{
public:
    XSelectFolderDialog(char const* title, char const* path, XFileNameValidator* validator);
    void InitDialog() override;
    void ReceiveMessage(XMessage* message) override;
};
