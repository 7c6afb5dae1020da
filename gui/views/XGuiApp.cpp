#include "gui/views/XGuiApp.h"

#include <algorithm>
#include <cstdio>

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XThreadLock.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/BuiltInColors.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XQMonitorWindow.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQView.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XCommand.h"
#include "model/XCoreModule.h"
#include "model/XVolumeManager.h"
#include "platform/carbon/QuickDraw.h"
#include "runtime/XMessage.h"
#include "runtime/XSettings.h"
#include "runtime/XToolkitText.h"

XGuiApp* gGUIApp = nullptr;

namespace {

juce::TooltipWindow* sTooltipWindow = nullptr;
XStyle* sDefBaseStyle = nullptr;
uint32_t sLastIdleWinTicks = 0;

constexpr uint32_t kWindowIdlePeriod = 40;
constexpr uint32_t kAutomationPeriod = 100; // refreshed once strictly more has passed
constexpr unsigned int kMsgCodeToggleFullScreen = 10000025;
constexpr unsigned int kMsgCodeCloseRequested = 10000006;

bool systemFolderExists()
{
    char const* folder = GetSystemFolder();
    return folder != nullptr && *folder != '\0' && juce::File(ToJuceString(folder)).isDirectory();
}

} // namespace

XGuiApp::XGuiApp(char const* name) : XApplication(name)
{
    // The core module's share of the application (commands, parameter groups) is reached
    // through the factory this registers.
    VelCore_Register();
    gGUIApp = this;
}

XGuiApp::~XGuiApp()
{
    SetMainWindow(nullptr);
    // Normally gone with shutdown; an application that never ran its loop still owns them.
    delete m_MonitorWindow;
    m_MonitorWindow = nullptr;
    delete sTooltipWindow;
    sTooltipWindow = nullptr;
    if (gGUIApp == this)
        gGUIApp = nullptr;
    if (sDefBaseStyle != nullptr) {
        if (XStyle::GetGlobalStyle() == sDefBaseStyle)
            XStyle::SetGlobalStyle(nullptr);
        delete sDefBaseStyle;
        sDefBaseStyle = nullptr;
    }
}

XGuiApp* XGuiApp::Instance()
{
    return gGUIApp;
}

// ---- The toolkit's application callbacks ----------------------------------------------------

void XGuiApp::initialise(juce::String const& commandLine)
{
    m_CommandLine = XString(commandLine.toRawUTF8());
    LaunchApp();
}

void XGuiApp::shutdown()
{
    for (int32_t i = 0; i < m_Commands.GetCount(); ++i) {
        delete m_Commands.GetItem(i);
        m_Commands.Replace(i, nullptr);
    }
    m_Commands.Clear();
    // A properties editor opened during the run is a window of the desktop like these.
    GetGuiHooks().propertiesDestroyEditor();
    delete sTooltipWindow;
    sTooltipWindow = nullptr;
    delete m_MonitorWindow;
    m_MonitorWindow = nullptr;
    SetExiting();
    DestroyAllModules();
    // Whatever ended the run (the window's close, the session's end, SIGTERM or SIGHUP all
    // come here), the last changes of the settings are not left to a timer.
    XSettings::Save();
    WriteLog("All Modules Exited.");
}

juce::String const XGuiApp::getApplicationName()
{
    return ToJuceString(GetProductName().CStr());
}

juce::String const XGuiApp::getApplicationVersion()
{
    return ToJuceString(GetVersionStr().CStr());
}

void XGuiApp::unhandledException(std::exception const*, juce::String const& sourceFile, int line)
{
    XString fileName;
    XString(sourceFile.toRawUTF8()).GetFileName(fileName);
    WriteLog("Exception in file: %s, line: %d", fileName.CStr(), line);
}

bool XGuiApp::idleMessageLoop()
{
    IdleLoop();
    return false;
}

// ---- Keys -----------------------------------------------------------------------------------

bool XGuiApp::keyPressed(juce::KeyPress const& key, juce::Component*)
{
    XKey const code = GetXKeyFromJUCE(key);
    if (code == 0)
        return false;
    KeyModifier modifiers;
    GetKeyModifiers(modifiers, key);
    return KeyDown(code, modifiers);
}

bool XGuiApp::KeyDown(XKey key, KeyModifier const& modifiers)
{
    XString const hotKey = BuildHotKeyStr(key, modifiers);
    XCommand* command = FindCommandFromHotKey(hotKey.CStr());
    if (command == nullptr)
        return false;
    RunHotKeyCommand(*command);
    return true;
}

void XGuiApp::RunHotKeyCommand(XCommand& command)
{
    // Decided when the key is pressed: the command runs later, when the question may just
    // have been answered by a key typed after this one.
    if (dynamic_cast<QuitCommand*>(&command) != nullptr && XHeldByModalWindow(nullptr))
        return;
    XApplication* app = XApplication::GetInstance();
    if (app == nullptr)
        return;
    XMessage run(kXMsgRunCommand);
    run.AddString("commandname", command.GetCommandName().CStr());
    app->PostMessage(&run);
}

void XGuiApp::AddCommand(char const* name, char const* group, XCommand* command, char const* hotKey)
{
    if (command == nullptr)
        return;
    command->Register(XString(name), XString(group), XString(hotKey));
    m_Commands.AddItem(command);
}

// ---- Windows --------------------------------------------------------------------------------

void XGuiApp::SetMainWindow(XQView* window)
{
    if (m_MainWindow != nullptr)
        m_MainWindow->removeKeyListener(this);
    m_MainWindow = window;
    if (window != nullptr)
        window->addKeyListener(this);
}

XQView* XGuiApp::GetMainWindow()
{
    return m_MainWindow;
}

void XGuiApp::AddWindow(XQView* window)
{
    if (window == nullptr)
        return;
    Lock();
    m_Windows.AddTail(window);
    if (window->GetLooper() == nullptr)
        AddHandler(window);
    UnLock();
}

void XGuiApp::RemoveWindow(XQView* window)
{
    Lock();
    m_Windows.RemoveItem(window);
    RemoveHandler(window);
    UnLock();
}

void XGuiApp::ForgetView(XQView* view)
{
    if (view == nullptr)
        return;
    if (view == m_MainWindow)
        SetMainWindow(nullptr);
    Lock();
    m_Windows.RemoveItem(view);
    UnLock();
}

XQView* XGuiApp::GetWindow(unsigned int index)
{
    return m_Windows.GetItem(index);
}

int32_t XGuiApp::CountWindows()
{
    return static_cast<int32_t>(m_Windows.GetCount());
}

void XGuiApp::SaveAllWindowPos()
{
    XQPopupWindow::SaveAllWindowPositions();
}

XQMonitorWindow* XGuiApp::MonitorWnd()
{
    if (m_MonitorWindow == nullptr)
        m_MonitorWindow = new XQMonitorWindow(nullptr);
    return m_MonitorWindow;
}

void XGuiApp::SetupDefaultMenuBar() {}

XStatus XGuiApp::GetPreferredDesktopRect(XRect& rect)
{
    rect = XRect{0, 0, 600, 800};
    return kXNoErr;
}

XStatus XGuiApp::GetDesktopRect(XRect& rect)
{
    Rect screen;
    screen.left = 0;
    screen.top = 60;
    screen.right = 1024;
    screen.bottom = 768;
    GetXRect(rect, screen);
    return kXNoErr;
}

void GetDesktopRect(XRect& rect)
{
    if (XGuiApp* app = XGuiApp::Instance())
        app->GetDesktopRect(rect);
}

// ---- The application looper -----------------------------------------------------------------

void XGuiApp::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    switch (message->GetCode()) {
    case kXMsgQuitRequest:
    case kXMsgQuitRequestAlt:
        // A modal window waits for an answer (a "Save changes?" among them): quitting now
        // would end its loop with no answer and the program with the question.
        if (XHeldByModalWindow(nullptr) || !OkToQuit())
            return;
        if (m_MainWindow != nullptr)
            m_MainWindow->setVisible(false);
        Quit();
        juce::JUCEApplication::quit();
        return;
    case kXMsgToggleFullScreen:
        ToggleFullScreen();
        return;
    case kXMsgDeleteWindow: {
        void* window = nullptr;
        if (message->FindPointer("_window", &window) == kXNoErr && window != nullptr) {
            auto* view = static_cast<XQView*>(window);
            view->Hide();
            delete view;
        }
        return;
    }
    case kXMsgVolumeAdded:
        XVolumeManager::Instance()->VolumeAdded();
        return;
    case kXMsgVolumeRemoved:
        XVolumeManager::Instance()->VolumeRemoved();
        return;
    case kXMsgRunCommand: {
        void* view = nullptr;
        if (message->FindPointer("pView", &view) != kXNoErr)
            message->AddPointer("pView", GetMainWindow());
        XApplication::ReceiveMessage(message);
        return;
    }
    default:
        XApplication::ReceiveMessage(message);
    }
}

void XGuiApp::Quit()
{
    // Documents would be closed here; this system has none (GetActiveDocument is null).
    SaveAllWindowPos();
    if (m_MainWindow != nullptr)
        m_MainWindow->Hide();
    XApplication::Quit();
}

OpaqueMPTaskID* XGuiApp::Run()
{
    // The program's own start-up (InitInstance) is over: a program that added no skin
    // draws without the skin's pictures and finds none of its dialog and window templates,
    // which otherwise shows only as empty places and logged misses, one by one.
    if (XResourceMgr::Instance()->CountSkins() == 0) {
        XString const text = ::GetProductName() +
                             XString(": no skin was added (XResourceMgr::AddSkin): no picture, dialog template or "
                                     "window file of a skin is found; the colours and fonts are read all the same");
        std::fprintf(stderr, "%s\n", text.CStr());
        WriteLog("%s", text.CStr());
    }
    Lock();
    XLooper::StartupInit();
    UnLock();
    return GetThread();
}

bool XGuiApp::Idle()
{
    XApplication::Idle();
    IdleWindows();
    uint32_t const now = XGetTicks();
    if (XTicksSince(now, m_LastAutomationUpdate) > kAutomationPeriod) {
        m_LastAutomationUpdate = now;
        GetGuiHooks().idleAutomationUpdates();
    }
    XQView::IdleUpdates();
    return true;
}

uint32_t XGuiApp::IdleTicksUntilDue()
{
    uint32_t next = XApplication::IdleTicksUntilDue();
    if (GetGuiHooks().automationPending()) {
        uint32_t const elapsed = XTicksSince(XGetTicks(), m_LastAutomationUpdate);
        uint32_t const automation = elapsed > kAutomationPeriod ? 0 : kAutomationPeriod + 1 - elapsed;
        next = std::min(next, automation);
    }
    return next;
}

bool XGuiApp::LoopIteration(bool wait)
{
    // One looper turn without the application's trailing 1 ms sleep: the toolkit's loop
    // waits for the next event itself, and a sleep after every batch of toolkit messages
    // (a window's display-refresh timer alone brings a hundred a second) would only add
    // wake-ups and delay the next event.
    XLooper::LoopIteration(wait);
    return true;
}

bool XGuiApp::IsGUIApp()
{
    return true;
}

bool XGuiApp::InitAllModules()
{
    XApplication::InitAllModules();
    return VelGui_Init();
}

bool XGuiApp::InitInstance()
{
    XApplication::InitInstance();
    XResourceMgr::Instance()->LoadResources();
    SetupDefaultMenuBar();
    RegisterMsgCode("X_TOGGLE_FULLSCREEN", kMsgCodeToggleFullScreen);
    RegisterMsgCode("X_CLOSE_REQUESTED", kMsgCodeCloseRequested);
    InitAppColors();
    if (sDefBaseStyle == nullptr)
        sDefBaseStyle = new XStyle;
    XStyle::SetGlobalStyle(sDefBaseStyle);
    InitMACInputSystem();
    if (sTooltipWindow == nullptr) {
        sTooltipWindow = new juce::TooltipWindow(nullptr, kTooltipDelayMs);
        sTooltipWindow->setOpaque(false);
    }
    return true;
}

void XGuiApp::DestroyAllModules()
{
    WriteLog("Exiting VelGui...");
    VelGui_Exit();
    XApplication::DestroyAllModules();
}

void XGuiApp::InitAppColors()
{
    XString path;
    path.Format("%s\\GlobalColors.dat", GetSystemFolder());
    XColorDictionary& colours = XColorDictionary::s_GlobalColorDictionary;
    // Without its system folder (said once by the resource manager) the program still
    // draws readable controls, in the framework's own colours: without any, text fields
    // were black with black text.
    if (colours.Load(path.CStr()) != kXNoErr && !systemFolderExists())
        colours.LoadFromText(kBuiltInColors, sizeof kBuiltInColors - 1);
}

XStatus XGuiApp::SaveSystemPrefs()
{
    if (!ArePrefsChanged())
        return kXNoErr;
    SaveAllWindowPos();
    // Nothing is written into a system folder that is missing: the folder made for the
    // preferences changed what the next start found, and said. That is no save, and is
    // not answered as one.
    if (GetPrefsFilePath() == GetSystemPrefsPath() && !systemFolderExists()) {
        SetPrefsChanged(false);
        return kXErrFileMissing;
    }
    return XApplication::SaveSystemPrefs();
}

void XGuiApp::GetRootFolder(XString& folder)
{
    juce::File const program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    folder = XString(program.getFullPathName().toRawUTF8());
    folder.ShrinkPathName();
    WriteLog("Root Folder: %s", folder.CStr());
}

juce::TooltipWindow* XGuiApp::GetTooltipWindow()
{
    return sTooltipWindow;
}

XStyle* XGuiApp::GetDefaultBaseStyle()
{
    return sDefBaseStyle;
}

char const* XGuiApp::GetLoopStateStr(int32_t phase)
{
    switch (phase) {
    case kXLoopStarting: return "Starting";
    case kXLoopTimers: return "Timers";
    case kXLoopMessages: return "Msgs";
    case kXLoopIdle: return "Idle";
    default: return "None";
    }
}

void IdleWindows()
{
    uint32_t const now = XGetTicks();
    if (sLastIdleWinTicks + kWindowIdlePeriod < now)
        sLastIdleWinTicks = now;
}
