// Templates that include each other and build each other into the views they make: the
// input is up to four templates separated by NUL bytes, cached under the names "a", "b", "c"
// and "d" (as a skin's templates are), and "a" is built into a view. However they include
// ("addfile", "macro") and build ("addtoview") one another, the build ends in bounded time
// with at most the build's budget of views, and every view it made is in the tree or gone
// again when it ends. The budget is set smaller than a program's, so that inputs which
// multiply cost little.

#include "FuzzSupport.h"
#include "FuzzToolkit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include "gui/views/TemplateParser.h"
#include "gui/views/XQView.h"
#include "gui/views/XResourceMgr.h"

namespace {

constexpr char const* kNames[] = {"a", "b", "c", "d"};
constexpr int32_t kLines = 2000;
constexpr int32_t kBytes = 64 * 1024;
constexpr int32_t kViews = 100;

// The views under the view, deleted deepest first (a template's views are not deleted with
// their parent); returns how many there were.
int deleteTree(XQView& view)
{
    int count = 0;
    while (view.getNumChildComponents() > 0) {
        auto* child = dynamic_cast<XQView*>(view.getChildComponent(0));
        FUZZ_CHECK(child != nullptr);
        count += 1 + deleteTree(*child);
        view.RemoveChild(child);
        delete child;
    }
    return count;
}

std::string joined(std::vector<std::string> const& templates)
{
    std::string input;
    for (std::string const& text : templates) {
        if (!input.empty())
            input += '\0';
        input += text;
    }
    return input;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        joined({"view:basic\nname:root\n\naddfile:b\nmacro c which=gain,width=30\nview:basic\naddtoview:d\n",
                "view:basic\nname:from b\nframe:0,0,10,10\n\n", "view:basic\nname:[which]\nframe:0,0,[width],20\n\n",
                "view:basic\nname:inside d\narraysize:3\nframe:next\n"}),
        // Each includes the next five times, the last builds the first into its views.
        joined({"view:basic\n\naddfile:b\naddfile:b\naddfile:b\naddfile:b\naddfile:b\n",
                "addfile:c\naddfile:c\naddfile:c\naddfile:c\naddfile:c\n",
                "view:basic\naddtoview:a\n\nview:basic\naddtoview:d\n\n", "view:basic\naddtoview:a\n\n"}),
        joined({"var:W=[v][v][v][v]\nmacro b v=[v][v][v][v]\nview:basic\nframe:0,0,W,1\n", "macro a v=xxxxxxxx\n"}),
        joined({"view:basic\n\nview:basic\narraysize:1024\naddtoview:a\n"}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::StartToolkit();
    // Bounds of a hundred views and two thousand lines: an input that multiplies
    // reaches them in milliseconds instead of a second, and the stop is what is fuzzed.
    TemplateParser::SetBuildLimits(kLines, kBytes, kViews);
    XResourceMgr& resources = *XResourceMgr::Instance();
    resources.ResetAll();
    auto const* text = reinterpret_cast<char const*>(data);
    size_t start = 0;
    for (char const* name : kNames) {
        if (start > size)
            break;
        auto const* nul = static_cast<char const*>(std::memchr(text + start, 0, size - start));
        size_t const end = nul != nullptr ? static_cast<size_t>(nul - text) : size;
        std::string part(text + start, end - start);
        resources.AddTemplate(name, part.data(), static_cast<int32_t>(part.size()));
        start = end + 1;
    }

    auto const before = XQView::AllViews().GetCount();
    {
        XQView root;
        TemplateParser("a").BuildIntoView(&root);
        FUZZ_CHECK(deleteTree(root) <= kViews);
    }
    FUZZ_CHECK(XQView::AllViews().GetCount() == before);
    DeleteTemplateParams();
    resources.ResetAll();
    return 0;
}
