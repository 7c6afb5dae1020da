#pragma once
// ORVPanelApp: the application object of ORVPanel. Its start-up adds the skin, creates the
// one setting SyncMode (the cards' clock source), publishes the version text, makes the
// FireWire device manager, builds the single window in code, starts the bus-scan timer and
// shows the window. From then on it reacts to three things: the timer pulse (scan the bus
// while a scan is wanted), a change of SyncMode (send the clock-source command to the
// cards) and its three buttons (close, minimise, open the audio set-up tool).

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/views/XGuiApp.h"
#include "model/StringParam.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"
#include "runtime/XSignal.h"

class FWDeviceManager;
class XQMainWindow;

// The bus-scan timer: id 'fwup', every 20 ticks while a scan is wanted.
constexpr int kFWUpdateTimer = 0x66777570;
constexpr unsigned int kFWUpdatePeriod = 20;

// SyncMode's id in the parameter table; 0.0 is the internal clock, anything else external.
constexpr int32_t kSyncModePID = 1;

// The parameter table: SyncMode, then the empty record that ends it.
extern XParamInfo gParamSpec[2];
// The version text, registered as "global\VersionStr" by the start-up.
extern StringParam gVersionStrParam;

class ORVPanelApp : public XGuiApp, public XTrackable
{
public:
    ORVPanelApp();
    // Destroys the parameter group (and so SyncMode) and disconnects every slot.
    ~ORVPanelApp() override;

    // The panel's own start-up (see the header comment); false when SyncMode could not be
    // made, which stops the launch.
    bool InitInstance() override;
    // The window, in code: background picture, close and minimise buttons, the radio pair
    // "Internal"/"External" on SyncMode, the audio set-up button and the version text.
    void BuildGUI();
    // The bus-scan timer scans; other timers are ignored.
    void TimerPulse(int id) override;
    // Any notice about SyncMode sends the clock-source command for the value it holds then
    // (nothing before the device manager exists); other parameters go to the application.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // The window, its views and the device manager go before the framework's modules end:
    // the toolkit then ends with no window left, and the manager joins its removal thread
    // and closes the cards it holds.
    void shutdown() override;

    // Button slots. Close hides the window and quits at once (without the quit command's
    // saving); Minimize minimises it; LaunchAMS starts the system's audio set-up tool.
    void Close();
    void Minimize();
    void LaunchAMS();

    XQMainWindow* GetPanelWindow() const { return m_MainWindow; }
    FWDeviceManager* GetDeviceManager() const { return m_DeviceManager; }
    XParamGroup& GetParamGroup() { return m_Params; }

private:
    // Adds a view the panel made to the window; the panel keeps it (a window never deletes
    // the views added to it).
    template <class View>
    View* addView(View* view);

    XQMainWindow* m_MainWindow = nullptr;
    std::vector<std::unique_ptr<XQView>> m_Views;
    XParamGroup m_Params;
    FWDeviceManager* m_DeviceManager = nullptr;
};

// The version text the panel shows, "1.00.a0".
XString FormatPanelVersion();
