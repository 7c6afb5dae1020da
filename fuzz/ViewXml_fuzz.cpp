// Saved view descriptions: the XML form of a view tree that window files and the view
// properties editor keep. Any document the window-file reader takes is loaded into views of
// its own shape and saved; what was saved is always read back, and loading it again and
// saving gives the same bytes: a label, a name, a frame or a colour never changes by being
// loaded and saved, also into views that a template labelled.

#include "FuzzSupport.h"
#include "FuzzToolkit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/views/XQView.h"
#include "gui/views/XSafeXmlReader.h"

namespace {

constexpr size_t kDepth = 64; // as window files are read
constexpr int kMaxViews = 256;

// One view for each named "View" child, as Load looks them up, to the depth of the element.
void buildShape(XQView& view, juce::XmlElement const& element, int& budget)
{
    for (auto* child : element.getChildIterator()) {
        if (budget <= 0)
            return;
        juce::String const name = child->getStringAttribute("name");
        if (child->getTagName() != "View" || name.isEmpty())
            continue;
        auto* made = new XQView;
        --budget;
        made->SetName(name.toRawUTF8());
        view.AddChild(made);
        buildShape(*made, *child, budget);
    }
}

// Labels as a template gives them, which a saved label replaces, even an empty one.
void labelTree(XQView& view)
{
    view.SetLabel("from the template");
    for (auto* child : view.getChildren())
        if (auto* childView = dynamic_cast<XQView*>(child))
            labelTree(*childView);
}

// A template's views are not deleted with their parent: deepest first.
void deleteTree(XQView& view)
{
    while (view.getNumChildComponents() > 0) {
        auto* child = dynamic_cast<XQView*>(view.getChildComponent(0));
        FUZZ_CHECK(child != nullptr);
        deleteTree(*child);
        view.RemoveChild(child);
        delete child;
    }
}

std::string saved(XQView& root)
{
    juce::XmlElement element("Window");
    root.Save(element);
    return element.toString().toStdString();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    fuzz::StartToolkit();
    XQView root(XRect(10, 20, 310, 220));
    root.SetName("Mixer");
    auto* strip = new XQView(XRect(5, 5, 105, 195));
    strip->SetName("strip 1");
    strip->SetLabel("Bus %2 of %1"); // "Bus %2 of 0": a marker left for the next numbering
    strip->SetTemplateForeColor(XRGB(12, 34, 56, 128));
    strip->SetResizeMask(2 | 8 | 32);
    root.AddChild(strip);
    auto* knob = new XQView(XRect(-4, 7, 36, 47));
    knob->SetName("Gain & Pan \xE2\x98\xBA");
    knob->SetTransparent(true);
    strip->AddChild(knob);
    std::vector<std::string> seeds = {
        saved(root),
        "<Window name=\"root\" label=\"A%1B%2C\"/>",
        "<Window name=\"root\" label=\"\xEF\xBF\xBF\"/>",
        "<Window name=\"r\"><View name=\"a\" label=\"x&#10;y&#9;\"><frame x=\"-2147483648\" y=\"3\" w=\"-2147483647\" "
        "h=\"99999999999\"/><backcolor r=\"300\"/></View><View name=\"A\" resizeMask=\"all,hMiddle,special\"/></Window>",
    };
    strip->RemoveChild(knob);
    delete knob;
    root.RemoveChild(strip);
    delete strip;
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::StartToolkit();
    std::unique_ptr<juce::XmlElement> const document =
        XSafeXmlReader::Parse(reinterpret_cast<char const*>(data), size, kDepth);
    if (document == nullptr)
        return 0;

    auto const before = XQView::AllViews().GetCount();
    {
        XQView root;
        root.SetName(document->getStringAttribute("name").toRawUTF8());
        int budget = kMaxViews;
        buildShape(root, *document, budget);
        root.Load(*document);
        std::string const first = saved(root);

        std::unique_ptr<juce::XmlElement> const reread = XSafeXmlReader::Parse(first.data(), first.size(), kDepth);
        FUZZ_CHECK(reread != nullptr);
        root.Load(*reread);
        FUZZ_CHECK(saved(root) == first);

        // What was saved comes back the same into a window its template built afresh.
        XQView fresh;
        fresh.SetName(document->getStringAttribute("name").toRawUTF8());
        int freshBudget = kMaxViews;
        buildShape(fresh, *document, freshBudget);
        labelTree(fresh);
        fresh.Load(*reread);
        FUZZ_CHECK(saved(fresh) == first);
        deleteTree(fresh);
        deleteTree(root);
    }
    FUZZ_CHECK(XQView::AllViews().GetCount() == before);
    return 0;
}
