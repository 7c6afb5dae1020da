// Templates built with every view type registered, as the card panel builds its windows:
// controls, lists, text fields, menus and dialogs. Names in a template are outside text, and
// the types that look up views by name (a sizer's neighbours, a scroll bar's targets, a
// window file's views) hand them to the toolkit. Any text builds without fault, and every
// view it makes ends up in the tree or is gone again when the build ends.

#include "FuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "FuzzToolkit.h"
#include "gui/controls/XControlsModule.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XQView.h"

#include <set>
#include <vector>

namespace {

void start()
{
    fuzz::StartToolkit();
    static bool const started = [] {
        VelControls_Register();
        VelLists_Register();
        VelTextFields_Register();
        VelMenus_Register();
        VelDialogs_Register();
        return true;
    }();
    (void)started;
}

void collectViews(juce::Component& component, std::vector<XQView*>& views)
{
    for (juce::Component* child : component.getChildren()) {
        if (auto* view = dynamic_cast<XQView*>(child))
            views.push_back(view);
        collectViews(*child, views);
    }
}

// Deletes the view and every view below it. A template's views are not deleted with their
// parent, while a control deletes the views it made itself: each view is deleted before what
// lies below it, and what outlived it is deleted in turn.
void deleteSubtree(XQView* view)
{
    std::vector<XQView*> below;
    collectViews(*view, below);
    if (XQView* parent = view->GetParent())
        parent->RemoveChild(view);
    delete view;
    std::set<XQView*> alive;
    for (XQView* v : XQView::AllViews())
        alive.insert(v);
    for (XQView* v : below) {
        if (alive.count(v) != 0 && v->getParentComponent() == nullptr) {
            deleteSubtree(v);
            alive.clear();
            for (XQView* w : XQView::AllViews())
                alive.insert(w);
        }
    }
}

void deleteTree(XQView& root)
{
    std::vector<XQView*> children;
    for (juce::Component* child : root.getChildren())
        if (auto* view = dynamic_cast<XQView*>(child))
            children.push_back(view);
    for (XQView* child : children) {
        bool alive = false;
        for (XQView* v : XQView::AllViews())
            alive = alive || v == child;
        if (alive)
            deleteSubtree(child);
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::string const overlong = "\xF0\x80\x80\x81";
    return {
        // A sizer between two panes it finds by name, one of them named in overlong UTF-8.
        "view:basic\nname:left\nframe:0,0,100,200\n\nview:basic\nname:" + overlong + overlong +
            "\nframe:104,0,300,200\n\nview:sizer\nframe:100,0,104,200\naddtopleft:left\naddbottomright:" + overlong +
            overlong + "\n",
        // The few lines that wrote past the toolkit's buffer.
        "view:basic\n\nview:sizer\naddtopleft:" + overlong + overlong + overlong + overlong + "\n",
        // A scroll bar docked to its parent, scrolling a pane found anywhere below it.
        "view:basic\nname:pane\nframe:0,0,200,400\npushparent:\n\nview:basic\nname:inner Caf\xE9\nframe:0,0,50,50\n\n"
        "popparent:\n\nview:scrollbar\nframe:200,0,216,200\nresizemask:special\nscrolltarget:pane,inner Caf\xE9\n",
        // Controls and lists with labels and names of every kind.
        "view:button\nname:ok\nlabel:OK \xE2\x82\xAC\nframe:10,10,80,30\n\nview:checkbox\nlabel:\xC0\xAF\nframe:10,40,80,60\n\n"
        "view:text\nlabel:\xED\xA0\x80 half\nframe:10,70,200,90\n\nview:popupmenu\nname:choices\nframe:10,100,120,120\n\n"
        "view:scrollpane\nname:scroller\nframe:0,130,200,300\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    start();
    std::string const text(reinterpret_cast<char const*>(data), size);
    XString const source(text.c_str());

    auto const before = XQView::AllViews().GetCount();
    {
        XQView root(XRect(0, 0, 640, 480));
        TemplateParser parser("fuzz");
        parser.BuildTextIntoView(source, &root, &root);
        deleteTree(root);
    }
    FUZZ_CHECK(XQView::AllViews().GetCount() == before);
    DeleteTemplateParams();
    return 0;
}
