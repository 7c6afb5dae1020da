/*
 * Runs the program's application object, a looper whose construction publishes it as the instance,
 * records the main thread, opens a reply port and names the program in the log header. LaunchApp
 * drives start-up in order: folder paths, modules, InitInstance (which loads the system
 * preferences), then Run, which blocks in the loop. The idle step and Quit save the preferences,
 * and a model-layer part made lazily by a registered factory handles parameter groups, commands
 * and the preference document. Messages whose code has an entry in a target table, guarded by its
 * own lock, go to that handler, and are posted onward when it belongs to another looper.
 */
#include "runtime/XApplication.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XStringArray.h"
#include "foundation/XThread.h"
#include "foundation/XThreadLock.h"
#include "runtime/XFileEntry.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessagePort.h"
#include "runtime/XMessenger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Set by each constructor and by SetupModule; the destructor clears it only while it still points
// at the object being destroyed.
std::atomic<XApplication*> XApplication::s_myInstance{nullptr};
XApplication* gApp = nullptr;
std::atomic<OpaqueMPTaskID*> g_MainThreadID{nullptr};
// Shared by all instances; GetModelPart reads it on each call that still has no part.
std::atomic<XAppModelPartFactory> XApplication::s_ModelPartFactory{nullptr};

namespace
{
constexpr int32_t kAppPriority = 3;
constexpr int kAppPortCapacity = 255;
constexpr uint32_t kIdleSystemPeriod = 2000; // XGetTicks units between the idle step's checks
constexpr unsigned int kQuitGraceMs = 1000;  // time for other loops to see the exiting flag
constexpr int kMaxGroupNameChars = 1023;
// Pieces are separated by ';'. "*.sys" hides by extension and "autoexec.bat" by whole name; both
// compare without regard to case.
constexpr char const* kHiddenFilePatterns = "*.sys;autoexec.bat";

// Formats a group name as the registry keys it: printf style, at most 1023 characters,
// lower case.
XString groupName(char const* format, va_list args)
{
    char buffer[kMaxGroupNameChars + 1];
    // vsnprintf cuts to fit and terminates, so a longer formatted name keeps its first 1023
    // characters; a null format gives the empty name.
    std::vsnprintf(buffer, sizeof buffer, format != nullptr ? format : "", args);
    XString name(buffer);
    name.MakeLowerCase();
    return name;
}

// The extension of a name: the text after its last '.', or empty.
char const* extensionOf(char const* name)
{
    // Takes the last dot, so "a.tar.gz" gives "gz"; a name without a dot gives "", which matches
    // only a pattern whose own extension is empty.
    char const* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : "";
}

// True when one pattern of the list hides the file name. A plain pattern names a file; one
// with '*' or a leading '.' names an extension.
bool patternHides(std::string const& pattern, char const* fileName)
{
    // The empty piece that ShouldDisplayFile's split can produce hides nothing.
    if (pattern.empty())
        return false;
    // Example: "*.sys" contains '*', so "CONFIG.SYS" is compared by extension, "SYS" against
    // "sys", and is hidden; "autoexec.bat" has neither mark and must equal the whole file name.
    bool const byExtension = pattern.find('*') != std::string::npos || pattern[0] == '.';
    if (!byExtension)
        return strcasecmp(fileName, pattern.c_str()) == 0;
    return strcasecmp(extensionOf(fileName), extensionOf(pattern.c_str())) == 0;
}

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

// Shared by both constructors and run on the constructing thread.
void XApplication::becomeInstance()
{
    XLooper::StartupInit(); // the constructing thread is the looper's thread
    // Stored after StartupInit, so the recorded main thread is the looper's thread.
    g_MainThreadID.store(XThreadSelf());
    m_ReplyPort = XMsgPort::CreatePort("app_reply", kAppPortCapacity);
    s_myInstance.store(this);
    gApp = this;
    // Installed last: the log calls applicationInfoForLog, which reads the instance stored just
    // above.
    SetLogAppInfoProc(&applicationInfoForLog);
}

XApplication::~XApplication()
{
    // Flags the exit and gives other loops the same grace period Quit uses before the object's
    // parts are torn down under the looper lock.
    SetExiting();
    XSleep(kQuitGraceMs);
    Lock();
    // The preference document and the routing table go first: both refer to handlers.
    m_ModelPart.reset();
    {
        std::lock_guard<std::mutex> hold(m_TargetsLock);
        while (void* node = m_MessageTargets.GetFirstNode())
            m_MessageTargets.Remove(node);
    }
    XApplication* self = this;
    // Clears the instance only if it is still this object; one installed later by SetupModule or
    // by another constructor stays.
    s_myInstance.compare_exchange_strong(self, nullptr);
    if (gApp == this)
        gApp = nullptr;
    // Frees each block AllocGlobalBuffer handed out; any pointer to one of them dangles after
    // this.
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
    // Installs an existing application as the instance without any constructor steps: no
    // main-thread record, reply port or log hook.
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

XString XApplication::GetPrefsFilePath()
{
    return GetSystemPrefsPath();
}

XStatus XApplication::LoadSystemPrefs()
{
    return m_SystemPrefs.Load(GetPrefsFilePath().CStr());
}

XStatus XApplication::SaveSystemPrefs()
{
    // The document has no path unless a program gives it one; its refusal then is normal
    // and does not stop the system preferences from being saved.
    if (IXAppModelPart* part = GetModelPart())
        part->SavePrefDocument();
    // The status returned is that of the system preferences alone; the document save's result is
    // not looked at.
    return m_SystemPrefs.Save(GetPrefsFilePath().CStr());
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
    // Rounds up to a multiple of 4: 5 gives 8 and 8 stays 8, while a size of 0 still gets 4 bytes.
    // The zero-filled block belongs to the application until its destructor.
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
    // This version leaves the folder as it was given (empty when called from InitFolderPaths) and
    // only logs it.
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
    // Asks for the default document type by name; GetDocument here returns null for every type.
    return GetDocument(GetDefaultDocumentTypeStr().CStr());
}

XString XApplication::GetDefaultDocumentTypeStr()
{
    return XString();
}

// ---- Launch and the idle loop -------------------------------------------------------------

bool XApplication::LaunchApp()
{
    // Timers and networking are set up before any module or the instance start-up runs.
    MicroTimer::MicroInit();
    if (IsWinXPEmbedded())
        WriteLog("--- Running on XP Embedded ---");
    InitNetorking();

    InitFolderPaths();
    InitAllModules();
    bool launched = false;
    // Run blocks in the loop until the loop ends; launch counts as done only if InitInstance
    // succeeds and Run then reports a thread.
    if (InitInstance())
        launched = Run() != nullptr;
    // Set on both outcomes, once Run has returned or InitInstance has refused.
    m_LaunchComplete.store(true);
    return launched;
}

void XApplication::IdleLoop()
{
    // Once exiting, no further loop passes are run from here.
    if (IsExiting())
        return;
    LoopIteration(false);
}

bool XApplication::LoopIteration(bool wait)
{
    // IdleLoop and RunModalLoop both pass false, so neither waits; the result is always true.
    XLooper::LoopIteration(wait);
    return true;
}

bool XApplication::RunModalLoop()
{
    return LoopIteration(false);
}

bool XApplication::Idle()
{
    uint32_t const now = XGetTicks();
    // The first call always does the work; later calls do it only after more than
    // kIdleSystemPeriod ticks, that is 2001 or more since the last check.
    if (m_IdleChecked && XTicksSince(now, m_LastIdleCheck) <= kIdleSystemPeriod)
        return false;
    if (IXAppModelPart* part = GetModelPart())
        part->IdleProfile();
    if (ArePrefsChanged())
        SaveSystemPrefs();
    m_IdleChecked = true;
    m_LastIdleCheck = now;
    // Always false, whether or not work was done.
    return false;
}

uint32_t XApplication::IdleTicksUntilDue()
{
    // Unchanged preferences leave the idle step nothing to do (the profiling hook has no
    // work of its own), so a loop with nothing else to do may wait without limit.
    if (!ArePrefsChanged())
        return kNoWorkScheduled;
    // Preferences have changed but no check has run yet, so the idle step is due at once.
    if (!m_IdleChecked)
        return 0;
    uint32_t const since = XTicksSince(XGetTicks(), m_LastIdleCheck);
    // Example: 500 ticks since the last check gives 2001 - 500 = 1501, the wait after which the
    // gap exceeds 2000 and Idle runs; past 2000 the wait is 0.
    return since > kIdleSystemPeriod ? 0 : kIdleSystemPeriod + 1 - since;
}

OpaqueMPTaskID* XApplication::Run()
{
    // Returns only when the loop has ended.
    Loop();
    return GetThread();
}

void XApplication::Quit()
{
    SetPrefsChanged();
    XStatus const saved = SaveSystemPrefs();
    // Only a save that happened is reported as one; the preferences file is what the next
    // start reads, so a failed save must not look like a good one in the log.
    if (saved == kXNoErr)
        WriteLog("XApplication::SaveSystemPrefs Success");
    else if (saved == kXErrFileMissing)
        WriteLog("XApplication::SaveSystemPrefs not done at quit: the folder of \"%s\" is missing, nothing was written",
                 GetPrefsFilePath().CStr());
    else
        WriteLog("XApplication::SaveSystemPrefs Failed at quit: 0x%08X", static_cast<unsigned int>(saved));
    // As in the destructor: flag the exit, then wait out the grace period for other loops.
    SetExiting();
    XSleep(kQuitGraceMs);
}

// ---- Launch steps -------------------------------------------------------------------------

void XApplication::InitFolderPaths()
{
    XString root;
    GetRootFolder(root);
    // With the root left empty the system folder becomes "/System"; it must be set before
    // InitInstance loads the preferences from it.
    root += "/System";
    SetSystemFolder(root.CStr());
}

bool XApplication::InitAllModules()
{
    // Without a registered factory there is no part; module start-up is skipped and success is
    // still reported.
    if (IXAppModelPart* part = GetModelPart())
        part->InitCoreModule();
    return true;
}

bool XApplication::InitInstance()
{
    XLooper::StartupInit();
    // The load status is ignored, so instance start-up always reports success.
    LoadSystemPrefs();
    return true;
}

void XApplication::DestroyAllModules()
{
    WriteLog("Exiting VelCore...");
    if (IXAppModelPart* part = GetModelPart())
        part->ExitCoreModule();
}

// ---- The model layer's part ---------------------------------------------------------------

IXAppModelPart* XApplication::GetModelPart()
{
    // Created on first use once a factory is registered; with no factory it returns null and tries
    // again on the next call. The application owns the part and drops it in its destructor.
    if (!m_ModelPart)
        if (XAppModelPartFactory factory = s_ModelPartFactory.load())
            m_ModelPart.reset(factory(*this));
    return m_ModelPart.get();
}

void XApplication::SetModelPartFactory(XAppModelPartFactory factory)
{
    s_ModelPartFactory.store(factory);
}

XStatus XApplication::RegisterParamGroup(XParamGroup* group, char const* format, ...)
{
    if (group == nullptr)
        return kXErrFailed;
    va_list args;
    va_start(args, format);
    // Lower-cased so that register and find match regardless of case: "Mixer%d" with 2 names
    // "mixer2" in both.
    XString const name = groupName(format, args);
    va_end(args);
    IXAppModelPart* part = GetModelPart();
    return part != nullptr ? part->RegisterParamGroup(group, name.CStr()) : kXErrFailed;
}

XParamGroup* XApplication::FindParamGroup(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    XString const name = groupName(format, args);
    va_end(args);
    IXAppModelPart* part = GetModelPart();
    return part != nullptr ? part->FindParamGroup(name.CStr()) : nullptr;
}

XString XApplication::TranslateParamStr(XParam* param, float value)
{
    if (param == nullptr)
        return XString();
    IXAppModelPart* part = GetModelPart();
    return part != nullptr ? part->TranslateParamStr(param, value) : XString();
}

// ---- Messages and routing -----------------------------------------------------------------

void XApplication::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    // A run-command goes to the model part and is dropped silently when there is none; the three
    // document codes are answered here; every other code takes the looper's path.
    switch (message->GetCode())
    {
    case kXMsgRunCommand:
        if (IXAppModelPart* part = GetModelPart())
            part->RunNamedCommand(message);
        return;
    case kXMsgOpenDocument:
    case kXMsgStartDocument:
    case kXMsgLoadDocument:
        answerDocumentRequest(message);
        return;
    default:
        XLooper::ReceiveMessage(message);
    }
}

void XApplication::answerDocumentRequest(XMessage* message)
{
    unsigned int const code = message->GetCode();
    XString typeName;
    // An open request ignores any docTypeName and always uses the default type; start and load
    // fall back to the default when the field is empty.
    if (code != kXMsgOpenDocument)
        typeName = message->GetString("docTypeName");
    if (typeName.Length() == 0)
        typeName = GetDefaultDocumentTypeStr();
    XDocument* document = GetDocument(typeName.CStr());
    XString path(message->GetString("docPath"));
    // A start request without docPath reuses the document's own path.
    if (code == kXMsgStartDocument && path.Length() == 0 && document != nullptr)
        path = document->GetPath();

    XStatus result = kXErrFailed;
    if (document != nullptr)
    {
        // Open and start need a non-empty path, while load is called even with an empty one. No
        // document, or a condition not met, leaves the result as failed.
        if (code == kXMsgOpenDocument && path.Length() != 0)
            result = document->OpenPath(path.CStr());
        else if (code == kXMsgStartDocument && path.Length() != 0)
            result = document->StartFromPath(path.CStr());
        else if (code == kXMsgLoadDocument)
            result = document->LoadPath(path.CStr());
    }
    // Replies only when the reply can be received: a waiting sender or a reply slot.
    if (message->IsSourceWaiting() || message->GetReplySlot() != nullptr)
    {
        XMessage reply(kXMsgDocumentResult);
        reply.AddInt32("result", static_cast<int>(result));
        message->SendReply(&reply, static_cast<XHandler*>(this));
    }
}

void XApplication::ParamMessage(unsigned int, XParam*, int32_t)
{
}

XHandler* XApplication::GetMessageTarget(unsigned int code)
{
    // Other threads post to the application, and posting consults the table. A lock of its
    // own, held for the look-up alone, keeps posting free of the looper lock.
    std::lock_guard<std::mutex> hold(m_TargetsLock);
    return m_MessageTargets.Get(static_cast<int32_t>(code));
}

void XApplication::SetMessageTarget(unsigned int code, XHandler* handler)
{
    std::lock_guard<std::mutex> hold(m_TargetsLock);
    // A null handler removes the code's entry, so later messages with that code take the looper's
    // normal path.
    if (handler != nullptr)
        m_MessageTargets.Set(static_cast<int32_t>(code), handler);
    else
        m_MessageTargets.Remove(static_cast<int32_t>(code));
}

XHandler* XApplication::foreignTargetFor(XMessage const& message)
{
    XHandler* target = GetMessageTarget(message.GetCode());
    // Only a handler on another looper counts; one on this looper, or none, gives null.
    if (target == nullptr || target->GetLooper() == this)
        return nullptr;
    return target;
}

bool XApplication::PostMessageFilter(XMessage* message)
{
    if (message == nullptr)
        return true;
    bool echo = false;
    // Only the field's presence is tested, so an isEcho of false also keeps the message here.
    if (message->FindBool("isEcho", &echo) == kXNoErr)
        return true;
    XHandler* target = foreignTargetFor(*message);
    if (target == nullptr)
        return true;
    // Posted to the other looper instead; should that fail the application keeps it.
    return target->PostMessage(message) != kXNoErr;
}

void XApplication::DispatchMessage(XMessage* message, XHandler* handler)
{
    if (message == nullptr)
        return;
    bool echo = false;
    bool const isEcho = message->FindBool("isEcho", &echo) == kXNoErr;
    // The table applies only to non-echo messages addressed to the application itself or to no
    // handler; messages for another handler go straight to the looper's dispatch.
    if (!isEcho && (handler == nullptr || handler == this))
    {
        if (XHandler* target = GetMessageTarget(message->GetCode()))
        {
            if (target->GetLooper() != this)
            {
                // A copy, as posting stores routing values: the message keeps its reply
                // address for a sender that may still wait for it.
                XMessage onward(*message);
                target->PostMessage(&onward);
            }
            else
            {
                // The target is on this looper, so it receives the message synchronously on this
                // thread.
                target->ReceiveMessage(message);
            }
            return;
        }
    }
    XLooper::DispatchMessage(message, handler);
}

XStatus XApplication::RouteMessage(XMessage* message)
{
    if (message == nullptr)
        return kXErrFailed;
    XHandler* target = GetMessageTarget(message->GetCode());
    // Posts without waiting; the status is that of the post, or failure when the code has no
    // target.
    return target != nullptr ? target->PostMessage(message) : kXErrFailed;
}

XStatus XApplication::RouteMessage(XMessage* message, XMessage* reply)
{
    if (reply == nullptr)
        return RouteMessage(message);
    if (message == nullptr)
        return kXErrFailed;
    XHandler* target = GetMessageTarget(message->GetCode());
    if (target == nullptr)
        return kXErrFailed;
    // Sends through a messenger, so the call waits and fills in reply.
    XMessenger messenger(target, nullptr);
    return messenger.SendMessage(message, reply);
}

// ---- Files as the user sees them ----------------------------------------------------------

bool XApplication::ShouldDisplayFile(char const* path)
{
    if (path == nullptr)
        return false;
    // Drives are judged by ShouldDisplayDrive alone and skip the hidden-file and pattern checks.
    if (XIsDrive(path))
        return ShouldDisplayDrive(path);
    if (IsHiddenFile(path))
        return false;
    char const* slash = std::strrchr(path, '/');
    char const* fileName = slash != nullptr ? slash + 1 : path;
    std::string const patterns(kHiddenFilePatterns);
    size_t start = 0;
    // The <= lets the last piece be checked too. Trace for "*.sys;autoexec.bat" (18 characters):
    // end 5 gives "*.sys" and start 6; with no further ';' end is 18, giving "autoexec.bat"; start
    // 19 ends the loop.
    while (start <= patterns.size())
    {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        if (patternHides(patterns.substr(start, end - start), fileName))
            return false;
        start = end + 1;
    }
    return true;
}

bool XApplication::ShouldDisplayDrive(char const*)
{
    return true;
}

char const* XApplication::GetFileDisplayName(char const* path, int32_t)
{
    // The returned pointer stays valid only until the next call of this overload.
    static XString s_PathDisplayName; // the operation's own buffer, main thread only
    XFileEntry entry(XString(path != nullptr ? path : ""));
    s_PathDisplayName = GetFileDisplayName(&entry, 0);
    return s_PathDisplayName.CStr();
}

char const* XApplication::GetFileDisplayName(XFileEntry* entry, int32_t)
{
    static XString s_DisplayName; // the operation's own buffer, main thread only
    // A null entry gives the text "Error".
    s_DisplayName = entry != nullptr ? entry->GetFileName() : XString("Error");
    // The system root is a drive too, and has no last word to be named by.
    if (entry != nullptr && s_DisplayName.Length() == 0)
        s_DisplayName = entry->GetFullPath();
    return s_DisplayName.CStr();
}

// ---- Documents ---------------------------------------------------------------------------

XStatus XDocument::OpenPath(char const*)
{
    // This document opens, starts and loads nothing: each request fails, and its path is empty.
    return kXErrFailed;
}

XStatus XDocument::StartFromPath(char const*)
{
    return kXErrFailed;
}

XStatus XDocument::LoadPath(char const*)
{
    return kXErrFailed;
}

XString XDocument::GetPath()
{
    return XString();
}

XString GetProductName()
{
    XApplication* app = XApplication::GetInstance();
    // Without an application the name is "Error".
    return app != nullptr ? app->GetProductName() : XString("Error");
}
