// The FireWire panel itself in the start-up benchmark: ORVPanel on the simulated bus, with
// a one-pixel view added last to its window, so the report comes when the whole window has
// been painted once.

#include "BenchReport.h"
#include "apps/orvpanel/ORVPanelApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQView.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class LastPaintMark : public XQView
{
public:
    LastPaintMark() : XQView(XRect{0, 0, 1, 1}) { SetTransparent(true); }
    void Draw(XCanvas&) override { gui_bench::FramePainted(); }
};

class BenchPanel : public ORVPanelApp
{
public:
    bool InitInstance() override
    {
        if (!ORVPanelApp::InitInstance())
            return false;
        if (XQMainWindow* window = GetPanelWindow()) {
            m_Mark = std::make_unique<LastPaintMark>();
            window->AddChild(m_Mark.get());
        }
        return true;
    }

    void shutdown() override
    {
        m_Mark.reset();
        ORVPanelApp::shutdown();
    }

private:
    std::unique_ptr<LastPaintMark> m_Mark;
};

} // namespace

int main(int argc, char* argv[])
{
    setenv("ORV_FW_BUS", "sim", 1);
    gui_bench::ReadArguments(argc, argv);
    gui_bench::loopCounts() = [] {
        XGuiHost* host = XGuiHost::Current();
        return host == nullptr ? std::string("0 0")
                               : std::to_string(host->CountIdleSteps()) + " " + std::to_string(host->CountWakeRequests());
    };
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new BenchPanel; });
}
