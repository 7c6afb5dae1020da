#include "gui/views/XStandardChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"

namespace {

XChooserRunner gRunner = nullptr;

bool runChooser(XChooserRequest const& request, XString& chosen)
{
    if (gRunner != nullptr)
        return gRunner(request, chosen);
    return RunToolkitChooser(request, chosen, true);
}

// The toolkit refuses relative paths; a relative start path counts from the working folder.
juce::File fileFromPath(XString const& path)
{
    if (path.Length() == 0)
        return {};
    juce::String const text = ToJuceString(path.CStr());
    if (juce::File::isAbsolutePath(text))
        return juce::File(text);
    return juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

juce::File startFile(XChooserRequest const& request, XString const& suggestedName)
{
    juce::File const start = fileFromPath(request.path);
    if (suggestedName.Length() == 0)
        return start;
    juce::File const folder = start == juce::File() ? juce::File::getCurrentWorkingDirectory() : start;
    return folder.getChildFile(ToJuceString(suggestedName.CStr()));
}

int chooserFlags(XChooserKind kind)
{
    using Browser = juce::FileBrowserComponent;
    switch (kind) {
    case XChooserKind::SaveFile:
        return Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;
    case XChooserKind::Folder:
        return Browser::openMode | Browser::canSelectDirectories;
    case XChooserKind::OpenFile:
        break;
    }
    return Browser::openMode | Browser::canSelectFiles;
}

} // namespace

juce::String ChooserPatterns(XString const& filters)
{
    juce::StringArray patterns;
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(filters.Length());
    // Items alternate: description, pattern, description, pattern, ...
    for (bool isPattern = false; pos < length; isPattern = !isPattern) {
        XString const item = filters.GetNextWord(&pos, '|');
        if (!isPattern)
            continue;
        juce::StringArray words;
        words.addTokens(ToJuceString(item.CStr()), ";", "");
        for (juce::String word : words) {
            word = word.trim();
            if (word == "*.*")
                word = "*";
            if (word.isNotEmpty())
                patterns.addIfNotAlreadyThere(word);
        }
    }
    if (patterns.isEmpty() || patterns.contains("*"))
        return "*";
    return patterns.joinIntoString(";");
}

namespace {

// The desktop's own dialog (another program the toolkit starts), waited for in the modal
// step; the empty file when it was cancelled or the program quits first.
juce::File runDesktopChooser(juce::FileChooser& chooser, int flags)
{
    struct Outcome
    {
        bool done = false;
        juce::File result;
    };
    // Shared with the callback, which the toolkit may still hold when the loop ends early.
    auto outcome = std::make_shared<Outcome>();
    chooser.launchAsync(flags, [outcome](juce::FileChooser const& finished) {
        outcome->result = finished.getResult();
        outcome->done = true;
    });
    while (!outcome->done && XGuiModalStep()) {
    }
    return outcome->done ? outcome->result : juce::File();
}

// The toolkit's own chooser window, put together here rather than by the toolkit's chooser
// so that it is set up before it shows: kept above and centred over the main window (the
// toolkit centres it on the screen and leaves it without an owner), named and marked a
// modal dialog for the desktop.
juce::File runChooserWindow(juce::String const& title, juce::File const& start, juce::String const& patterns,
                            int flags)
{
    using Browser = juce::FileBrowserComponent;
    bool const files = (flags & Browser::canSelectFiles) != 0;
    bool const folders = (flags & Browser::canSelectDirectories) != 0;
    juce::WildcardFileFilter filter(files ? patterns : juce::String(), folders ? "*" : juce::String(), {});
    Browser browser(flags, start, &filter, nullptr);
    juce::FileChooserDialogBox box(title, {}, browser, (flags & Browser::warnAboutOverwriting) != 0,
                                   browser.findColour(juce::AlertWindow::backgroundColourId), nullptr);
    XGuiApp* app = XGuiApp::Instance();
    XQView* owner = app != nullptr ? app->GetMainWindow() : nullptr;
    if (owner != nullptr && !owner->isShowing())
        owner = nullptr;
    box.centreWithDefaultSize(owner);
    XSetOwner(box, owner);
    XSetWindowTitle(box, title);
    XMarkModalDialog(box);
    // 0: cancelled, closed, or the program quits first.
    if (XRunModalLoop(box) == 0 || browser.getNumSelectedFiles() == 0)
        return {};
    return browser.getSelectedFile(0);
}

} // namespace

bool RunToolkitChooser(XChooserRequest const& request, XString& chosen, bool platformBox)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !XHaveDisplay())
        return false;
    XString const suggested = request.kind == XChooserKind::SaveFile ? chosen : XString();
    juce::String const patterns = request.kind == XChooserKind::Folder ? juce::String("*")
                                                                        : ChooserPatterns(request.filters);
    juce::String const title = ToJuceString(request.title.CStr());
    juce::File const start = startFile(request, suggested);
    juce::File result;
    if (platformBox && juce::FileChooser::isPlatformDialogAvailable()) {
        juce::FileChooser chooser(title, start, patterns, true);
        result = runDesktopChooser(chooser, chooserFlags(request.kind));
    } else {
        result = runChooserWindow(title, start, patterns, chooserFlags(request.kind));
    }
    if (result == juce::File())
        return false;
    chosen = FromJuceString(result.getFullPathName());
    return true;
}

int32_t StandardGetFile(XString filters, XString& chosen, XString title, XString path)
{
    XChooserRequest const request{XChooserKind::OpenFile, filters, title, path};
    return runChooser(request, chosen) ? 1 : 0;
}

int32_t StandardPutFile(XString filters, XString& name, XString title, XString path)
{
    XChooserRequest const request{XChooserKind::SaveFile, filters, title, path};
    return runChooser(request, name) ? 1 : 0;
}

int32_t StandardGetFolder(XString& chosen, XString path)
{
    XChooserRequest const request{XChooserKind::Folder, XString(), XString(), path};
    return runChooser(request, chosen) ? 1 : 0;
}

void SetChooserRunner(XChooserRunner runner)
{
    gRunner = runner;
}
