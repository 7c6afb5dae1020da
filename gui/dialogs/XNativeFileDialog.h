#pragma once
// The native file dialogs: thin wrappers around the platform's own choosers for opening a
// file, saving one and choosing a folder. Each gathers a title, a start path and a filter
// list, runs its chooser modally and answers kXDialogOK with the chosen path kept, or
// kXDialogCancel with an earlier choice left as it was. Unlike the framework's own file
// dialogs they build no window of their own.

#include <cstdint>

#include "foundation/XString.h"

class XNativeFileDialog
{
public:
    XNativeFileDialog(char const* title, char const* path);
    virtual ~XNativeFileDialog();

    void SetTitle(char const* title);
    void SetPath(char const* path);
    // Appends one pair: description and pattern, each followed by "|" ("Wave Files|*.wav|").
    void AddFilter(char const* description, char const* pattern);
    void ClearFilters();
    XString GetSelectedFile() const;

    // Used when no filter was added.
    static constexpr char const* kDefaultFilters = "All Files (*.*)|*.*|";

protected:
    // A dialog run with no filter added takes the default list, and keeps it.
    XString const& FiltersToRun();

    XString m_Filters;
    XString m_SelectedFile;
    XString m_Title;
    XString m_Path;
};

class XNativeOpenFileDialog : public XNativeFileDialog
{
public:
    using XNativeFileDialog::XNativeFileDialog;
    virtual int32_t DoModal();
};

class XNativeSaveFileDialog : public XNativeFileDialog
{
public:
    using XNativeFileDialog::XNativeFileDialog;
    // The chooser starts with no suggested name.
    virtual int32_t DoModal();
};

class XNativeOpenFolderDialog
{
public:
    explicit XNativeOpenFolderDialog(char const* startFolder = nullptr);

    void SetStartFolder(char const* folder);
    XString GetSelectedFolder() const { return m_SelectedFolder; }
    int32_t DoModal();

private:
    XString m_SelectedFolder;
    XString m_StartFolder;
};
