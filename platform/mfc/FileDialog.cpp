#include "FileDialog.h"

#include "ControlPaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex gHandlerLock;

AfxFileDialogHandler& Handler()
{
    static AfxFileDialogHandler handler;
    return handler;
}

// "Description|*.a;*.b|Other|*.c||" gives "*.a;*.b;*.c".
juce::String Patterns(const std::string& filter)
{
    juce::StringArray parts = juce::StringArray::fromTokens(AfxToolkitText(filter), "|", "");
    juce::StringArray patterns;
    for (int i = 1; i < parts.size(); i += 2)
        if (parts[i].isNotEmpty())
            patterns.add(parts[i]);
    return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

INT_PTR ToolkitChooser(const AfxFileDialogRequest& request, std::string& path)
{
    if (!juce::MessageManager::getInstanceWithoutCreating() ||
        !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return IDCANCEL;
    // The toolkit's own chooser rather than the desktop's, so that it has the program's look.
    juce::FileChooser chooser(juce::String(request.title), juce::File::getSpecialLocation(juce::File::userHomeDirectory),
                              Patterns(request.filter), false);
    AfxDrawWhileToolkitModal();
    const bool chosen = request.open ? chooser.browseForFileToOpen() : chooser.browseForFileToSave(true);
    if (!chosen)
        return IDCANCEL;
    path = chooser.getResult().getFullPathName().toStdString();
    return IDOK;
}

}  // namespace

void AfxSetFileDialogHandler(AfxFileDialogHandler handler)
{
    std::lock_guard<std::mutex> guard(gHandlerLock);
    Handler() = std::move(handler);
}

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
        handler = Handler();
    }
    std::string path;
    INT_PTR result = handler ? handler(request, path) : ToolkitChooser(request, path);
    if (result != IDOK || path.empty())
        return IDCANCEL;
    if (m_open && (request.flags & OFN_FILEMUSTEXIST)) {
        // The dialog does not close on a name that names no file.
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            return IDCANCEL;
    }
    m_path = CString(path);
    return IDOK;
}
