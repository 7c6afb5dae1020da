/*
 * Wraps the platform choosers: the open and save dialogs pass their filter list, title and start
 * path to StandardGetFile or StandardPutFile, and the folder dialog passes its start folder to
 * StandardGetFolder. A chooser answering 0 counts as a cancel and leaves the earlier choice as it
 * was; otherwise the chosen path is kept and kXDialogOK returned.
 */
#include "gui/dialogs/XNativeFileDialog.h"

#include "gui/dialogs/XDialogResult.h"
#include "gui/views/XStandardChoosers.h"

XNativeFileDialog::XNativeFileDialog(char const* title, char const* path) : m_Title(title), m_Path(path) {}

XNativeFileDialog::~XNativeFileDialog() = default;

void XNativeFileDialog::SetTitle(char const* title)
{
    m_Title = title;
}

void XNativeFileDialog::SetPath(char const* path)
{
    m_Path = path;
}

void XNativeFileDialog::AddFilter(char const* description, char const* pattern)
{
    // Filters build up in one string: two calls give, for example, "Wave Files|*.wav|All|*.*|".
    m_Filters << description << "|" << pattern << "|";
}

void XNativeFileDialog::ClearFilters()
{
    m_Filters = XString();
}

XString XNativeFileDialog::GetSelectedFile() const
{
    return m_SelectedFile;
}

XString const& XNativeFileDialog::FiltersToRun()
{
    // The default is stored in the member, not a copy, so a later AddFilter appends after the
    // default entry.
    if (m_Filters.Length() == 0)
        m_Filters = kDefaultFilters;
    return m_Filters;
}

int32_t XNativeOpenFileDialog::DoModal()
{
    XString chosen;
    if (StandardGetFile(FiltersToRun(), chosen, m_Title, m_Path) == 0)
        return kXDialogCancel;
    m_SelectedFile = chosen;
    return kXDialogOK;
}

int32_t XNativeSaveFileDialog::DoModal()
{
    XString name;
    if (StandardPutFile(FiltersToRun(), name, m_Title, m_Path) == 0)
        return kXDialogCancel;
    m_SelectedFile = name;
    return kXDialogOK;
}

XNativeOpenFolderDialog::XNativeOpenFolderDialog(char const* startFolder) : m_StartFolder(startFolder) {}

void XNativeOpenFolderDialog::SetStartFolder(char const* folder)
{
    m_StartFolder = folder;
}

int32_t XNativeOpenFolderDialog::DoModal()
{
    XString chosen;
    if (StandardGetFolder(chosen, m_StartFolder) == 0)
        return kXDialogCancel;
    m_SelectedFolder = chosen;
    return kXDialogOK;
}
