#pragma once
// CFileDialog: the standard dialog for choosing a file to open or a name to save under.
// It is one of the class library's own dialogs, as the system's is: the folders and the
// files of the chosen type ("Files of type", from the filter) in a list, a "File name" box
// that takes a name or a whole path (a folder's opens the folder), and an Open button
// that says "File not found" for a file that must exist and does not. Tests may install a
// handler that plays the user instead.

#include "Wnd.h"

#include <functional>
#include <string>

#define OFN_READONLY      0x00000001u
#define OFN_HIDEREADONLY  0x00000004u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER      0x00080000u
#define OFN_LONGNAMES     0x00200000u

// What the program asked for: the handler shows it and answers with a path.
struct AfxFileDialogRequest {
    bool open = true;
    std::string defaultExtension;
    std::string fileName;
    DWORD flags = 0;
    std::string filter;  // "Description|*.ext|...|" as the program wrote it
    std::string title;
};
// Returns IDOK with the chosen path, or IDCANCEL.
using AfxFileDialogHandler = std::function<INT_PTR(const AfxFileDialogRequest&, std::string& path)>;
void AfxSetFileDialogHandler(AfxFileDialogHandler handler);

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = 0, LPCSTR filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }

    // The parts of the request a derived dialog may change before DoModal.
    struct OpenFileName {
        DWORD Flags = 0;
        LPCSTR lpstrTitle = nullptr;
    } m_ofn;

protected:
    bool m_open;
    std::string m_defaultExtension;
    std::string m_fileName;
    std::string m_filter;
    CString m_path;
};
