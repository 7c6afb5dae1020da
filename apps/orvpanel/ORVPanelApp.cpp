#include "apps/orvpanel/ORVPanelApp.h"

#include <cstring>

#include "apps/orvpanel/AudioSetupSetting.h"
#include "apps/orvpanel/FWDeviceManager.h"
#include "apps/orvpanel/PanelInstance.h"
#include "foundation/XLog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/controls/XButton.h"
#include "gui/controls/XCheckBox.h"
#include "gui/controls/XControlsModule.h"
#include "gui/controls/XText.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XPict.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "runtime/XSettings.h"
#include "runtime/XSystemPrefs.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kPanelWidth = 557;
constexpr int kPanelHeight = 445;
// Taskbar entry only: the skin draws the window's own title bar, and no drop shadow.
constexpr int kPanelDesktopFlags = 1;

XParamInfo syncModeRecord()
{
    XParamInfo info;
    info.Init();
    info.pid = kSyncModePID;
    std::strncpy(info.name, "SyncMode", sizeof info.name - 1);
    info.units = kUnitsOnOff;
    info.min = 0.0;
    info.max = 1.0;
    info.defaultValue = 0.0;
    info.numSteps = 2;
    info.flags = 0;
    return info;
}

XParamInfo endRecord()
{
    XParamInfo info;
    info.Init();
    info.pid = -1;
    return info;
}

// A radio button of the clock-source pair, drawn with the skin's radio pictures.
XCheckBox* clockRadio(XRect const& frame, char const* label, XParam* syncMode, float match)
{
    auto* radio = new XCheckBox(frame, label, syncMode, true);
    radio->SetTemplateForeColor(XColorDictionary::s_GlobalColorDictionary.GetColor("label"));
    radio->SetImages("btn_rad_dim.png", "btn_rad_lit.png", nullptr);
    radio->SetMatchValue(match);
    return radio;
}

// Without a display there is no screen to centre on; the window then stays at the origin.
void centreOnScreen(juce::Component& window, int width, int height)
{
    if (XDesktopAvailable() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        window.centreWithSize(width, height);
    else
        window.setSize(width, height);
}

// Every picture the window is built from; without any of them the window is a broken one.
constexpr char const* kSkinPictures[] = {
    "bg.png",          "btn_x_lit.png",   "btn_x_hit.png",     "btn_min_norm.png",  "btn_min_hit.png",
    "btn_rad_dim.png", "btn_rad_lit.png", "btn_audi_norm.png", "btn_audio_hit.png",
};
constexpr char kSkinName[] = "Skin1";
constexpr char kSkinBackground[] = "bg.png";
constexpr char kPanelTitle[] = "ORV Control Panel";

// An image button on no parameter; it takes the size of its first picture.
XButton* imageButton(int32_t left, int32_t top, char const* dim, char const* lit)
{
    return new XButton(XRect(left, top, left + 1, top + 1), static_cast<XParam*>(nullptr), dim, lit, nullptr);
}

} // namespace

XParamInfo gParamSpec[2] = {syncModeRecord(), endRecord()};
StringParam gVersionStrParam;

XString FormatPanelVersion()
{
    XString text;
    text.Format("%d.%02d.a%d", 1, 0, 0);
    return text;
}

ORVPanelApp::ORVPanelApp() : XGuiApp("ORVPanel"), m_Params(nullptr)
{
    // Every view type of the framework joins the view factory and the style before the GUI
    // module starts, so descriptions the panel loads may use any of them.
    VelControls_Register();
    VelLists_Register();
    VelTextFields_Register();
    VelMenus_Register();
    VelDialogs_Register();
}

ORVPanelApp::~ORVPanelApp()
{
    disconnect_all();
}

bool ORVPanelApp::InitInstance()
{
    XGuiApp::InitInstance();
    XResourceMgr::Instance()->AddSkin(kSkinName);
    if (!skinIsComplete()) {
        setApplicationReturnValue(1);
        juce::JUCEApplicationBase::quit();
        return false;
    }
    m_Params.AddGroup(gParamSpec, "global");
    XParam* syncMode = m_Params.GetParamFromID(kSyncModePID);
    if (syncMode == nullptr)
        return false;
    // The clock source chosen last: the window shows it from the first frame, and the cards
    // get it as soon as the bus scan finds them, so the two never disagree.
    {
        XSettings settings;
        settings.BeginGroup(kClockSourceGroup);
        syncMode->SetValue(settings.ReadEntryDouble(kClockSourceEntry, syncMode->GetValue()), true);
    }
    // The immediate notice arrives before the device manager exists, so it sends nothing.
    syncMode->AddWatcher(this, 0, true);

    gVersionStrParam.SetValue(FormatPanelVersion().CStr(), true);
    gVersionStrParam.Register("global\\VersionStr");

    m_DeviceManager = new FWDeviceManager;
    // The bus-scan timer runs only while a scan is wanted: a panel left alone with its
    // cards found would otherwise wake fifty times a second to find nothing to do.
    m_DeviceManager->SetRescanHook([this] { AddTimer(this, kFWUpdateTimer, kFWUpdatePeriod, false); });
    BuildGUI();
    AddTimer(this, kFWUpdateTimer, kFWUpdatePeriod, false);
    m_MainWindow->Show();
    PanelInstance::OpenDoor([this] { BringForward(); });
    return true;
}

XString ORVPanelApp::GetVersionStr()
{
    return FormatPanelVersion();
}

XString ORVPanelApp::GetPrefsFilePath()
{
    return XSystemPrefs::PathInFolder(XString::Formatted("%s/%s", GetUserConfigFolder().CStr(), GetProductName().CStr()).CStr());
}

bool ORVPanelApp::skinIsComplete()
{
    XResourceMgr* resources = XResourceMgr::Instance();
    std::string missing;
    for (char const* picture : kSkinPictures) {
        XImage* image = resources->GetImage(XString(picture));
        if (image == nullptr || !image->IsValid())
            missing += (missing.empty() ? "" : ", ") + std::string(picture);
    }
    if (missing.empty())
        return true;
    XString archive(GetSystemFolder());
    archive.EnsureDelimited();
    archive += "System.rsc";
    XString loose;
    resources->GetSkinBasePath(0, loose, true);
    XString const text = XString::Formatted(
        "%s: cannot start: the skin \"%s\" lacks the pictures %s (looked for in the archive \"%s\" and in the "
        "folder \"%s\")",
        GetProductName().CStr(), kSkinName, missing.c_str(), archive.CStr(), loose.CStr());
    std::fprintf(stderr, "%s\n", text.CStr());
    WriteLog("%s", text.CStr());
    return false;
}

void ORVPanelApp::BuildGUI()
{
    m_MainWindow = new XQMainWindow(nullptr);
    m_MainWindow->SetDesktopWindowFlags(kPanelDesktopFlags);
    m_MainWindow->SetName(kPanelTitle);
    m_MainWindow->SetWindowTitle(XUString(kPanelTitle));
    m_MainWindow->GetWindowStyle().hasTitle = false;
    m_MainWindow->GetWindowStyle().hasFrame = false;
    // The skin picture's clear corners show what lies below: blended by the compositing
    // manager where there is one, else cut out of an opaque window (the server would blend
    // a see-through window itself, in software, at every change). Said before the window
    // goes on the desktop: said after, the toolkit makes the window again.
    bool const blended = XWindowsBlend();
    m_MainWindow->setOpaque(!blended);
    m_MainWindow->Initialize();
    // The window keeps its children inside a border; it is made larger by that border so
    // that the whole skin picture shows.
    int left = 0, top = 0, right = 0, bottom = 0;
    m_MainWindow->getContentComponentBorder(left, top, right, bottom);
    centreOnScreen(*m_MainWindow, kPanelWidth + left + right, kPanelHeight + top + bottom);
    // The place the window was left at wins over the centre; Initialize read it while the
    // window had no size yet.
    m_MainWindow->LoadWindowPos();
    if (!blended)
        if (XImage* skin = XResourceMgr::Instance()->GetImage(XString(kSkinBackground)))
            XShapeToPicture(*m_MainWindow, skin->GetJuceImage(), left, top);

    XParam* syncMode = m_Params.GetParamFromID(kSyncModePID);

    addView(new XPict(XRect(0, 0, 1, 1), kSkinBackground, true));
    addView(imageButton(25, 10, "btn_x_lit.png", "btn_x_hit.png"))->clickSignal.connect(this, &ORVPanelApp::Close);
    addView(imageButton(49, 10, "btn_min_norm.png", "btn_min_hit.png"))
        ->clickSignal.connect(this, &ORVPanelApp::Minimize);
    addView(clockRadio(XRect(228, 177, 318, 198), "Internal", syncMode, 0.0f));
    addView(clockRadio(XRect(228, 207, 318, 228), "External", syncMode, 1.0f));
    // The release, which a button emits just before its click, so that all three buttons
    // answer the same single click.
    addView(imageButton(170, 293, "btn_audi_norm.png", "btn_audio_hit.png"))
        ->upSignal.connect(this, &ORVPanelApp::LaunchAMS);
    addView(new XText(XRect(485, 430, 537, 440), &gVersionStrParam, XRGB{99, 99, 99, 255},
                      XFont::GetFont("arial", 11, false, false, false), kXJustifyCenter));

    SetMainWindow(m_MainWindow);
}

template <class View>
View* ORVPanelApp::addView(View* view)
{
    m_Views.emplace_back(view);
    m_MainWindow->AddChild(view, false);
    return view;
}

void ORVPanelApp::TimerPulse(int id)
{
    if (id != kFWUpdateTimer || m_DeviceManager == nullptr)
        return;
    m_DeviceManager->IdleScanFWBus();
    // Every card kept, however it was found (by a scan, early or late in it, at start or
    // after a card was plugged in, or a device that did not answer at first and does now),
    // gets the clock source the window shows as soon as it is kept; a card that has it
    // already is not sent it again.
    if (m_DeviceManager->TakeNewCards())
        sendClockSource();
    // Stopped at once, under the looper's lock, which a new request's timer waits for: a
    // request made from now on starts the timer again. Skipped devices keep it beating
    // until they answer or leave.
    if (!m_DeviceManager->WantsPulses())
        DeferredRemoveTimer(this, kFWUpdateTimer);
}

void ORVPanelApp::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    if (param->GetPID() != kSyncModePID) {
        XApplication::ParamMessage(code, param, userData);
        return;
    }
    if (m_DeviceManager == nullptr)
        return;
    keepClockSource(param->GetValue());
    sendClockSource();
    XApplication::ParamMessage(code, param, userData);
}

void ORVPanelApp::sendClockSource()
{
    XParam* syncMode = m_Params.GetParamFromID(kSyncModePID);
    if (syncMode == nullptr || m_DeviceManager == nullptr)
        return;
    // The manager's sending thread logs it once every card has had it.
    if (syncMode->GetValue() != 0.0)
        m_DeviceManager->SetExternalSync();
    else
        m_DeviceManager->SetInternalSync();
}

void ORVPanelApp::keepClockSource(double value)
{
    XSettings settings;
    settings.BeginGroup(kClockSourceGroup);
    if (!settings.EntryExists(kClockSourceEntry) || settings.ReadEntryDouble(kClockSourceEntry, value) != value)
        settings.WriteEntryDouble(kClockSourceEntry, value);
}

void ORVPanelApp::shutdown()
{
    PanelInstance::CloseDoor();
    // Every end of the program keeps the window's place: Ctrl-C, SIGTERM, the session's end.
    if (m_MainWindow != nullptr)
        m_MainWindow->SaveWindowPos();
    SetMainWindow(nullptr);
    delete m_MainWindow;
    m_MainWindow = nullptr;
    m_Views.clear();
    if (m_DeviceManager != nullptr)
        m_DeviceManager->SetRescanHook({});
    delete m_DeviceManager;
    m_DeviceManager = nullptr;
    XGuiApp::shutdown();
}

void ORVPanelApp::Close()
{
    // A start made from now on waits for this panel to end instead of knocking at it.
    PanelInstance::CloseDoor();
    if (m_MainWindow != nullptr) {
        m_MainWindow->SaveWindowPos();
        m_MainWindow->Hide();
    }
    juce::JUCEApplicationBase::quit();
}

void ORVPanelApp::Minimize()
{
    if (m_MainWindow != nullptr)
        m_MainWindow->setMinimised(true);
}

void ORVPanelApp::LaunchAMS()
{
    AudioSetupOutcome const outcome = OpenAudioSetupTool();
    if (outcome.started)
        return;
    XQOKDialog box(XUString("Audio Setup"), XUString(outcome.problem.CStr()), m_MainWindow);
    box.DoModal(m_MainWindow);
}

void ORVPanelApp::BringForward()
{
    if (m_MainWindow == nullptr)
        return;
    m_MainWindow->setMinimised(false);
    m_MainWindow->Show();
    XBringToFront(*m_MainWindow);
    WriteLog("Brought forward by a second start");
}
