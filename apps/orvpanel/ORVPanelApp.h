#pragma once
// ORVPanelApp: the application object of ORVPanel. Its start-up adds the skin (and ends
// the program, saying what is missing, when its pictures cannot be read), creates the one
// setting SyncMode (the cards' clock source) with the value the user chose last, publishes
// the version text, makes the FireWire device manager, builds the single window in code,
// starts the bus-scan timer and shows the window. From then on it reacts to three things:
// the timer pulse (scan the bus while a scan is wanted, and give every card kept, by a
// scan or when a device that did not answer does, the clock source the window shows), a change of SyncMode (keep it and send the
// clock-source command to the cards) and its three buttons (close, minimise, open the audio
// set-up tool).
//
// What the panel writes lives among the user's files: its preferences in
// $XDG_CONFIG_HOME/ORVPanel/prefs.mac (else ~/.config), so the program's own folder may be
// read-only or shared. The window's place is kept when the window is moved or closed and
// at every end of the program.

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
// Where the chosen clock source is kept in the settings store.
constexpr char kClockSourceGroup[] = "Prefs";
constexpr char kClockSourceEntry[] = "SyncMode";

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

    // The panel's own start-up (see the header comment); false when the skin's pictures
    // cannot be read (the program then ends with 1) or SyncMode could not be made, which
    // stops the launch.
    bool InitInstance() override;
    // The version the window shows, "1.00.a0", also in the log's header.
    XString GetVersionStr() override;
    // $XDG_CONFIG_HOME/<product>/prefs.mac, else under ~/.config.
    XString GetPrefsFilePath() override;
    // The window, in code: background picture, close and minimise buttons, the radio pair
    // "Internal"/"External" on SyncMode, the audio set-up button and the version text.
    void BuildGUI();
    // The bus-scan timer scans; other timers are ignored.
    void TimerPulse(int id) override;
    // Any notice about SyncMode sends the clock-source command for the value it holds then
    // (nothing before the device manager exists); other parameters go to the application.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // The window's place is kept, then the window, its views and the device manager go
    // before the framework's modules end: the toolkit then ends with no window left, and the
    // manager joins its removal thread and closes the cards it holds.
    void shutdown() override;

    // Button slots. Close keeps the window's place, hides it and quits at once (without the
    // quit command's saving of the preferences); Minimize minimises it; LaunchAMS starts the
    // system's audio set-up tool, or tells in a message box why none started.
    void Close();
    void Minimize();
    void LaunchAMS();
    // A second start's knock: the window comes forward, restored when minimised.
    void BringForward();

    XQMainWindow* GetPanelWindow() const { return m_MainWindow; }
    FWDeviceManager* GetDeviceManager() const { return m_DeviceManager; }
    XParamGroup& GetParamGroup() { return m_Params; }

private:
    // Adds a view the panel made to the window; the panel keeps it (a window never deletes
    // the views added to it).
    template <class View>
    View* addView(View* view);
    // Whether every picture of the skin can be read; when not, says which and where they
    // were looked for, on standard error and in the log.
    bool skinIsComplete();
    // Sends the clock source SyncMode holds to every card found (the manager's thread sends
    // and logs it).
    void sendClockSource();
    // Keeps SyncMode's value in the settings store when it changed.
    void keepClockSource(double value);

    XQMainWindow* m_MainWindow = nullptr;
    std::vector<std::unique_ptr<XQView>> m_Views;
    XParamGroup m_Params;
    FWDeviceManager* m_DeviceManager = nullptr;
};

// The version text the panel shows, "1.00.a0".
XString FormatPanelVersion();
