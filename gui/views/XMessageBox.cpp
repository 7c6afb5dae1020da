/*
 * Builds a toolkit alert with one OK button and places it over the main window or the primary
 * screen. It then puts it on the desktop owned by the main window, names it, marks it a modal
 * dialog and runs the framework's modal loop until it is answered. Without a message manager or a
 * desktop, the text is only logged.
 */
#include "gui/views/XMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "foundation/XLog.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"

namespace {

juce::MessageBoxIconType iconFor(XMessageBoxStyle style)
{
    switch (style) {
    case kXMessageBoxInfo:
        return juce::MessageBoxIconType::InfoIcon;
    case kXMessageBoxWarning:
    // Errors show the warning icon too; plain and any other value get none.
    case kXMessageBoxError:
        return juce::MessageBoxIconType::WarningIcon;
    case kXMessageBoxPlain:
        break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

std::unique_ptr<juce::AlertWindow> makeWindow(XMessageBoxStyle style, XString const& title, XString const& text)
{
    auto window = std::make_unique<juce::AlertWindow>(ToJuceString(title.CStr()), ToJuceString(text.CStr()),
                                                      iconFor(style));
    // Return and Escape both press OK, whose result is 1.
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    return window;
}

} // namespace

int32_t XMessageBox(XMessageBoxStyle style, XString title, XString text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !XDesktopAvailable()) {
        WriteLog("%s: %s", title.CStr(), text.CStr());
        std::fprintf(stderr, "%s: %s\n", title.CStr(), text.CStr());
        return 1;
    }
    std::unique_ptr<juce::AlertWindow> window = makeWindow(style, title, text);
    XGuiApp* app = XGuiApp::Instance();
    XQView* owner = app != nullptr ? app->GetMainWindow() : nullptr;
    // With no shown main window and no primary display, the box keeps the toolkit's position.
    if (owner != nullptr && owner->isShowing())
        window->centreAroundComponent(owner, window->getWidth(), window->getHeight());
    else if (juce::Displays::Display const* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        window->setCentrePosition(screen->userArea.getCentre());
    // The box draws its own title, as the toolkit's alerts do; the desktop gets it as every
    // window's, and the box says that it is a modal dialog.
    XAddToDesktop(*window, window->getLookAndFeel().getAlertBoxWindowFlags(), owner);
    // The title and the modal mark need the native window that XAddToDesktop made. The mark is set
    // before the box is shown, as a window manager reads it when the window is mapped.
    XSetWindowTitle(*window, ToJuceString(title.CStr()));
    XMarkModalDialog(*window);
    window->setVisible(true);
    XRunModalLoop(*window);
    return 1;
}
