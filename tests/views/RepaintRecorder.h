#pragma once
// Records what a view asks the toolkit to repaint: it takes the place of the view's
// cached image, which the toolkit tells about every invalidated area.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back({});
        return false;
    }
    bool invalidate(juce::Rectangle<int> const& area) override
    {
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

// Starts recording the component's repaints; the component owns the recorder.
inline RepaintRecorder* recordRepaints(juce::Component& component)
{
    auto* recorder = new RepaintRecorder;
    component.setCachedComponentImage(recorder);
    recorder->areas.clear();
    return recorder;
}
