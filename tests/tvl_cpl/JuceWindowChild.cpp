// The baseline of the idle measurement: a plain JUCE program with one window of the
// panel's size that draws a flat colour and does nothing else, so that the panel's cost
// when left alone can be read beside what the toolkit alone costs on the same display.

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

class Plain : public juce::Component {
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xfff0f0f0)); }
};

class PlainApp : public juce::JUCEApplicationBase {
public:
    const juce::String getApplicationName() override { return "Plain window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}
    void systemRequestedQuit() override { quit(); }
    void initialise(const juce::String&) override
    {
        window_.setName("Plain window");
        window_.setBounds(40, 40, 550, 417);
        window_.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        window_.setVisible(true);
    }
    void shutdown() override { window_.removeFromDesktop(); }

private:
    Plain window_;
};

}  // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new PlainApp; };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
