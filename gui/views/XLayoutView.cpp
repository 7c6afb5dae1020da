/*
 * Keeps one layout record per child in a map keyed by the component, made by AddLayoutChild and
 * dropped by RemoveChild. Each add places the child at once with a zero delta; each size change
 * reaches FrameSized, which hands the delta to LayoutChild for every child that has a record,
 * leaving the others where they are.
 */
#include "gui/views/XLayoutView.h"

#include <cstdlib>

XLayoutView::XLayoutView() = default;

XLayoutView::XLayoutView(XRect const& frame) : XQView(frame) {}

XLayoutView::~XLayoutView() = default;

void XLayoutView::AddLayoutChild(juce::Component* child, XRect const& rect, float hFactor, float vFactor)
{
    auto data = std::make_unique<ChildLayoutData>();
    data->rect = rect;
    data->proportional = true;
    data->hFactor = hFactor;
    data->vFactor = vFactor;
    addRecord(child, std::move(data));
}

void XLayoutView::AddLayoutChild(juce::Component* child, XRect const& rect, int32_t number)
{
    auto data = std::make_unique<ChildLayoutData>();
    data->rect = rect;
    data->number = number;
    addRecord(child, std::move(data));
}

void XLayoutView::addRecord(juce::Component* child, std::unique_ptr<ChildLayoutData> data)
{
    if (child == nullptr)
        return;
    // Adding a child that is still in this view again keeps its old record and drops the new one.
    auto const found = m_Layouts.find(child);
    if (found != m_Layouts.end()) {
        if (child->getParentComponent() == this)
            return;
        // A record left by a component that went away without RemoveChild.
        m_Layouts.erase(found);
    }
    if (auto* view = dynamic_cast<XQView*>(child))
        AddChild(view, false);
    else
        addAndMakeVisible(child);
    // The reference is taken before the record moves into the map; the record stays where it is,
    // so LayoutChild reads the stored one.
    ChildLayoutData const& placed = *data;
    m_Layouts[child] = std::move(data);
    LayoutChild(child, placed, XPoint{0, 0});
}

XLayoutView::ChildLayoutData const* XLayoutView::FindLayoutData(juce::Component* child) const
{
    auto const found = m_Layouts.find(child);
    return found == m_Layouts.end() ? nullptr : found->second.get();
}

void XLayoutView::RemoveChild(XQView* child)
{
    m_Layouts.erase(child);
    XQView::RemoveChild(child);
}

void XLayoutView::RemoveChild(juce::Component* child)
{
    m_Layouts.erase(child);
    XQView::RemoveChild(child);
}

void XLayoutView::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    for (int i = 0; i < getNumChildComponents(); ++i) {
        juce::Component* child = getChildComponent(i);
        if (child == nullptr)
            break;
        if (ChildLayoutData const* data = FindLayoutData(child))
            LayoutChild(child, *data, delta);
    }
}

void XLayoutView::LayoutChild(juce::Component* child, ChildLayoutData const& data, XPoint const& delta)
{
    int32_t const width = getWidth();
    int32_t const w = std::abs(data.rect.right - data.rect.left);
    int32_t const h = std::abs(data.rect.bottom - data.rect.top);
    // The child moves down by the growth in height, keeping its distance from the bottom; only the
    // integer form sets x, so a 300-wide view centres a 100-wide child at x = 100.
    int32_t const y = child->getY() + delta.y;
    if (data.proportional)
        child->setBounds(child->getX(), y, w, h);
    else if (width <= w)
        child->setBounds(0, y, width, h);
    else
        child->setBounds((width - w) / 2, y, w, h);
}
