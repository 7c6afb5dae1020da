#pragma once
// XLayoutView: a view that places its children again whenever its own size changes. Each
// child added through AddLayoutChild gets a layout record; on a size change every child
// with a record keeps its distance from the bottom edge, and a child added with the
// integer form is centred horizontally (or fills the width when the view is narrower).

#include <map>
#include <memory>

#include "gui/views/XQView.h"

class XLayoutView : public XQView
{
public:
    struct ChildLayoutData
    {
        XRect rect;               // the child's rectangle when added; only its size is used
        int32_t number = 0;       // from the integer form; the layout does not use it
        bool proportional = false; // added with the float form
        float hFactor = 0.0f;     // from the float form; the layout does not use them
        float vFactor = 0.0f;
    };

    XLayoutView();
    explicit XLayoutView(XRect const& frame);
    // The records go with the view; the children stay with their owners.
    ~XLayoutView() override;

    // Adds the component (a view through AddChild, anything else as a visible toolkit
    // child on top) with a new record and places it. A component that already has a
    // record keeps it and is left alone.
    void AddLayoutChild(juce::Component* child, XRect const& rect, float hFactor, float vFactor);
    void AddLayoutChild(juce::Component* child, XRect const& rect, int32_t number);
    void FrameSized(XPoint const& delta) override;
    // Places one child for a size change of delta.
    void LayoutChild(juce::Component* child, ChildLayoutData const& data, XPoint const& delta);

    ChildLayoutData const* FindLayoutData(juce::Component* child) const;
    // A child taken out keeps no record.
    void RemoveChild(XQView* child) override;
    void RemoveChild(juce::Component* child) override;

private:
    void addRecord(juce::Component* child, std::unique_ptr<ChildLayoutData> data);

    std::map<juce::Component*, std::unique_ptr<ChildLayoutData>> m_Layouts;
};
