#include "gui/dialogs/XViewPropertiesDialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "gui/controls/XButton.h"
#include "gui/dialogs/XDialogResult.h"
#include "gui/dialogs/XNativeFileDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XQMenu.h"
#include "gui/lists/XTextEditor.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XKeys.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XUIParser.h"

XViewPropertiesDialog* XViewPropertiesDialog::s_ViewPropWnd = nullptr;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;
// Fields start below the menu and the Apply button, one every 30 pixels, with a margin on
// their left for the labels.
constexpr int kFieldLeft = 60;
constexpr int kFieldTop = 35;
constexpr int kFieldStep = 30;
constexpr int kFieldWidth = 130;
constexpr int kFieldHeight = 15;
// The editor wears the skin's one light look: its window and label colours, and the
// buttons' face for the Options popup (whose highlight is the popup's own default).
XRGB skinColourOr(char const* name, XRGB const& fallback)
{
    XRGB colour;
    return FindSkinColor(name, colour) ? colour : fallback;
}
juce::Colour const kFocusColor(230, 230, 0);
constexpr int kFocusThickness = 3;

// A whole number in the text, blanks around it allowed; false for anything else (letters,
// fractions, nothing at all, or a number out of range).
bool parseInteger(XString const& text, int& out)
{
    juce::String const trimmed = ToJuceString(text.CStr()).trim();
    if (trimmed.isEmpty())
        return false;
    char const* start = trimmed.toRawUTF8();
    char* end = nullptr;
    errno = 0;
    long long const value = std::strtoll(start, &end, 10);
    if (end == start || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseBoolean(XString const& text, bool& out)
{
    juce::String const trimmed = ToJuceString(text.CStr()).trim();
    if (trimmed == "1" || trimmed.equalsIgnoreCase("true")) {
        out = true;
        return true;
    }
    if (trimmed == "0" || trimmed.equalsIgnoreCase("false")) {
        out = false;
        return true;
    }
    return false;
}

// The text a field shows for the attribute of the element; empty when the state has no
// such element.
juce::String shownText(XViewPropertiesDialog::AttributeType type, juce::XmlElement const* element,
                       XString const& attribute)
{
    if (element == nullptr)
        return {};
    juce::String const name = ToJuceString(attribute.CStr());
    switch (type) {
    case XViewPropertiesDialog::kAttributeInteger:
        return juce::String(element->getIntAttribute(name, 0));
    case XViewPropertiesDialog::kAttributeString:
        return element->getStringAttribute(name);
    case XViewPropertiesDialog::kAttributeBoolean:
        return element->getBoolAttribute(name, false) ? "1" : "0";
    }
    return {};
}

// Writes the text into the attribute as its type reads it; false (nothing written) for a
// text the type cannot take.
bool writeAttribute(XViewPropertiesDialog::AttributeType type, juce::XmlElement& element, XString const& attribute,
                    XString const& text)
{
    juce::Identifier const name(ToJuceString(attribute.CStr()));
    switch (type) {
    case XViewPropertiesDialog::kAttributeInteger: {
        int value = 0;
        if (!parseInteger(text, value))
            return false;
        element.setAttribute(name, value);
        return true;
    }
    case XViewPropertiesDialog::kAttributeString:
        element.setAttribute(name, ToJuceString(text.CStr()));
        return true;
    case XViewPropertiesDialog::kAttributeBoolean: {
        bool value = false;
        if (!parseBoolean(text, value))
            return false;
        element.setAttribute(name, value ? "1" : "0");
        return true;
    }
    }
    return false;
}

void repaintNow(XQView* window)
{
    if (window == nullptr)
        return;
    window->repaint();
    window->ForceUpdate();
}

// The part of a chosen path after its last separator: window files are looked up by name in
// the skins' "ui" folders, wherever the file was picked.
XString fileNameOf(XString path)
{
    XString name;
    path.GetFileName(name);
    return name;
}

// Lets the user pick the window's file with the chooser, starting where the window's file
// is saved; the chosen file's name becomes the window's file name. False when there is no
// window or the user cancelled.
template <class Chooser>
bool pickUIFile(XQPopupWindow* window, char const* title)
{
    if (window == nullptr)
        return false;
    XString const path = XResourceMgr::Instance()->ResolveUIFilePath(window->GetUIFileName(), true);
    Chooser chooser(title, path.CStr());
    if (chooser.DoModal() != kXDialogOK)
        return false;
    window->SetUIFileName(fileNameOf(chooser.GetSelectedFile()));
    return true;
}

XQView* windowOf(XQView* view)
{
    return view != nullptr ? view->GetTopLevelView() : nullptr;
}

} // namespace

// ---- The one editor -------------------------------------------------------------------------

void XViewPropertiesDialog::openForGlobalEditing()
{
    if (s_ViewPropWnd == nullptr) {
        s_ViewPropWnd = new XViewPropertiesDialog;
        s_ViewPropWnd->Initialize();
    }
    s_ViewPropWnd->Show();
}

void XViewPropertiesDialog::setActiveView(XQView* view)
{
    XViewPropertiesDialog* const editor = s_ViewPropWnd;
    if (editor == nullptr)
        return;
    // Pressing the editor's own menu or button must not make them the view being edited.
    if (view != nullptr && view->GetTopLevelView() == editor)
        return;
    XQView* const previousWindow = windowOf(editor->m_ActiveView.getComponent());
    editor->m_ActiveView = view;
    editor->ActiveViewChanged();
    XQView* const newWindow = windowOf(view);
    if (previousWindow != nullptr && previousWindow != newWindow)
        repaintNow(previousWindow); // erases the old frame
    repaintNow(newWindow);
}

bool XViewPropertiesDialog::TakePress(XQView* view)
{
    XViewPropertiesDialog* const editor = s_ViewPropWnd;
    if (editor == nullptr || view == nullptr || view->GetTopLevelView() == editor)
        return false;
    setActiveView(view);
    return editor->isVisible();
}

bool XViewPropertiesDialog::closeGlobalEditing()
{
    XViewPropertiesDialog* const editor = s_ViewPropWnd;
    if (editor == nullptr || !editor->isVisible())
        return false;
    editor->Hide();
    return true;
}

XQView* XViewPropertiesDialog::getActiveView()
{
    return s_ViewPropWnd != nullptr ? s_ViewPropWnd->m_ActiveView.getComponent() : nullptr;
}

void XViewPropertiesDialog::paintFocusForWindow(XQPopupWindow* window, juce::Graphics& g)
{
    XViewPropertiesDialog* const editor = s_ViewPropWnd;
    if (editor == nullptr || window == nullptr || !editor->isVisible())
        return;
    XQView* const view = editor->m_ActiveView.getComponent();
    if (view == nullptr || windowOf(view) != window)
        return;
    // Around the part of the view that its window shows, not the whole view: a list's column
    // strips are 16,000,000 pixels tall and a text field's inner strip as wide, and the
    // toolkit's rasteriser scales a rectangle's edges by 256 in an int, which such a frame
    // overflows. A view scrolled out of sight gets no frame.
    XRect const visible = view->GetVisBounds();
    if (visible.right <= visible.left || visible.bottom <= visible.top)
        return;
    juce::Rectangle<int> const shown(visible.left, visible.top, visible.right - visible.left,
                                     visible.bottom - visible.top);
    juce::Point<int> const at = view->getScreenPosition() - window->getScreenPosition();
    g.setColour(kFocusColor);
    // Around the view, not on it: a small control would be hidden under its own frame.
    g.drawRect((shown + at).expanded(kFocusThickness), kFocusThickness);
}

void XViewPropertiesDialog::DestroyInstance()
{
    XViewPropertiesDialog* const editor = s_ViewPropWnd;
    s_ViewPropWnd = nullptr;
    delete editor;
}

// ---- Set-up ---------------------------------------------------------------------------------

XViewPropertiesDialog::XViewPropertiesDialog() = default;

XViewPropertiesDialog::~XViewPropertiesDialog()
{
    if (s_ViewPropWnd == this)
        s_ViewPropWnd = nullptr;
    juce::Desktop::getInstance().removeFocusChangeListener(&m_KeysWatcher);
    clearAttributeEditors();
    // The window leaves the views added to it alone; these two are the editor's own.
    delete m_Options;
    delete m_Apply;
}

void XViewPropertiesDialog::Initialize()
{
    SetWindowTitle("Properties");
    SetTemplateBackColor(skinColourOr("windowBackground", XRGB(236, 239, 243, 255)));
    SetDesktopWindowFlags(GetDesktopWindowFlags() | kXWindowNativeTitle);
    XQPopupWindow::Initialize();
    // The editor's window takes keys only through its fields and itself as their parent.
    // Wanting the focus for itself, it took it back from the field just clicked as soon as
    // the display reported the window focused, so the first text typed after working in
    // another window went nowhere.
    setWantsKeyboardFocus(false);
    juce::Desktop::getInstance().addFocusChangeListener(&m_KeysWatcher);
    BuildGUI();
}

void XViewPropertiesDialog::BuildGUI()
{
    XRect frame(0, 0, kWidth, kHeight);
    CenterRectOverRect(frame, XDesktop::Instance()->GetScreenRect(*this));
    SetFrame(frame);

    XQView* const content = getContentComponent();
    XRect const bounds = content->GetBounds();

    m_Options = new XPopupMenu(XRect(3, 3, 123, 27), nullptr, nullptr);
    m_Options->SetLabel("Options");
    // Made in code, the control has no description to give it colours: the buttons' light
    // face with dark text.
    m_Options->SetBackColors(skinColourOr("buttonDim", XRGB(223, 224, 225, 255)), m_Options->GetBackHighlightColor());
    m_Options->SetTemplateForeColor(gBlackRGB);
    auto* menu = new XQMenu("Options", false);
    menu->AddSignalItem("Reload", this, &XViewPropertiesDialog::ReloadUI);
    menu->AddSignalItem("Open...", this, &XViewPropertiesDialog::OpenUI);
    menu->AddSpacer();
    menu->AddSignalItem("Save", this, &XViewPropertiesDialog::SaveUI);
    menu->AddSignalItem("Save As...", this, &XViewPropertiesDialog::SaveUIAs);
    m_Options->SetContextMenu(menu);
    // A tab stop: it takes the keys when Tab comes to it, or they would stay in the field
    // Tab left while the mark showed on the menu.
    m_Options->setWantsKeyboardFocus(true);
    content->AddChild(m_Options);

    m_Apply = new XButton(XRect(bounds.right - 60, bounds.top + 3, bounds.right - 3, bounds.top + 25), "Apply");
    m_Apply->SetResizeMask(kXResizeRight | kXResizeTop);
    content->AddChild(m_Apply);
    m_Apply->clickSignal.connect(this, &XViewPropertiesDialog::applyChanges);
}

// ---- The keyboard ---------------------------------------------------------------------------

bool XViewPropertiesDialog::KeysWatcher::keyPressed(juce::KeyPress const& key, juce::Component* field)
{
    juce::ModifierKeys const modifiers = key.getModifiers();
    if (!key.isKeyCode(juce::KeyPress::tabKey) || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;
    m_Editor.moveKeys(field, modifiers.isShiftDown());
    return true;
}

void XViewPropertiesDialog::KeysWatcher::globalFocusChanged(juce::Component* focused)
{
    m_Editor.noteKeysOutside(focused);
    // A field with the keys draws its own ring; the menu or the button that had the keys
    // before must not keep its mark.
    if (m_Editor.isField(focused))
        m_Editor.SetFocusChild(nullptr);
}

bool XViewPropertiesDialog::isField(juce::Component const* component) const
{
    if (component == nullptr)
        return false;
    for (AttributeEditorPair const* pair : m_AttributeEditors)
        if (pair->editor == component)
            return true;
    return false;
}

bool XViewPropertiesDialog::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // The window's own Tab goes round its views alone, which the fields are not: from the
    // button it skipped them, and from a field it marked the menu while the keys stayed.
    if (key == kXKeyTab && !modifiers.HasControl() && !modifiers.HasAlt()) {
        juce::Component* from = GetFocusChild();
        if (from == nullptr)
            from = juce::Component::getCurrentlyFocusedComponent();
        moveKeys(from, modifiers.HasShift());
        return true;
    }
    return XQPopupWindow::KeyDown(key, modifiers);
}

void XViewPropertiesDialog::moveKeys(juce::Component* from, bool backwards)
{
    // Top to bottom as the window shows them: the menu and the button, then the fields.
    std::vector<juce::Component*> stops{m_Options, m_Apply};
    for (AttributeEditorPair const* pair : m_AttributeEditors)
        stops.push_back(pair->editor);
    stops.erase(std::remove_if(stops.begin(), stops.end(),
                               [](juce::Component* part) {
                                   return part == nullptr || !part->isShowing() || !part->isEnabled();
                               }),
                stops.end());
    if (stops.empty())
        return;
    auto const count = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        juce::Component* const stop = stops[static_cast<size_t>(i)];
        if (from != nullptr && (stop == from || stop->isParentOf(from)))
            at = i;
    }
    int const next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    juce::Component* const target = stops[static_cast<size_t>(next)];
    if (auto* view = dynamic_cast<XQView*>(target)) {
        view->MakeFocus(true);
        return;
    }
    SetFocusChild(nullptr);
    target->grabKeyboardFocus();
}

// ---- Showing --------------------------------------------------------------------------------

void XViewPropertiesDialog::noteKeysOutside(juce::Component* focused)
{
    juce::Component* const window = focused != nullptr ? focused->getTopLevelComponent() : nullptr;
    if (window != nullptr && window != this)
        m_KeysBefore = window;
}

void XViewPropertiesDialog::Show()
{
    noteKeysOutside(juce::Component::getCurrentlyFocusedComponent());
    XQPopupWindow::Show();
    repaintNow(windowOf(m_ActiveView.getComponent()));
}

void XViewPropertiesDialog::Hide()
{
    juce::ComponentPeer* const peer = getPeer();
    bool const hadKeys = hasKeyboardFocus(true) || (peer != nullptr && peer->isFocused());
    // Without a window manager nobody else gives the keyboard to another window: the display
    // leaves it on the screen's background, where no window takes keys, until a click. The
    // window that had the keys gets them before the editor goes, so that no key typed
    // meanwhile is lost.
    if (hadKeys) {
        juce::Component* back = m_KeysBefore.getComponent();
        if (back == nullptr || !back->isShowing())
            if (XGuiApp* app = XGuiApp::Instance())
                back = app->GetMainWindow();
        if (back != nullptr && back->isShowing())
            if (juce::ComponentPeer* other = back->getPeer())
                other->grabFocus();
    }
    XQPopupWindow::Hide();
    XFlushToServer();
    repaintNow(windowOf(m_ActiveView.getComponent()));
}

void XViewPropertiesDialog::Draw(XCanvas& canvas)
{
    XQPopupWindow::Draw(canvas);
    if (m_AttributeEditors.IsEmpty())
        return;
    LoadCanvasDefaults(canvas);
    canvas.SetForeColor(skinColourOr("label", gBlackRGB));
    for (AttributeEditorPair const* pair : m_AttributeEditors) {
        juce::Rectangle<int> const field = pair->editor->getBounds();
        XRect const cell(3, field.getY(), kFieldLeft - 4, field.getBottom());
        canvas.DrawString(cell, XUString(pair->label), kTextLeft | kTextVCentred, -1);
    }
}

// ---- The active view's attributes -----------------------------------------------------------

void XViewPropertiesDialog::ActiveViewChanged()
{
    XQView* const view = m_ActiveView.getComponent();
    if (view == nullptr)
        return;
    m_ViewState.deleteAllChildElements();
    m_ViewState.removeAllAttributes();
    view->Save(m_ViewState);
    clearAttributeEditors();
    view->PopulateUIProperties(this);
    repaint(); // the labels
}

void XViewPropertiesDialog::clearAttributeEditors()
{
    for (AttributeEditorPair* pair : m_AttributeEditors) {
        if (juce::Component* parent = pair->editor->getParentComponent())
            parent->removeChildComponent(pair->editor);
        delete pair->editor;
    }
    m_AttributeEditors.DeleteAllMembers();
}

void XViewPropertiesDialog::PublishAttribute(AttributeType type, XString const& element, XString const& attribute,
                                             XString const& label)
{
    int const top = kFieldTop + kFieldStep * static_cast<int>(m_AttributeEditors.GetCount());
    auto* field = new XTextEditor(XRect(kFieldLeft, top, kFieldLeft + kFieldWidth, top + kFieldHeight));
    getContentComponent()->AddChild(static_cast<juce::Component*>(field));

    auto* pair = new AttributeEditorPair;
    pair->editor = field;
    pair->element = element;
    pair->attribute = attribute;
    pair->type = type;
    pair->label = label;
    m_AttributeEditors.AddTail(pair);

    pair->shown = shownText(type, m_ViewState.getChildByName(ToJuceString(element.CStr())), attribute);
    field->setText(pair->shown, true);
    field->addKeyListener(&m_KeysWatcher);
    // The field takes Escape for itself; here it puts the editor away, as elsewhere.
    field->onEscapeKey = [] { closeGlobalEditing(); };
}

void XViewPropertiesDialog::applyChanges()
{
    XQView* const view = m_ActiveView.getComponent();
    if (view == nullptr)
        return;
    // Only the fields the user changed go into the state: an untouched field must neither
    // undo a change made to the state since nor add an element the state lacks.
    for (AttributeEditorPair* pair : m_AttributeEditors) {
        juce::String const text = pair->editor->getText();
        if (text == pair->shown)
            continue;
        juce::String const elementName = ToJuceString(pair->element.CStr());
        juce::XmlElement* element = m_ViewState.getChildByName(elementName);
        bool const created = element == nullptr;
        if (created)
            element = m_ViewState.createNewChildElement(elementName);
        if (writeAttribute(pair->type, *element, pair->attribute, FromJuceString(text))) {
            pair->shown = text;
            continue;
        }
        if (created)
            m_ViewState.removeChildElement(element, true);
        // Refused: the field goes back to what the state holds, so it shows what applies.
        pair->shown = shownText(pair->type, m_ViewState.getChildByName(elementName), pair->attribute);
        pair->editor->setText(pair->shown, true);
    }
    view->Load(m_ViewState);
    repaintNow(windowOf(view));
}

bool XViewPropertiesDialog::setFrameAttribute(char const* attribute, XString const& text)
{
    juce::XmlElement* frame = m_ViewState.getChildByName("frame");
    return frame != nullptr && writeAttribute(kAttributeInteger, *frame, attribute, text);
}

void XViewPropertiesDialog::xPosChanged(XString const& text)
{
    setFrameAttribute("x", text);
}

void XViewPropertiesDialog::yPosChanged(XString const& text)
{
    setFrameAttribute("y", text);
}

void XViewPropertiesDialog::widthChanged(XString const& text)
{
    setFrameAttribute("w", text);
}

void XViewPropertiesDialog::heightChanged(XString const& text)
{
    setFrameAttribute("h", text);
}

// ---- The window file ------------------------------------------------------------------------

XQPopupWindow* XViewPropertiesDialog::activeWindow() const
{
    return dynamic_cast<XQPopupWindow*>(windowOf(m_ActiveView.getComponent()));
}

void XViewPropertiesDialog::ReloadUI()
{
    XQPopupWindow* const window = activeWindow();
    if (window == nullptr)
        return;
    XUIParser().LoadWindow(window, window->GetUIFileName());
    // The kept state is the view as it was before the file was read; keeping it would make
    // the next Apply undo the reload.
    ActiveViewChanged();
    repaintNow(window);
}

void XViewPropertiesDialog::SaveUI()
{
    XQPopupWindow* const window = activeWindow();
    if (window == nullptr)
        return;
    if (XResourceMgr::Instance()->ResolveUIFilePath(window->GetUIFileName(), true).Length() == 0) {
        XQErrorDialog box(XUString("Save"), XUString("This window has no window file to be saved in. Choose one "
                                                     "with \"Save As...\"."));
        box.DoModal(this);
        return;
    }
    XUIParser().SaveWindow(window, window->GetUIFileName());
}

void XViewPropertiesDialog::OpenUI()
{
    if (pickUIFile<XNativeOpenFileDialog>(activeWindow(), "Load UI File..."))
        ReloadUI();
}

void XViewPropertiesDialog::SaveUIAs()
{
    if (pickUIFile<XNativeSaveFileDialog>(activeWindow(), "Save UI As..."))
        SaveUI();
}
