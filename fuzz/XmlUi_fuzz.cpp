// The reader of XML user-interface files (window files and dialog descriptions, which lie
// in skin folders anyone can edit): any bytes give a tree or nothing, in bounded time and
// stack, never deeper than allowed; and a tree it gave, written by the toolkit's writer and
// read again, comes back the same.

#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include "gui/views/XSafeXmlReader.h"

namespace {

constexpr size_t kDepth = 64;

size_t depthOf(juce::XmlElement const& element)
{
    // Iterative: the tree is what is being checked, so it must not be trusted with the stack.
    size_t deepest = 0;
    std::vector<std::pair<juce::XmlElement const*, size_t>> stack{{&element, 1}};
    while (!stack.empty()) {
        auto const [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (auto* child : node->getChildIterator())
            stack.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    juce::XmlElement window("Window");
    window.setAttribute("name", "Mixer");
    window.setAttribute("label", juce::String::fromUTF8("Gain & Pan \xE2\x98\xBA"));
    auto* view = window.createNewChildElement("View");
    view->setAttribute("name", "knob");
    auto* frame = view->createNewChildElement("frame");
    frame->setAttribute("x", 5);
    frame->setAttribute("y", -6);
    auto* colour = view->createNewChildElement("forecolor");
    colour->setAttribute("a", 255);
    colour->setAttribute("r", 12);
    return {
        window.toString().toStdString(),
        "<GreyQuince><dialog x=\"1\" y=\"2\" width=\"300\" height=\"200\"><component type=\"TextButton\" "
        "name=\"ok\" text=\"OK\"><visual x=\"10\" y=\"20\" width=\"80\" height=\"24\"/></component></dialog>"
        "</GreyQuince>",
        "<!DOCTYPE Window [<!ENTITY a \"b\">]><Window name=\"&a;\"/>",
        "<a><!-- c --><b c='&#x41;&lt;'/><![CDATA[x]]>text</a>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::unique_ptr<juce::XmlElement> const first =
        XSafeXmlReader::Parse(reinterpret_cast<char const*>(data), size, kDepth);
    if (first == nullptr)
        return 0;
    // Open elements are bounded; an empty element may sit one level below the last.
    FUZZ_CHECK(depthOf(*first) <= kDepth + 1);
    std::string const written = first->toString().toStdString();
    std::unique_ptr<juce::XmlElement> const second = XSafeXmlReader::Parse(written.data(), written.size(), kDepth);
    FUZZ_CHECK(second != nullptr);
    FUZZ_CHECK(second->isEquivalentTo(first.get(), false));
    return 0;
}
