#include "runtime/XApplication.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XStringArray.h"
#include "foundation/XThread.h"
#include "foundation/XThreadLock.h"
#include "runtime/XMessagePort.h"

#include <cstdlib>

std::atomic<XApplication*> XApplication::s_myInstance{nullptr};
XApplication* gApp = nullptr;
std::atomic<OpaqueMPTaskID*> g_MainThreadID{nullptr};

namespace
{
constexpr int32_t kAppPriority = 3;
constexpr int kAppPortCapacity = 255;

// The log header names the program through this once an application exists.
bool applicationInfoForLog(XString& productName, XString& version)
{
    XApplication* app = XApplication::GetInstance();
    if (app == nullptr)
        return false;
    productName = app->GetProductName();
    version = app->GetVersionStr();
    return true;
}
} // namespace

XApplication::XApplication(char const* name)
    : XLooper(name, kAppPriority, kAppPortCapacity), m_ProductName(name)
{
    becomeInstance();
}

XApplication::XApplication(int& argc, char** argv, char const* name)
    : XLooper(name, kAppPriority, kAppPortCapacity), m_ArgCount(argc), m_ArgVector(argv)
{
    becomeInstance();
}

void XApplication::becomeInstance()
{
    XLooper::StartupInit(); // the constructing thread is the looper's thread
    g_MainThreadID.store(XThreadSelf());
    m_ReplyPort = XMsgPort::CreatePort("app_reply", kAppPortCapacity);
    s_myInstance.store(this);
    gApp = this;
    SetLogAppInfoProc(&applicationInfoForLog);
}

XApplication::~XApplication()
{
    SetExiting();
    XSleep(1000);
    Lock();
    XApplication* self = this;
    s_myInstance.compare_exchange_strong(self, nullptr);
    if (gApp == this)
        gApp = nullptr;
    for (void* block : m_GlobalBuffers)
        std::free(block);
    m_GlobalBuffers.clear();
    UnLock();
}

XApplication* XApplication::GetInstance()
{
    return s_myInstance.load();
}

void XApplication::SetupModule(XApplication* app)
{
    s_myInstance.store(app);
    gApp = app;
}

// ---- System preferences ------------------------------------------------------------------

char const* XApplication::ReadPrefString(char const* name, char const* defaultText)
{
    return m_SystemPrefs.ReadString(name, defaultText);
}

int32_t XApplication::ReadPrefLong(char const* name, int32_t defaultValue)
{
    return m_SystemPrefs.ReadLong(name, defaultValue);
}

float XApplication::ReadPrefFloat(char const* name, double defaultValue)
{
    return m_SystemPrefs.ReadFloat(name, defaultValue);
}

XRect XApplication::ReadPrefRect(char const* name, XRect const* defaultRect)
{
    return m_SystemPrefs.ReadRect(name, defaultRect);
}

void XApplication::WritePrefString(char const* name, char const* text)
{
    m_SystemPrefs.WriteString(name, text);
}

void XApplication::WritePrefLong(char const* name, int32_t value)
{
    m_SystemPrefs.WriteLong(name, value);
}

void XApplication::WritePrefFloat(char const* name, double value)
{
    m_SystemPrefs.WriteFloat(name, value);
}

void XApplication::WritePrefRect(char const* name, XRect rect)
{
    m_SystemPrefs.WriteRect(name, rect);
}

XString XApplication::GetSystemPrefsPath()
{
    return XSystemPrefs::PathInFolder(GetSystemFolder());
}

XStatus XApplication::LoadSystemPrefs()
{
    return m_SystemPrefs.Load(GetSystemPrefsPath().CStr());
}

XStatus XApplication::SaveSystemPrefs()
{
    return m_SystemPrefs.Save(GetSystemPrefsPath().CStr());
}

// ---- The system registry -----------------------------------------------------------------

char const* XApplication::ReadRegPrefString(char const*, char const*, char const* defaultText)
{
    return defaultText;
}

int32_t XApplication::ReadRegPrefLong(char const*, char const*, int32_t)
{
    return 0;
}

float XApplication::ReadRegPrefFloat(char const*, char const*, double defaultValue)
{
    return static_cast<float>(defaultValue);
}

XRect XApplication::ReadRegPrefRect(char const*, char const*, XRect const* defaultRect)
{
    return defaultRect != nullptr ? *defaultRect : XRect();
}

void XApplication::ReadRegPrefBinary(char const*, char const*, void*, unsigned int) {}
void XApplication::WriteRegFloat(char const*, char const*, double) {}
void XApplication::WriteRegPrefLong(char const*, char const*, int32_t) {}
void XApplication::WriteRegString(char const*, char const*, char const*) {}

XStatus XApplication::WriteRegPrefBinary(char const*, char const*, void const*, unsigned int)
{
    return kXErrFailed;
}

XStatus XApplication::CopyRegKeyVal(char const*, char const*)
{
    return kXErrFailed;
}

XStatus XApplication::DeleteRegKeyVal(char const*, char const*)
{
    return kXErrFailed;
}

XStatus XApplication::CreateRegKeyVal(char const*, char const*)
{
    return kXErrFailed;
}

int32_t XApplication::FlushKey(char const*)
{
    return 0;
}

bool XApplication::RegKeyExists(char const*)
{
    return false;
}

bool XApplication::RegValueExists(char const*, char const*)
{
    return false;
}

void XApplication::EnumerateSubKeys(char const*, XStringArray& names)
{
    names.clear();
}

void* XApplication::AllocGlobalBuffer(unsigned int size)
{
    size_t const rounded = (static_cast<size_t>(size) + 3u) & ~static_cast<size_t>(3u);
    void* block = std::calloc(rounded != 0 ? rounded : 4u, 1);
    if (block != nullptr)
        m_GlobalBuffers.push_back(block);
    return block;
}

// ---- Virtual operations ------------------------------------------------------------------

bool XApplication::IsGUIApp()
{
    return false;
}

void XApplication::InitAppColors()
{
}

XString XApplication::Translate(char const*, char const* text, char const*)
{
    return XString(text);
}

XString XApplication::GetProductName()
{
    return m_ProductName;
}

XString XApplication::GetAppIconName()
{
    return XString();
}

void XApplication::GetRootFolder(XString& folder)
{
    WriteLog("XApp::Root Folder: %s", folder.CStr());
}

XString XApplication::GetVersionStr()
{
    return XString("0.0.000");
}

XDocument* XApplication::GetActiveDocument()
{
    return nullptr;
}

XDocument* XApplication::GetDocument(char const*)
{
    return nullptr;
}

XDocument* XApplication::GetDocument()
{
    return GetDocument(GetDefaultDocumentTypeStr().CStr());
}

XString XApplication::GetDefaultDocumentTypeStr()
{
    return XString();
}

XString GetProductName()
{
    XApplication* app = XApplication::GetInstance();
    return app != nullptr ? app->GetProductName() : XString("Error");
}
