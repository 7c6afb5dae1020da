#pragma once
// XUIParser: a window's XML window file. The window writes and reads its own elements
// (XQView::Save and Load); this class owns the file around them: where it lies (a skin's
// "ui" folder, found by the resource manager from the window's file name), its root
// element "Window" and its UTF-8 encoding.

#include "foundation/XString.h"

class XQPopupWindow;
class XQView;
namespace juce { class XmlElement; }

class XUIParser
{
public:
    XUIParser() = default;

    // Reads the window's file (the first skin that has it) into the window; nothing when
    // there is no such file or it cannot be read.
    void LoadWindow(XQPopupWindow* window, XString const& name);
    // Writes the window into its file in the first skin's "ui" folder, making the folder
    // and replacing the file; nothing for a null window or a name without a path.
    void SaveWindow(XQPopupWindow* window, XString const& name);
    // The view's own form into the element.
    void SaveView(juce::XmlElement* element, XQView* view);
};
