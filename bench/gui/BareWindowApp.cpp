// The toolkit's side of the start-up benchmark: a bare application with one window of the
// same size, on the toolkit's own main and loop. Further arguments: "tooltips" adds the
// tooltip window the framework's application keeps, so that both run the same toolkit
// timers; "text" draws a line of text, so that the window pays for the toolkit's first
// font look-up as a framework window does when its canvas takes its font; "size=WxH" gives
// the window another size (the panel's, so that both put as many pixels on the screen).

#include "BenchReport.h"

#include <memory>

namespace {

bool gTooltips = false;
bool gText = false;
int gWidth = gui_bench::kWindowWidth;
int gHeight = gui_bench::kWindowHeight;

class BenchWindow : public juce::Component
{
public:
    BenchWindow() { setBounds(100, 100, gWidth, gHeight); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(40, 44, 52));
        if (gText) {
            g.setColour(juce::Colours::white);
            g.setFont(juce::Font("Liberation Sans", 15.0f, juce::Font::plain));
            g.drawText("ORV", getLocalBounds(), juce::Justification::centred);
        }
        gui_bench::FramePainted();
    }
};

class BareApp : public juce::JUCEApplication
{
public:
    juce::String const getApplicationName() override { return "BareWindowApp"; }
    juce::String const getApplicationVersion() override { return "1.0"; }

    void initialise(juce::String const&) override
    {
        if (gTooltips)
            m_Tooltips = std::make_unique<juce::TooltipWindow>(nullptr, 700);
        m_Window = std::make_unique<BenchWindow>();
        m_Window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        m_Window->setVisible(true);
    }
    void shutdown() override
    {
        m_Window.reset();
        m_Tooltips.reset();
    }

private:
    std::unique_ptr<juce::TooltipWindow> m_Tooltips;
    std::unique_ptr<BenchWindow> m_Window;
};

} // namespace

int main(int argc, char* argv[])
{
    gui_bench::ReadArguments(argc, argv);
    for (int i = 3; i < argc; ++i) {
        gTooltips = gTooltips || std::strcmp(argv[i], "tooltips") == 0;
        gText = gText || std::strcmp(argv[i], "text") == 0;
        int width = 0, height = 0;
        if (std::sscanf(argv[i], "size=%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            gWidth = width;
            gHeight = height;
        }
    }
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new BareApp; };
    return juce::JUCEApplicationBase::main(argc, const_cast<char const**>(argv));
}
