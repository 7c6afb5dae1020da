/*
 * Reads and writes window files and builds dialogs from description files. LoadWindow and
 * SaveWindow ask the resource manager for a path (false to read, true to write), parse with a
 * depth limit, and hand the root element to the window's own Load or Save. BuildUI calls
 * ParseDialog for each "dialog", and ParseDialog calls AllocComponent for each "component". Every
 * dialog's window and widgets are kept together in one Built entry of m_Built. AllocComponent
 * files its widgets under the last entry and takes its background from m_CurrentDialog, so
 * ParseDialog must push the entry and set that pointer before it makes any widget.
 */
#include "gui/views/XUIParser.h"

#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XLog.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XSafeXmlReader.h"

namespace {

// Views nest a window's layout; no skin needs more levels than this.
constexpr size_t kMaxWindowFileDepth = 64;
// Dialog descriptions are three levels deep: root, dialog, component and its visual.
constexpr size_t kMaxDialogDepth = 8;

// Flags used when a built dialog is put on the desktop.
constexpr int32_t kDialogDesktopFlags = kXWindowOnTaskbar | kXWindowNativeTitle | kXWindowDropShadow;
XRGB const kDialogBack(200, 200, 200, 255);

} // namespace

// A built dialog and what the parser made for it: the toolkit does not own children.
struct XUIParser::Built
{
    // The dialog window, destroyed with its entry after all its parts.
    std::unique_ptr<XQPopupWindow> window;
    // Widgets in the order they were made; a wrapper comes before the framework control inside it.
    std::vector<std::unique_ptr<juce::Component>> parts;
};

XUIParser::XUIParser() = default;

XUIParser::~XUIParser()
{
    // Widgets first: each is still a child of its dialog or wrapper.
    for (auto& built : m_Built) {
        // Walking backwards detaches each inner control from its wrapper before the wrapper leaves
        // the dialog. Clearing parts here destroys every widget while its window still exists; the
        // windows go only when m_Built itself is destroyed after this body.
        for (auto it = built->parts.rbegin(); it != built->parts.rend(); ++it)
            if (juce::Component* parent = (*it)->getParentComponent())
                parent->removeChildComponent(it->get());
        built->parts.clear();
    }
}

void XUIParser::LoadWindow(XQPopupWindow* window, XString const& name)
{
    if (window == nullptr)
        return;
    XString const path = XResourceMgr::Instance()->ResolveUIFilePath(name, false);
    // An empty path means no skin has the file, which is not logged.
    if (path.Length() == 0)
        return;
    // Limits nesting to kMaxWindowFileDepth levels.
    std::unique_ptr<juce::XmlElement> const root =
        XSafeXmlReader::ParseFile(juce::File(ToJuceString(path.CStr())), kMaxWindowFileDepth);
    // The path names a file that exists: one that cannot be read would otherwise cost the
    // window every saved place, size, colour and label without a word.
    if (root == nullptr) {
        WriteLog("XUIParser: window file \"%s\" cannot be read; the window keeps its layout", path.CStr());
        return;
    }
    window->Load(*root);
}

void XUIParser::SaveWindow(XQPopupWindow* window, XString const& name)
{
    if (window == nullptr)
        return;
    XString const path = XResourceMgr::Instance()->ResolveUIFilePath(name, true);
    if (path.Length() == 0)
        return;
    juce::XmlElement root("Window");
    window->Save(root);
    // Whatever a view's Save wrote, the file holds only what LoadWindow reads back.
    XSafeXmlReader::MakeWritable(root);
    juce::File const file(ToJuceString(path.CStr()));
    // Makes a missing "ui" folder; a failure here shows up as the failed write below.
    file.getParentDirectory().createDirectory();
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    if (!root.writeTo(file, format))
        WriteLog("XUIParser: window file \"%s\" could not be written", path.CStr());
}

void XUIParser::SaveView(juce::XmlElement* element, XQView* view)
{
    if (element != nullptr && view != nullptr)
        view->Save(*element);
}

// ---- Dialog descriptions ------------------------------------------------------------------

XStatus XUIParser::BuildUI(char const* path)
{
    // Every outcome returns kXNoErr, so a caller cannot tell a built file from a skipped one.
    if (path == nullptr)
        return kXNoErr;
    std::unique_ptr<juce::XmlElement> const root =
        XSafeXmlReader::ParseFile(juce::File(ToJuceString(path)), kMaxDialogDepth);
    // A file whose root is not "GreyQuince" builds nothing.
    if (root == nullptr || root->getTagName() != "GreyQuince")
        return kXNoErr;
    for (auto* dialog : root->getChildWithTagNameIterator("dialog"))
        ParseDialog(dialog);
    return kXNoErr;
}

XStatus XUIParser::ParseDialog(juce::XmlElement* dialog)
{
    if (dialog == nullptr)
        return kXNoErr;
    auto built = std::make_unique<Built>();
    built->window = std::make_unique<XQPopupWindow>(nullptr, 0);
    XQPopupWindow& window = *built->window;
    // A missing attribute reads as 0, and a negative size is made positive: width="-300" gives
    // 300.
    window.setBounds(dialog->getIntAttribute("x"), dialog->getIntAttribute("y"),
                     std::abs(dialog->getIntAttribute("width")), std::abs(dialog->getIntAttribute("height")));
    window.Initialize();
    window.SetTemplateBackColor(kDialogBack);
    // Set before the components are made, so AllocComponent files them under this entry and copies
    // this dialog's back colour.
    m_CurrentDialog = &window;
    m_Built.push_back(std::move(built));

    // Unknown widget types come back null and are skipped.
    for (auto* element : dialog->getChildWithTagNameIterator("component"))
        if (juce::Component* component = AllocComponent(element))
            window.addAndMakeVisible(component);

    // The window goes on the desktop only when one is available and it is not there yet; it is
    // shown either way.
    if (XDesktopAvailable() && !window.isOnDesktop())
        XAddToDesktop(window, kDialogDesktopFlags, nullptr);
    window.setVisible(true);
    return kXNoErr;
}

juce::Component* XUIParser::AllocComponent(juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    juce::String const type = element->getStringAttribute("type");
    juce::String const name = element->getStringAttribute("name");
    int x = 0, y = 0, width = 0, height = 0;
    // Without a "visual" child the widget sits at 0,0 with zero size.
    if (juce::XmlElement const* visual = element->getChildByName("visual")) {
        x = visual->getIntAttribute("x");
        y = visual->getIntAttribute("y");
        width = visual->getIntAttribute("width");
        height = visual->getIntAttribute("height");
    }

    std::unique_ptr<juce::Component> made;
    std::vector<std::unique_ptr<juce::Component>> inner;
    if (type == "TextEditor") {
        // A password character of 0 leaves the typed text visible.
        made = std::make_unique<juce::TextEditor>(name, static_cast<juce::juce_wchar>(0));
    } else if (type == "ToggleButton") {
        made = std::make_unique<juce::ToggleButton>(name);
    } else if (type == "FilenameComponent") {
        made = std::make_unique<juce::FilenameComponent>(name, juce::File::getCurrentWorkingDirectory(), true, false,
                                                         true, "*.*", "*", "Choose your file here");
    } else if (type == "ScrollBar") {
        // Its buttons show: the style's look and feel has scroll-bar buttons.
        made = std::make_unique<juce::ScrollBar>(std::abs(height) > std::abs(width));
    } else if (type == "Slider" || type == "TextButton") {
        // The framework's own control in a plain view of the widget's size.
        auto wrapper = std::make_unique<XQView>(XRect(x, y, x + width, y + height));
        wrapper->SetName("wrapper");
        wrapper->Initialize();
        XQView* control = XQViewFactory::CreateView(type == "Slider" ? "slider" : "button");
        // The control fills the wrapper from its own origin.
        control->SetFrame(XRect(0, 0, std::abs(width), std::abs(height)));
        if (type == "TextButton")
            control->SetLabel(element->getStringAttribute("text").toRawUTF8());
        if (m_CurrentDialog != nullptr) {
            wrapper->SetTemplateBackColor(m_CurrentDialog->GetTemplateBackColor());
            control->SetTemplateBackColor(m_CurrentDialog->GetTemplateBackColor());
        }
        wrapper->AddChild(control, false);
        // The parser takes ownership of the control too, so the destructor can detach and destroy
        // it.
        inner.emplace_back(control);
        made = std::move(wrapper);
    } else {
        return nullptr;
    }
    // The final bounds use the absolute size, whatever signed size the wrapper's frame was built
    // with.
    made->setBounds(x, y, std::abs(width), std::abs(height));
    juce::Component* const result = made.get();
    // Called before any dialog, the widget goes into a windowless entry that GetDialogs leaves
    // out.
    if (m_Built.empty())
        m_Built.push_back(std::make_unique<Built>());
    Built& owner = *m_Built.back();
    owner.parts.push_back(std::move(made));
    for (auto& part : inner)
        owner.parts.push_back(std::move(part));
    return result;
}

std::vector<XQPopupWindow*> XUIParser::GetDialogs() const
{
    std::vector<XQPopupWindow*> dialogs;
    // Entries without a window, made when a widget came before any dialog, are skipped.
    for (auto const& built : m_Built)
        if (built->window != nullptr)
            dialogs.push_back(built->window.get());
    return dialogs;
}

// ---- Windows from text templates ------------------------------------------------------------

XQPopupWindow* CreatePopupWindow(XQView* parent, char const* name)
{
    // Only a child of that name that is an XQPopupWindow is reused; a child of another type leads
    // to a new window.
    if (parent != nullptr && name != nullptr)
        if (auto* existing = dynamic_cast<XQPopupWindow*>(parent->FindChild(name, false)))
            return existing;
    if (name == nullptr)
        return nullptr;
    auto* window = new XQPopupWindow(parent, 0);
    window->SetUIFileName(XString(name));
    window->Initialize();
    window->ParseTemplate(name);
    window->SetName(name);
    window->Hide();
    // Runs last, after the window is hidden, so the window is placed at its saved position before
    // the caller first shows it.
    window->LoadWindowPos();
    return window;
}
