#pragma once
// XGuiApp: the application object of every program with windows. It is the framework's
// application looper, the toolkit's application shell and the key listener of the main
// window at once. The toolkit calls initialise, which runs the framework's launch order and
// loads resources, colours and the global style; from then on the toolkit's loop is the
// process's only loop, and after every batch of toolkit messages it calls idleMessageLoop,
// one non-waiting turn of the application looper (XGuiLoop.h starts the program and runs
// that loop). A program derives its application from this class, builds its windows in
// InitInstance and calls SetMainWindow.

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/ObjectArray.h"
#include "foundation/XList.h"
#include "foundation/XString.h"
#include "gui/views/XKeys.h"
#include "runtime/XApplication.h"

class XCommand;
class XQMonitorWindow;
class XQView;
class XStyle;

// Message codes the GUI application handles.
constexpr unsigned int kXMsgQuitRequestAlt = 10000035;  // handled as 10000005
constexpr unsigned int kXMsgToggleFullScreen = 10000025;
constexpr unsigned int kXMsgDeleteWindow = 10000045;    // pointer "_window"
constexpr unsigned int kXMsgVolumeAdded = 0x766F6C41;   // 'volA'
constexpr unsigned int kXMsgVolumeRemoved = 0x766F6C52; // 'volR'

class XGuiApp : public XApplication, public juce::JUCEApplication, public juce::KeyListener
{
public:
    // Becomes the one GUI application. The toolkit's application entry must be set first
    // (XGuiMain does), as the toolkit checks for it.
    explicit XGuiApp(char const* name);
    ~XGuiApp() override;
    static XGuiApp* Instance();

    // ---- The toolkit's application callbacks ---------------------------------------------
    // Keeps the command line and runs the launch order; a failed InitInstance only skips Run.
    void initialise(juce::String const& commandLine) override;
    // After the toolkit's loop: commands and tooltip window go, the exiting flag rises, the
    // modules end; the log's last three lines are "Exiting VelGui...", "Exiting VelCore...",
    // "All Modules Exited.".
    void shutdown() override;
    juce::String const getApplicationName() override;
    juce::String const getApplicationVersion() override;
    // Logs the source file's name and line; nothing else.
    void unhandledException(std::exception const* e, juce::String const& sourceFile, int line) override;
    // The idle hook after each batch of toolkit messages: one non-waiting looper turn
    // (nothing once the process is exiting). Returns false.
    virtual bool idleMessageLoop();

    // ---- Keys ----------------------------------------------------------------------------
    // Keys typed in the main window: the application's hot keys.
    bool keyPressed(juce::KeyPress const& key, juce::Component* origin) override;
    // Posts "run command" for the command whose hot key the key is; false when none is.
    virtual bool KeyDown(XKey key, KeyModifier const& modifiers);
    // What a hot key does with its command: posts "run command" for it to the application.
    // A quit asked while a modal window waits for an answer is refused there and then (the
    // modal window comes to the front): the question holds the program until it is answered.
    static void RunHotKeyCommand(XCommand& command);
    // (name, group, command, hot key): registers the command and keeps it until shutdown.
    void AddCommand(char const* name, char const* group, XCommand* command, char const* hotKey);

    // ---- Windows -------------------------------------------------------------------------
    // The window that gets the application's key listener.
    void SetMainWindow(XQView* window);
    virtual XQView* GetMainWindow();
    void AddWindow(XQView* window);
    void RemoveWindow(XQView* window);
    XQView* GetWindow(unsigned int index);
    int32_t CountWindows();
    void SaveAllWindowPos();
    // The window of diagnostic text, made on first use and kept until shut-down.
    XQMonitorWindow* MonitorWnd();
    // A view that goes away stops being the main window and leaves the window list, so the
    // application never reaches it afterwards.
    void ForgetView(XQView* view);
    virtual void SetupDefaultMenuBar();
    // 0, 0, 600, 800.
    virtual XStatus GetPreferredDesktopRect(XRect& rect);
    // 0, 60, 1024, 768.
    XStatus GetDesktopRect(XRect& rect);

    // ---- The application looper ----------------------------------------------------------
    // Quit requests, full screen, window deletion, volume changes and "run command" (which
    // gets the main window as "pView" when it has none).
    void ReceiveMessage(XMessage* message) override;
    // Saves window positions, hides the main window, then the application's quit.
    void Quit() override;
    // Prepares the looper for the toolkit's loop and returns; the loop is the toolkit's.
    OpaqueMPTaskID* Run() override;
    // The application's idle work, then the automation refresh (at most every 100 ticks).
    bool Idle() override;
    // One looper turn; unlike the base application's, no sleep follows it.
    bool LoopIteration(bool wait) override;
    bool IsGUIApp() override;
    // The core module, then VelGui_Init; the latter's result.
    bool InitAllModules() override;
    // Resources, message-code names, colours, the global style, input and tooltips.
    bool InitInstance() override;
    void DestroyAllModules() override;
    void InitAppColors() override;
    // With the preferences marked changed: window positions first, then the preferences;
    // kXErrFileMissing, writing nothing, when the system folder they belong in is missing.
    XStatus SaveSystemPrefs() override;
    // The running program's folder, logged as "Root Folder: %s".
    void GetRootFolder(XString& folder) override;

    XString const& GetCommandLine() const { return m_CommandLine; }
    static juce::TooltipWindow* GetTooltipWindow();
    // How long the pointer rests on a view before its tip shows.
    static constexpr int kTooltipDelayMs = 700;
    static XStyle* GetDefaultBaseStyle();
    // The name of a looper phase: "Starting", "Timers", "Msgs", "Idle", else "None".
    static char const* GetLoopStateStr(int32_t phase);

protected:
    // The application's own periodic work, and the automation refresh while controls wait.
    uint32_t IdleTicksUntilDue() override;

private:
    XList<XQView> m_Windows;
    ObjectArray<XCommand> m_Commands;
    XQView* m_MainWindow = nullptr;
    XQMonitorWindow* m_MonitorWindow = nullptr;
    XString m_CommandLine;
    uint32_t m_LastAutomationUpdate = 0;
};

extern XGuiApp* gGUIApp;

// The window idle stamp (40 ticks); no work hangs on it.
void IdleWindows();
// The desktop rectangle while a GUI application exists; otherwise the rectangle is left.
void GetDesktopRect(XRect& rect);
