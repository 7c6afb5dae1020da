// The toolkit's side of the start-up benchmark: a bare application with one window of the
// same size, on the toolkit's own main and loop. "tooltips" as a third argument adds the
// tooltip window the framework's application keeps, so that both run the same toolkit
// timers.

#include "BenchReport.h"

#include <memory>

namespace {

class BenchWindow : public juce::Component
{
public:
    BenchWindow() { setBounds(100, 100, gui_bench::kWindowWidth, gui_bench::kWindowHeight); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(40, 44, 52));
        gui_bench::FramePainted();
    }
};

bool gTooltips = false;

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
    gTooltips = argc > 3 && std::strcmp(argv[3], "tooltips") == 0;
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new BareApp; };
    return juce::JUCEApplicationBase::main(argc, const_cast<char const**>(argv));
}
