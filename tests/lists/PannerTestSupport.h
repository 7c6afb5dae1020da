#pragma once
// What the panner tests share: parameters for x and y, a window to put panners in, images
// registered under names as a skin would hold them, and a rendered snapshot.

#include "MenuTestSupport.h"

#include "gui/lists/XYPanner.h"
#include "gui/views/XResourceMgr.h"

#include <memory>
#include <vector>

// Registers a picture of one colour (with a black edge) under the name, as a skin image.
inline void AddSkinImage(char const* name, int w, int h, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(colour);
    g.setColour(juce::Colours::black);
    g.drawRect(image.getBounds());
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(image, png);
    XResourceMgr::Instance()->AddImage(name, static_cast<char*>(const_cast<void*>(png.getData())),
                                       static_cast<int32_t>(png.getDataSize()));
}

class PannerTest : public MenusTest
{
protected:
    void TearDown() override
    {
        Turn();
        MenusTest::TearDown();
    }

    // A parameter over min..max holding the value.
    FloatParam* Param(double min, double max, double value, double defaultValue = 0.0)
    {
        m_Infos.push_back(std::make_unique<XParamInfo>(ParamRecord(1, "axis", kUnitsPlain, min, max, 0, 0, defaultValue)));
        m_Params.push_back(std::make_unique<FloatParam>(m_Infos.back().get()));
        m_Params.back()->SetValue(value, false);
        return m_Params.back().get();
    }
    // A description with one ball per pair of parameters.
    static XMessage Balls(std::vector<std::pair<XParam*, XParam*>> const& pairs)
    {
        XMessage desc;
        for (auto const& [x, y] : pairs) {
            desc.AddPointer("xparam", x);
            desc.AddPointer("yparam", y);
        }
        return desc;
    }
    // The panner described, with the frame, in the window.
    template <class Panner = XYPanner>
    Panner* Add(XMessage desc, XRect const& frame)
    {
        auto* panner = new Panner;
        desc.AddRect("frame", frame);
        panner->ParseDesc(desc);
        panner->SetFrame(frame);
        window.AddChild(panner);
        return panner;
    }

    std::vector<std::unique_ptr<XParamInfo>> m_Infos;
    std::vector<std::unique_ptr<FloatParam>> m_Params;
    TestWindow window{XRect(0, 0, 300, 200), XRGB(60, 70, 90)};
};
