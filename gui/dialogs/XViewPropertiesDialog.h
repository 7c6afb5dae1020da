#pragma once
// XViewPropertiesDialog: a small floating window for editing views while the program runs.
// Alt+F3 in any window opens it, and Alt+F3 again or Escape puts it away. While it is shown
// a mouse press on a view of another window makes that view the active one, and does
// nothing else (the view does not act on the press): the editor keeps the view's saved
// state, shows one text field per attribute the view publishes (the frame's x, y, width
// and height for every view) and frames the view with a yellow rectangle around it in its
// window. "Apply" writes the
// edited fields into the kept state and loads it back into the view. The "Options" menu
// reloads or saves the active view's whole window from or to its XML window file.
//
// There is one editor per process, made at the first Alt+F3 and then only shown and
// hidden. The view layer reaches it through its hooks, which VelDialogs_Register fills.
// Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "gui/views/XQPopupWindow.h"

class XButton;
class XPopupMenu;
class XTextEditor;

class XViewPropertiesDialog : public XQPopupWindow
{
public:
    enum AttributeType
    {
        kAttributeInteger = 0,
        kAttributeString = 1,
        kAttributeBoolean = 2,
    };

    // One published attribute: its field, where its value lives in the state (the child
    // element and its attribute), how the text is read, and the label drawn beside it.
    struct AttributeEditorPair
    {
        XTextEditor* editor = nullptr;
        XString element;
        XString attribute;
        AttributeType type = kAttributeInteger;
        XString label;
        // The text the editor last put into the field: a field still showing it was not
        // edited, and Apply leaves its attribute as the state has it.
        juce::String shown;
    };

    // ---- The one editor of the process ---------------------------------------------------
    // Shows the editor, making and setting it up the first time.
    static void openForGlobalEditing();
    // Makes the view the active one; nothing while there is no editor, and views of the
    // editor's own window are ignored.
    static void setActiveView(XQView* view);
    // A press on the view: setActiveView; true when the editor is shown and the view is not
    // its own, so that the press is the editor's alone.
    static bool TakePress(XQView* view);
    // Hides the editor when it is shown; whether it was.
    static bool closeGlobalEditing();
    // Null when there is no editor, or no active view (also once that view is gone).
    static XQView* getActiveView();
    // Every window runs this after painting its children: the yellow frame around the
    // active view (outside it, so that all of the view shows), when the editor is shown and
    // the view lies in that window.
    static void paintFocusForWindow(XQPopupWindow* window, juce::Graphics& g);
    // The editor, or null before the first Alt+F3.
    static XViewPropertiesDialog* GetInstance() { return s_ViewPropWnd; }
    // Deletes the editor; the next Alt+F3 makes a new one. For the end of a run and tests.
    static void DestroyInstance();

    XViewPropertiesDialog();
    ~XViewPropertiesDialog() override;

    // Title "Properties", a grey background, the system's title bar, then the menu and
    // the Apply button at the centre of the screen.
    void Initialize() override;
    // Both repaint the active view's window, so that its frame appears or goes. Hide gives
    // the keyboard back to the window that had it before the editor, when the editor has it.
    void Show() override;
    void Hide() override;
    // Tab and Shift+Tab go round the Options menu, Apply and the fields, top to bottom.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // The labels of the fields, in the margin on their left.
    void Draw(XCanvas& canvas) override;

    // ---- What the active view publishes --------------------------------------------------
    // One field below the others, filled from the state's child element of that name.
    void PublishAttribute(AttributeType type, XString const& element, XString const& attribute,
                          XString const& label);
    XList<AttributeEditorPair> const& GetAttributeEditors() const { return m_AttributeEditors; }
    juce::XmlElement const& GetViewState() const { return m_ViewState; }

    // ---- Commands ------------------------------------------------------------------------
    // Saves the new active view's state and rebuilds the fields from what it publishes.
    void ActiveViewChanged();
    // The edited fields into the state, then the state into the view.
    void applyChanges();
    // The active view's window from or to its XML window file; the Open and Save As forms
    // let the user pick the file first. Save for a window without a file says so.
    void ReloadUI();
    void SaveUI();
    void OpenUI();
    void SaveUIAs();
    // The frame's attributes from a text; a text that is no whole number changes nothing.
    void xPosChanged(XString const& text);
    void yPosChanged(XString const& text);
    void widthChanged(XString const& text);
    void heightChanged(XString const& text);

    XPopupMenu* GetOptionsMenu() const { return m_Options; }
    XButton* GetApplyButton() const { return m_Apply; }

private:
    // Takes Tab in the fields, and notes the other windows that get the keys.
    struct KeysWatcher : juce::FocusChangeListener, juce::KeyListener
    {
        explicit KeysWatcher(XViewPropertiesDialog& editor) : m_Editor(editor) {}
        bool keyPressed(juce::KeyPress const& key, juce::Component* field) override;
        void globalFocusChanged(juce::Component* focused) override;
        XViewPropertiesDialog& m_Editor;
    };

    void BuildGUI();
    void clearAttributeEditors();
    bool isField(juce::Component const* component) const;
    // Moves the keys, and the mark of where they go, to the next part after the one that
    // has them (before it when backwards).
    void moveKeys(juce::Component* from, bool backwards);
    // Remembers the window that has the keys, unless it is the editor's own.
    void noteKeysOutside(juce::Component* focused);
    // The active view's window when it is a popup window, else null.
    XQPopupWindow* activeWindow() const;
    bool setFrameAttribute(char const* attribute, XString const& text);

    static XViewPropertiesDialog* s_ViewPropWnd;

    XList<AttributeEditorPair> m_AttributeEditors; // owns the entries and their fields
    // Cleared by the toolkit when the view is deleted, so a window closed and deleted after
    // its view was picked leaves no dangling active view.
    juce::Component::SafePointer<XQView> m_ActiveView;
    juce::XmlElement m_ViewState{"vState"};
    XPopupMenu* m_Options = nullptr; // children of the window, deleted with it
    XButton* m_Apply = nullptr;
    KeysWatcher m_KeysWatcher{*this};
    // The last other window of the program that had the keys.
    juce::Component::SafePointer<juce::Component> m_KeysBefore;
};
