/*
 * Carries out CFileDialog::DoModal. The dialog's settings go into an AfxFileDialogRequest, which
 * is handed to the handler installed with AfxSetFileDialogHandler or, when none is set, to a
 * built-in Open/Save dialog built from an in-code template in pixels. The built-in dialog lists
 * one folder at a time through Show, which fills the file list, the entries behind its rows and
 * the chain of folders above it. The name box, list, folder box and type box all lead into Show or
 * Take. Take ends the dialog with the chosen path and remembers its folder for the next dialog.
 */
#include "FileDialog.h"

#include "ComboBox.h"
#include "Dialog.h"
#include "Edit.h"
#include "ListCtrl.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <strings.h>

namespace {

// Guards the handler so it can be set from any thread.
std::mutex gHandlerLock;

AfxFileDialogHandler& Handler()
{
    static AfxFileDialogHandler handler;
    return handler;
}

// The folder the last file was chosen in, where the next dialog opens (main thread only).
std::string& LastFolder()
{
    // Allocated once and never freed, so it stays valid to the end of the program.
    static auto* folder = new std::string;
    return *folder;
}

// Controls of the dialog, in tab order.
enum : int {
    kFolderBox = 1137,  // the folder shown, and the folders above it
    kFileList = 1120,
    kNameBox = 1152,
    kTypeBox = 1136,    // the filter's entries
};

// One entry of a filter: "Firmware image (*.tvd)" and its patterns.
struct FileType {
    std::string description;
    std::vector<std::string> patterns;
};

// "Description|*.a;*.b|Other|*.c||": one type per pair; none gives every file.
std::vector<FileType> TypesOf(const std::string& filter)
{
    // Splits on every '|'. "A|*.a;*.b|B|*.c||" gives A, *.a;*.b, B, *.c and one empty part, which
    // makes the pairs A and B and drops the odd empty part. An empty pair ends the list early, so
    // any types after "||" are ignored.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t bar; (bar = filter.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(filter.substr(from, bar - from));
    if (from < filter.size())
        parts.push_back(filter.substr(from));
    std::vector<FileType> types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        FileType type{parts[i], {}};
        std::string patterns = parts[i + 1];
        // Patterns are split on ';' with empty pieces skipped, so "*.a;;*.b" gives *.a and *.b. A
        // type whose patterns are all empty keeps none and then matches no file.
        for (size_t at = 0; at <= patterns.size();) {
            const size_t semicolon = std::min(patterns.find(';', at), patterns.size());
            if (semicolon > at)
                type.patterns.push_back(patterns.substr(at, semicolon - at));
            at = semicolon + 1;
        }
        types.push_back(type);
    }
    if (types.empty())
        types.push_back(FileType{"All files (*.*)", {"*"}});
    return types;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder, and a dangling link
    // counts as not existing.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The class library's Open and Save dialog: the folder's folders and the files of the
// chosen type, a name typed or chosen, as the system's own file dialog works.
class CFileOpenDialog : public CDialog {
public:
    explicit CFileOpenDialog(const AfxFileDialogRequest& request)
        : CDialog(0, nullptr), m_request(request), m_types(TypesOf(request.filter))
    {
    }

    std::string Chosen() const { return m_chosen; }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The four members are bound to the template's controls by ID, so this must come before
        // any use of them.
        AfxSubclassDlgItem(m_folders, kFolderBox, this);
        AfxSubclassDlgItem(m_list, kFileList, this);
        AfxSubclassDlgItem(m_name, kNameBox, this);
        AfxSubclassDlgItem(m_typeBox, kTypeBox, this);
        // Lets the list call OpenRow and Up back on this dialog.
        m_list.m_owner = this;
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 320);
        m_list.InsertColumn(1, "Type", LVCFMT_LEFT, 130);
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        for (const FileType& type : m_types)
            m_typeBox.AddString(type.description.c_str());
        m_typeBox.SetCurSel(0);

        std::string start = m_request.fileName;
        // A bare name gives no folder, and the dialog then opens where the last file was chosen.
        if (start.find('/') == std::string::npos)
            start.clear();
        std::string folder = !start.empty() ? std::filesystem::path(start).parent_path().string() : LastFolder();
        std::error_code noFolder;
        // With the error-code overload, a failing current_path yields an empty path; Show cannot
        // list that, so the root is tried next.
        if (folder.empty() || !IsFolder(folder))
            folder = std::filesystem::current_path(noFolder).string();
        // This first Show fails silently, because no folder has been shown yet.
        if (!Show(folder))
            Show("/");
        m_name.SetWindowText(std::filesystem::path(m_request.fileName).filename().string().c_str());
        ::SetFocus(m_name.m_hWnd);
        m_name.SetSel(0, -1);
        return FALSE;  // the focus is in the name box
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kFolderBox) {
            const int chosen = m_folders.GetCurSel();
            // Show fills the folder box and m_chain in the same order, root first, so the chosen
            // row indexes m_chain.
            if (chosen >= 0 && chosen < static_cast<int>(m_chain.size()))
                Show(m_chain[static_cast<size_t>(chosen)]);
            return TRUE;
        }
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kTypeBox) {
            // A new type only lists the current folder again under the new patterns.
            Show(m_folder);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kFileList) && header->code == LVN_ITEMCHANGED) {
            // A file chosen in the list is the name to open.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Only a row becoming selected counts, and a folder's row leaves the name box as it
            // is.
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
                const Entry* entry = EntryOf(change->iItem);
                if (entry && !entry->folder)
                    m_name.SetWindowText(entry->name.c_str());
            }
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }

    // Open (the button, or Enter anywhere in the dialog).
    void OnOK() override
    {
        const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
        // Enter in the list with a row selected opens that row rather than the typed name.
        if (::GetFocus() == m_list.m_hWnd && row >= 0) {
            OpenRow(row);
            return;
        }
        CString typed;
        m_name.GetWindowText(typed);
        std::string name = typed.Str();
        // Outer spaces are trimmed, then one pair of surrounding quotes, so `  "a b.txt" ` becomes
        // a b.txt. An all-space name ends up empty, since find_first_not_of gives npos and
        // erase(0, npos) clears the string.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        if (name.empty()) {
            // With no name, Open acts on the selected row if there is one, and otherwise does
            // nothing.
            if (row >= 0)
                OpenRow(row);
            return;
        }
        Take(name);
    }

    // A folder's row opens the folder; a file's row is the choice.
    void OpenRow(int row)
    {
        const Entry* entry = EntryOf(row);
        if (!entry)
            return;
        if (entry->folder)
            Show(Joined(entry->name));
        else
            Take(entry->name);
    }

    void Up()
    {
        const std::string parent = std::filesystem::path(m_folder).parent_path().string();
        // At the root, parent_path gives the root again, and a relative folder with no parent
        // gives an empty path; both leave the listing unchanged.
        if (!parent.empty() && parent != m_folder)
            Show(parent);
    }

private:
    struct Entry {
        std::string name;
        bool folder;
    };

    // The list of the dialog: a double click opens a row, Backspace goes up a folder.
    class CFileList : public CListCtrl {
    public:
        CFileOpenDialog* m_owner = nullptr;
        void OnLButtonDblClk(UINT, CPoint)
        {
            // Acts on the selected row, not on the point that was clicked.
            const int row = GetNextItem(-1, LVNI_SELECTED);
            if (m_owner && row >= 0)
                m_owner->OpenRow(row);
        }
        void OnKeyDown(UINT key, UINT repeat, UINT flags)
        {
            if (key == VK_BACK && m_owner)
                m_owner->Up();
            else
                CListCtrl::OnKeyDown(key, repeat, flags);
        }
        DECLARE_MESSAGE_MAP()
    };

    const Entry* EntryOf(int row) const
    {
        // Each row carries the index of its entry as item data; a negative row maps past the end
        // and yields null.
        const DWORD_PTR index = row >= 0 ? m_list.GetItemData(row) : m_entries.size();
        return index < m_entries.size() ? &m_entries[index] : nullptr;
    }

    std::string Joined(const std::string& name) const
    {
        // lexically_normal resolves '.' and '..' as text only, so in /home/a the name "../b" gives
        // /home/b without the disk being read.
        if (!name.empty() && name.front() == '/')
            return std::filesystem::path(name).lexically_normal().string();
        return (std::filesystem::path(m_folder) / name).lexically_normal().string();
    }

    // The typed or chosen name: a folder is opened, a file is the choice; a file that must
    // exist and does not is said so, and the dialog stays.
    void Take(const std::string& name)
    {
        std::string path = Joined(name);
        // A trailing '/' survives lexically_normal, so it is cut here for every path except the
        // root "/".
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (IsFolder(path)) {
            Show(path);
            m_name.SetWindowText("");
            return;
        }
        // A name without an extension gets the default one when only that names a file.
        if (!Exists(path) && !m_request.defaultExtension.empty() &&
            std::filesystem::path(path).extension().empty() && Exists(path + "." + m_request.defaultExtension))
            path += "." + m_request.defaultExtension;
        // With default extension tvd, "fw" has already become fw.tvd only if fw was missing and
        // fw.tvd existed. Only an Open dialog with OFN_FILEMUSTEXIST refuses a missing file; a
        // Save dialog takes any path that is not a folder.
        if (m_request.open && (m_request.flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
            const std::string text = name + "\nFile not found.\nCheck the file name and try again.";
            ::MessageBoxA(m_hWnd, text.c_str(), Caption().c_str(), MB_OK | MB_ICONWARNING);
            ::SetFocus(m_name.m_hWnd);
            m_name.SetSel(0, -1);
            return;
        }
        m_chosen = path;
        // Remembered for the next dialog opened in this process.
        LastFolder() = std::filesystem::path(path).parent_path().string();
        EndDialog(IDOK);
    }

    std::string Caption() const
    {
        return !m_request.title.empty() ? m_request.title : m_request.open ? "Open" : "Save As";
    }

    bool Matches(const std::string& name) const
    {
        // No selection (-1) counts as the first type, and an index past the end counts as the
        // last; m_types is never empty, because TypesOf always adds a type.
        const int type = std::max(0, m_typeBox.GetCurSel());
        // FNM_CASEFOLD ignores case, so *.tvd matches FW.TVD.
        for (const std::string& pattern : m_types[static_cast<size_t>(std::min<int>(type, static_cast<int>(m_types.size()) - 1))].patterns)
            if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                return true;
        return false;
    }

    // Lists `folder`: its folders, then its files of the chosen type, each by name, hidden
    // ones left out. A folder that cannot be read is said so and the dialog stays where it was.
    bool Show(const std::string& folder)
    {
        std::error_code error;
        std::vector<Entry> entries;
        std::filesystem::directory_iterator it(folder, error);
        // Both opening and advancing report failure through `error`, which ends the loop; a
        // failure midway throws away the entries gathered so far.
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Names starting with '.' are hidden and skipped.
            if (name.empty() || name[0] == '.')
                continue;
            std::error_code kind;
            // If the type check fails, the entry counts as a file, which must then match the type
            // to be listed.
            const bool folderEntry = it->is_directory(kind);
            if (folderEntry || Matches(name))
                entries.push_back(Entry{name, folderEntry});
        }
        if (error) {
            // No message appears while m_folder is empty, so the first listing from OnInitDialog
            // can fail quietly and fall back.
            if (!m_folder.empty()) {
                const std::string text = folder + "\nis not accessible.\n\n" + error.message() + ".";
                ::MessageBoxA(m_hWnd, text.c_str(), Caption().c_str(), MB_OK | MB_ICONERROR);
            }
            return false;
        }
        // Folders come first, then names ordered without regard to case; names that differ only in
        // case are ordered by bytes, so "B" comes before "b".
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.folder != b.folder)
                return a.folder;
            const int order = strcasecmp(a.name.c_str(), b.name.c_str());
            return order != 0 ? order < 0 : a.name < b.name;
        });
        m_folder = folder;
        m_entries = std::move(entries);
        m_list.DeleteAllItems();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            const int row = m_list.InsertItem(static_cast<int>(i), entry.name.c_str());
            std::string extension = std::filesystem::path(entry.name).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            // Example: fw.tvd shows "TVD File", while a name with no extension, or one ending in a
            // bare dot, shows "File".
            const std::string type = entry.folder ? "File folder" : extension.size() > 1 ? extension.substr(1) + " File" : "File";
            m_list.SetItemText(row, 1, type.c_str());
            // The entry's index, read back by EntryOf; the list's own row order does not matter.
            m_list.SetItemData(row, i);
        }
        // The folder box names the folder and the folders above it, to go back up to.
        m_chain.clear();
        // For /home/a the chain becomes /, /home, /home/a. The walk stops at the root, whose
        // parent is itself, and the last step is selected.
        for (std::filesystem::path p(m_folder); !p.empty(); p = p.parent_path()) {
            m_chain.insert(m_chain.begin(), p.string());
            if (p == p.parent_path())
                break;
        }
        m_folders.ResetContent();
        for (const std::string& step : m_chain)
            m_folders.AddString(step.c_str());
        m_folders.SetCurSel(static_cast<int>(m_chain.size()) - 1);
        return true;
    }

    AfxFileDialogRequest m_request;
    std::vector<FileType> m_types;
    std::string m_folder;
    std::vector<std::string> m_chain;
    std::vector<Entry> m_entries;
    std::string m_chosen;
    CComboBox m_folders;
    CFileList m_list;
    CEdit m_name;
    CComboBox m_typeBox;
};

BEGIN_MESSAGE_MAP(CFileOpenDialog::CFileList, CListCtrl)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

INT_PTR RunOwnDialog(const AfxFileDialogRequest& request, std::string& path)
{
    AfxInitCommonControls();
    // Controls built with kStop are tab stops; the labels, which have ID -1, are not.
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE, kStop = kShown | WS_TABSTOP;
    AfxDialogTemplate dialog;
    dialog.caption = !request.title.empty() ? request.title : request.open ? "Open" : "Save As";
    // Sizes are in pixels: a 480 by 324 dialog with its controls placed in code.
    dialog.inPixels = true;
    dialog.cx = 480;
    dialog.cy = 324;
    dialog.controls = {
        {"Static", "Look in:", -1, 12, 17, 80, 16, kShown},
        {WC_COMBOBOXA, "", kFolderBox, 96, 12, 372, 24, kStop | CBS_DROPDOWNLIST},
        {WC_LISTVIEWA, "", kFileList, 12, 44, 456, 200,
         kStop | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Static", "File name:", -1, 12, 258, 84, 16, kShown},
        {WC_EDITA, "", kNameBox, 96, 254, 270, 24, kStop | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", "Files of type:", -1, 12, 290, 84, 16, kShown},
        {WC_COMBOBOXA, "", kTypeBox, 96, 286, 270, 24, kStop | CBS_DROPDOWNLIST},
        {"Button", request.open ? "Open" : "Save", IDOK, 378, 253, 90, 26, kStop | BS_DEFPUSHBUTTON},
        {"Button", "Cancel", IDCANCEL, 378, 285, 90, 26, kStop | BS_PUSHBUTTON},
    };
    CFileOpenDialog box(request);
    box.InitModalIndirect(dialog);
    // Any ending other than IDOK, such as Cancel or Escape, is a cancel.
    if (box.DoModal() != IDOK)
        return IDCANCEL;
    path = box.Chosen();
    return IDOK;
}

}  // namespace

void AfxSetFileDialogHandler(AfxFileDialogHandler handler)
{
    std::lock_guard<std::mutex> guard(gHandlerLock);
    // An empty handler brings back the built-in dialog.
    Handler() = std::move(handler);
}

// The parent window argument is unused, and null strings become empty ones.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd*)
    : m_open(openFileDialog != FALSE),
      m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : "")
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    AfxFileDialogRequest request;
    request.open = m_open;
    request.defaultExtension = m_defaultExtension;
    request.fileName = m_fileName;
    request.flags = m_ofn.Flags;
    request.filter = m_filter;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";

    AfxFileDialogHandler handler;
    {
        std::lock_guard<std::mutex> guard(gHandlerLock);
        // The handler is copied under the lock and called outside it, so a handler may itself set
        // a new handler without deadlock.
        handler = Handler();
    }
    std::string path;
    INT_PTR result = handler ? handler(request, path) : RunOwnDialog(request, path);
    // An empty path counts as a cancel even when the handler answered IDOK.
    if (result != IDOK || path.empty())
        return IDCANCEL;
    // Checked here as well, so a handler's answer is held to the must-exist rule too.
    if (m_open && (request.flags & OFN_FILEMUSTEXIST)) {
        // The dialog does not close on a name that names no file.
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            return IDCANCEL;
    }
    // m_path is set only on success.
    m_path = CString(path);
    return IDOK;
}
