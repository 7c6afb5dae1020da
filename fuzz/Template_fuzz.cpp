// The text template reader: any text builds a view tree (of plain views, as nothing else is
// registered here) without fault, in bounded time, and every view it makes ends up in the
// tree or is gone again when the build ends. The argument-list reader and the rectangle and
// point readers of the same module take the same text.

#include "FuzzSupport.h"
#include "FuzzToolkit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/views/TemplateParser.h"
#include "gui/views/XQView.h"
#include "runtime/XMessage.h"

namespace {

// Deletes the views under the root, deepest first; a template's views are not deleted with
// their parent.
void deleteTree(XQView& view)
{
    while (view.getNumChildComponents() > 0) {
        juce::Component* child = view.getChildComponent(0);
        auto* childView = dynamic_cast<XQView*>(child);
        FUZZ_CHECK(childView != nullptr);
        deleteTree(*childView);
        view.RemoveChild(childView);
        delete childView;
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        "view:basic\nname:root\n\nview:basic\narraysize:3\nframe:10,10,60,30\nlabel:Input %i\n\n"
        "view:basic\nframe:next,60\n\nview:basic\nframewh:5,5,40,20\npushparent:\n\nview:basic\nframe:down\n\n"
        "popparent:\n",
        "var:W=40\nview:basic\nframe:0,0,W,20\nscratchstr:Bus\n\nview:basic\narraysize:2\narrayBaseIndex:1\n"
        "param:mixer\\channel%d\\gain\nlabel:Send %s\nstyle:transparent,swipeable\nresizemask:left,right\n",
        "/* a block */\nview:basic\n*/\nmenu:File\nitem:Open\n\nmacro parts\\knob.txt which=gain,width=30\n"
        "addfile:footer.txt\nview:basic\nname:[which] [unset]\nimagename:\"knob.png\",frames=64,tiled=true;\n"
        "forecolor:255,0,0\ncenter:4,5\nspan:1,2,3,4\nshowvaluerange:2-4\n",
        "createparam:fuzz\\level\nmin:-10.0\nmax:10.0\ndefault:2\nunits:integer\n\nview:basic\n"
        "showparam:fuzz\\level\nhidevalue:0,1\n",
        "count=12,mask=0x1F,on=TRUE,name=Left,,after=1",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::StartToolkit();
    std::string const text(reinterpret_cast<char const*>(data), size);
    XString const source(text.c_str());

    XMessage args;
    TemplateParser::ParseArgs(source, &args);
    StringToRect(source);
    StringToPoint(source);

    auto const before = XQView::AllViews().GetCount();
    {
        XQView root;
        TemplateParser parser("fuzz");
        parser.SetVariable("which", "gain");
        parser.BuildTextIntoView(source, &root, &root);
        deleteTree(root);
    }
    FUZZ_CHECK(XQView::AllViews().GetCount() == before);
    DeleteTemplateParams();
    return 0;
}
