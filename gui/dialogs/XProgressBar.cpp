/*
 * Draws a bar that takes no input, whose filled width is the place of its parameter's value
 * between the parameter's minimum and maximum. Its colours come from the control's template when
 * its description set one, otherwise from the global skin dictionary with fixed fallbacks. Every
 * parameter change repaints it.
 */
#include "gui/dialogs/XProgressBar.h"

#include <algorithm>

#include "gui/views/JUCECanvas.h"
#include "gui/views/XColorDictionary.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

juce::Colour toColour(XRGB const& c)
{
    return juce::Colour(c.r, c.g, c.b, c.a);
}

juce::Colour skinColour(char const* name, juce::Colour fallback)
{
    XRGB c;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, c) != kXNoErr)
        return fallback;
    // The skin colour is taken as opaque; its alpha is not read.
    return juce::Colour(c.r, c.g, c.b);
}

} // namespace

XProgressBar::XProgressBar()
{
    SetTransparent(true);
}

XProgressBar::~XProgressBar() = default;

double XProgressBar::GetFraction()
{
    XParam* param = GetParam();
    if (param == nullptr)
        return 0.0;
    double const span = param->GetMax() - param->GetMin();
    // A parameter whose maximum is at or below its minimum shows as empty rather than dividing by
    // zero.
    if (span <= 0.0)
        return 0.0;
    // For example min 0, max 200 and value 50 give 0.25; values outside the range are held to 0 or
    // 1.
    return std::clamp((param->GetValue() - param->GetMin()) / span, 0.0, 1.0);
}

void XProgressBar::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    XRGB unused;
    // Either colour in the description makes the bar use both template colours.
    if (desc.FindColor("forecolor", unused) == kXNoErr || desc.FindColor("backcolor", unused) == kXNoErr)
        m_OwnColours = true;
}

void XProgressBar::Draw(XCanvas& canvas)
{
    auto* toolkit = dynamic_cast<JUCECanvas*>(&canvas);
    juce::Graphics* g = toolkit != nullptr ? toolkit->GetGraphics() : nullptr;
    if (g == nullptr || !CanDraw())
        return;
    juce::Rectangle<float> const track = getLocalBounds().toFloat().reduced(0.5f);
    // Corners are rounded at half the height, but at most 6, so a tall bar keeps small corners.
    float const radius = std::min(track.getHeight() / 2.0f, 6.0f);
    juce::Colour const back =
        m_OwnColours ? toColour(GetTemplateBackColor()) : skinColour("scrollbarBack", juce::Colour(226, 230, 235));
    juce::Colour const fill =
        m_OwnColours ? toColour(GetTemplateForeColor()) : skinColour("buttonLit", juce::Colour(47, 111, 219));

    g->setColour(back);
    g->fillRoundedRectangle(track, radius);
    float const width = static_cast<float>(GetFraction()) * track.getWidth();
    if (width > 0.0f) {
        // Clipping to the rounded track keeps the square fill inside the corners; the saved state
        // restores the clip before the outline is drawn.
        juce::Graphics::ScopedSaveState state(*g);
        juce::Path clip;
        clip.addRoundedRectangle(track, radius);
        g->reduceClipRegion(clip);
        g->setGradientFill(juce::ColourGradient(fill.brighter(0.25f), 0.0f, track.getY(), fill.darker(0.1f), 0.0f,
                                                track.getBottom(), false));
        g->fillRect(track.withWidth(width));
    }
    g->setColour(back.darker(0.15f));
    g->drawRoundedRectangle(track, radius, 1.0f);
}

void XProgressBar::ChangedParam(XParam* param)
{
    XControl::ChangedParam(param);
    repaint();
}

bool XProgressBar::MouseDown(XPoint const&, unsigned int)
{
    // Answering false leaves clicks and wheel turns unhandled: the bar takes no input.
    return false;
}

bool XProgressBar::WheelDelta(XPoint const&, int32_t)
{
    return false;
}
