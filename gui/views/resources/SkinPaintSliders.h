#pragma once
// The skin's pictures of sliders, level meters and rotary pots, in the skin's palette and
// the shapes of SkinPaint.h: a slider track and its knob (plain and lit), a meter's unlit
// and lit faces (as large as the meter, so the meter cuts its lit part from one and its
// unlit part from the other), and a pot's strip of frames from the lowest to the highest
// value.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

struct SkinPicture
{
    juce::String path; // below the system folder
    int width;
    int height;
    std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint;
};

// Frames in the pot strip "widgets/knob0.png" ... "widgets/knob<n-1>.png".
constexpr int kSkinKnobFrames = 31;

std::vector<SkinPicture> SliderSkinPictures();
