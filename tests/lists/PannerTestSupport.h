#pragma once
// What the panner tests share: parameters for x and y, a window to put panners in, images
// registered under names as a skin would hold them, and a rendered snapshot.

#include "MenuTestSupport.h"

#include "gui/lists/XYPanner.h"
#include "gui/views/XResourceMgr.h"

#include <memory>
#include <vector>

// Writes a picture of one colour (with a black edge) as <folder>/Skins/Test/Images/<name>,
// where the resource manager finds it once the folder is the system folder and "Test" a skin.
inline void WriteSkinImage(std::string const& folder, char const* name, int w, int h, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(image);
        g.fillAll(colour);
        g.setColour(juce::Colours::black);
        g.drawRect(image.getBounds());
    }
    juce::File const file = juce::File(folder).getChildFile("Skins/Test/Images").getChildFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

class PannerTest : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        m_PreviousSystem = GetSystemFolder();
        SetSystemFolder(m_Skin.Path().c_str());
    }
    void TearDown() override
    {
        Turn();
        MenusTest::TearDown();
        SetSystemFolder(m_PreviousSystem.c_str());
    }
    // Makes the pictures written with WriteSkinImage findable by name.
    void UseSkinImages() { XResourceMgr::Instance()->AddSkin("Test"); }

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

    TempFolder m_Skin;
    std::string m_PreviousSystem;
    std::vector<std::unique_ptr<XParamInfo>> m_Infos;
    std::vector<std::unique_ptr<FloatParam>> m_Params;
    TestWindow window{XRect(0, 0, 300, 200), XRGB(60, 70, 90)};
};
