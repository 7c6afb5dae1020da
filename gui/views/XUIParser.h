#pragma once
// XUIParser: a window's XML window file. The window writes and reads its own elements
// (XQView::Save and Load); this class owns the file around them: where it lies (a skin's
// "ui" folder, found by the resource manager from the window's file name), its root
// element "Window" and its UTF-8 encoding. Window files are read with the safe reader, as
// anything in a skin folder may have been edited by hand.
//
// It also builds simple dialogs of toolkit widgets from an XML dialog description (root
// "GreyQuince", one "dialog" element per window, one "component" element per widget), and
// CreatePopupWindow makes a window from a text template.

#include <memory>
#include <vector>

#include "foundation/XString.h"
#include "foundation/XTypes.h"

class XQPopupWindow;
class XQView;
namespace juce { class Component; class XmlElement; }

class XUIParser
{
public:
    XUIParser();
    // Closes the dialogs it built.
    ~XUIParser();

    // Reads the window's file (the first skin that has it) into the window; nothing when
    // there is no such file, and a log line besides when it cannot be read.
    void LoadWindow(XQPopupWindow* window, XString const& name);
    // Writes the window into its file in the first skin's "ui" folder, making the folder
    // and replacing the file; nothing for a null window or a name without a path. Only
    // characters the reader takes are written (others become U+FFFD); a failed write is
    // logged.
    void SaveWindow(XQPopupWindow* window, XString const& name);
    // The view's own form into the element.
    void SaveView(juce::XmlElement* element, XQView* view);

    // Builds one window per "dialog" of the description file; always 0, and nothing for a
    // missing or unreadable file or another root element.
    XStatus BuildUI(char const* path);
    // One dialog window with its widgets, shown. Always 0.
    XStatus ParseDialog(juce::XmlElement* dialog);
    // The widget a "component" element describes ("TextEditor", "ToggleButton",
    // "FilenameComponent", "ScrollBar", "Slider", "TextButton"), at its "visual" bounds;
    // null for any other type. The parser keeps it.
    juce::Component* AllocComponent(juce::XmlElement* component);

    // The dialogs built so far, in order.
    std::vector<XQPopupWindow*> GetDialogs() const;

private:
    struct Built;
    XQPopupWindow* m_CurrentDialog = nullptr;
    std::vector<std::unique_ptr<Built>> m_Built;
};

// The parent's child of that name, else a new hidden window built from the text template
// of that name at its saved place (the caller owns it); null for a null name.
XQPopupWindow* CreatePopupWindow(XQView* parent, char const* name);
