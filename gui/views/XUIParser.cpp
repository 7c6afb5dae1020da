#include "gui/views/XUIParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"

void XUIParser::LoadWindow(XQPopupWindow* window, XString const& name)
{
    if (window == nullptr)
        return;
    XString const path = XResourceMgr::Instance()->ResolveUIFilePath(name, false);
    if (path.Length() == 0)
        return;
    std::unique_ptr<juce::XmlElement> const root = juce::parseXML(juce::File(ToJuceString(path.CStr())));
    if (root != nullptr)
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
    juce::File const file(ToJuceString(path.CStr()));
    file.getParentDirectory().createDirectory();
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    root.writeTo(file, format);
}

void XUIParser::SaveView(juce::XmlElement* element, XQView* view)
{
    if (element != nullptr && view != nullptr)
        view->Save(*element);
}
