#pragma once
// XApplication: the one application object of a process. It is a looper that the host's
// event loop drives turn by turn, the owner of the system preferences, and the place the
// rest of the system asks for the program's identity (product name, version, folders),
// its documents and translations. A program derives its application class from it and
// fills in the virtual steps; there is exactly one instance, found with GetInstance().
//
// The launch, the idle loop, quitting and routing live here too. A few of the
// application's duties need the parameter and command model, which sits in the layer
// above (model/): running a named command, the parameter preference document, the
// parameter-group registry, parameter display texts, the profiling idle hook and the core
// module's start and exit. The runtime never includes that layer; instead the model layer
// registers a factory for an IXAppModelPart (model/XCoreModule.h, VelCore_Register) and
// the application makes one from it the first time it needs one. Without a registered
// factory those duties do nothing, which is all a runtime-only program needs.

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "foundation/XTreeMap.h"
#include "runtime/XLooper.h"
#include "runtime/XSystemPrefs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class XApplication;
class XFileEntry;
class XParam;
class XParamGroup;
class XStringArray;

// Message codes the application handles itself.
constexpr unsigned int kXMsgOpenDocument = 20000008;     // "docPath"
constexpr unsigned int kXMsgStartDocument = 20000009;    // "docTypeName", "docPath"
constexpr unsigned int kXMsgLoadDocument = 20000010;     // "docTypeName", "docPath"
constexpr unsigned int kXMsgDocumentResult = 20000018;   // the reply: int32 "result"
constexpr unsigned int kXMsgRunCommand = 20000025;       // "commandname"

// A document of a program that has documents (the base application has none). Changing
// a parameter marks the active document modified.
class XDocument
{
public:
    virtual ~XDocument() = default;
    // Parameters mark the document from whichever thread sets them.
    void SetModified(bool modified = true) { m_Modified.store(modified, std::memory_order_relaxed); }
    bool IsModified() const { return m_Modified.load(std::memory_order_relaxed); }

    // The document requests of the application (20000008 to 20000010); what they do is
    // the program's own: the base refuses them with kXErrFailed.
    virtual XStatus OpenPath(char const* path);
    virtual XStatus StartFromPath(char const* path);
    virtual XStatus LoadPath(char const* path);
    // The path a start request without "docPath" uses; empty in the base.
    virtual XString GetPath();

private:
    std::atomic<bool> m_Modified{false};
};

// The model layer's share of one application object (see the top of this file). One is
// made per application, on first need, and destroyed with it.
class IXAppModelPart
{
public:
    virtual ~IXAppModelPart() = default;

    // The core module's start (commands, profiling ids, the log) and exit.
    virtual void InitCoreModule() = 0;
    virtual void ExitCoreModule() = 0;
    // Runs the command named by the message's "commandname" when it exists and may run.
    virtual void RunNamedCommand(XMessage* message) = 0;
    // The profiling hook of the idle step.
    virtual void IdleProfile() = 0;
    // Saves the parameter preference document; its status.
    virtual XStatus SavePrefDocument() = 0;
    // Registers the group under the (lower-cased) name and hands its saved parameters to
    // the preference document; kXErrFailed for a null group.
    virtual XStatus RegisterParamGroup(XParamGroup* group, char const* name) = 0;
    virtual XParamGroup* FindParamGroup(char const* name) = 0;
    // The parameter's display text of the value, translated; empty for null.
    virtual XString TranslateParamStr(XParam* param, float value) = 0;
};

using XAppModelPartFactory = IXAppModelPart* (*)(XApplication& app);

class XApplication : public XLooper
{
public:
    // The product name is the name.
    explicit XApplication(char const* name);
    // Keeps the command line; the product name stays empty.
    XApplication(int& argc, char** argv, char const* name);
    // Raises the process's exiting flag, waits 1000 ms for loops to notice, then releases
    // the model part and the routing table, stops being the instance and frees the global
    // buffers.
    ~XApplication() override;

    // The instance: null before construction and after destruction.
    static XApplication* GetInstance();
    static void SetupModule(XApplication* app);

    // Nothing in the system assigns these two ports: both are -1.
    int32_t GetAppPort() const { return m_AppPort; }
    int32_t GetServerPort() const { return m_ServerPort; }
    // The port "app_reply" made by the constructor.
    int32_t GetReplyPort() const { return m_ReplyPort; }
    int GetArgCount() const { return m_ArgCount; }
    char** GetArgVector() const { return m_ArgVector; }

    // ---- System preferences (main thread) ------------------------------------------------
    // Each write marks the preferences changed, so that the next save stores them.
    char const* ReadPrefString(char const* name, char const* defaultText);
    int32_t ReadPrefLong(char const* name, int32_t defaultValue);
    float ReadPrefFloat(char const* name, double defaultValue);
    XRect ReadPrefRect(char const* name, XRect const* defaultRect);
    void WritePrefString(char const* name, char const* text);
    void WritePrefLong(char const* name, int32_t value);
    void WritePrefFloat(char const* name, double value);
    void WritePrefRect(char const* name, XRect rect);
    // Raised by the writers, by quitting, by moved windows and changed saved parameters;
    // cleared by a successful save.
    void SetPrefsChanged(bool changed = true) { m_SystemPrefs.SetChanged(changed); }
    bool ArePrefsChanged() const { return m_SystemPrefs.IsChanged(); }
    XSystemPrefs& GetSystemPrefs() { return m_SystemPrefs; }
    // The system folder's "prefs.mac"; empty while the system folder is not set.
    static XString GetSystemPrefsPath();
    // Where this program keeps its preferences file: GetSystemPrefsPath() unless a program
    // whose system folder may be read-only or shared keeps it among the user's files.
    virtual XString GetPrefsFilePath();

    // ---- The system registry: there is none on this platform ----------------------------
    char const* ReadRegPrefString(char const* key, char const* name, char const* defaultText); // the default
    int32_t ReadRegPrefLong(char const* key, char const* name, int32_t defaultValue);          // 0
    float ReadRegPrefFloat(char const* key, char const* name, double defaultValue);            // the default
    XRect ReadRegPrefRect(char const* key, char const* name, XRect const* defaultRect);       // the default
    void ReadRegPrefBinary(char const* key, char const* name, void* data, unsigned int size); // nothing
    void WriteRegFloat(char const* key, char const* name, double value);
    void WriteRegPrefLong(char const* key, char const* name, int32_t value);
    void WriteRegString(char const* key, char const* name, char const* text);
    XStatus WriteRegPrefBinary(char const* key, char const* name, void const* data, unsigned int size); // failed
    XStatus CopyRegKeyVal(char const* fromKey, char const* toKey);                                   // failed
    XStatus DeleteRegKeyVal(char const* key, char const* name);                                      // failed
    XStatus CreateRegKeyVal(char const* key, char const* name);                                      // failed
    int32_t FlushKey(char const* key);                                                               // 0
    bool RegKeyExists(char const* key);
    bool RegValueExists(char const* key, char const* name);
    void EnumerateSubKeys(char const* key, XStringArray& names); // empties names

    // A zeroed block of size rounded up to a multiple of 4, freed with the application;
    // null when no memory is left.
    void* AllocGlobalBuffer(unsigned int size);

    // ---- Launch, idle loop and routing ---------------------------------------------------
    // Once, from the host's start-up: the platform hooks, then InitFolderPaths,
    // InitAllModules, InitInstance and, when that succeeded, Run. True when Run returned a
    // thread; false when InitInstance failed. The launch is complete afterwards either way.
    bool LaunchApp();
    bool IsLaunchComplete() const { return m_LaunchComplete.load(); }
    // One non-waiting turn, from the host after every event it dispatches; nothing once the
    // process is exiting. A host that waits in a loop of its own asks TicksUntilNextWork()
    // when the next turn is due and sets a wake hook (XLooper::SetWakeHook).
    void IdleLoop();
    // Posts the message to the handler registered for its code: kXErrFailed when none is.
    XStatus RouteMessage(XMessage* message);
    // With a reply message, a synchronous send to that handler instead (its status).
    XStatus RouteMessage(XMessage* message, XMessage* reply);
    // (group, printf-style name of at most 1023 characters): see IXAppModelPart.
    XStatus RegisterParamGroup(XParamGroup* group, char const* format, ...) __attribute__((format(printf, 3, 4)));
    XParamGroup* FindParamGroup(char const* format, ...) __attribute__((format(printf, 2, 3)));

    // The model layer's part, made on first use; null while no factory is registered.
    IXAppModelPart* GetModelPart();
    // The model layer registers its factory here; null removes it.
    static void SetModelPartFactory(XAppModelPartFactory factory);

    // ---- Looper operations the application replaces ---------------------------------------
    // 20000025 runs a command; 20000008 to 20000010 are document requests; anything else
    // goes to the looper.
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override; // nothing
    // Posts a message whose code has a target of another looper to that target instead.
    bool PostMessageFilter(XMessage* message) override;
    // Saves the preferences (logged), raises the exiting flag and waits 1000 ms.
    void Quit() override;
    // Runs the loop on the calling thread until it ends; that thread. Each turn waits on
    // the port until the next message, timer or idle period.
    OpaqueMPTaskID* Run() override;
    // Every 2000 ticks: the profiling hook, and a save when the preferences changed.
    // False: the next periodic work is scheduled (IdleTicksUntilDue), so the idle step
    // never asks for another turn at once.
    bool Idle() override;
    // A message for the application itself goes to the target registered for its code.
    void DispatchMessage(XMessage* message, XHandler* handler) override;
    // One looper turn; true.
    bool LoopIteration(bool wait) override;

    // ---- Virtual operations --------------------------------------------------------------
    // The system folder: the root folder followed by "/System".
    virtual void InitFolderPaths();
    // The core module's start-up.
    virtual bool InitAllModules();
    // Records the calling thread as the looper's thread and loads the preferences; true.
    virtual bool InitInstance();
    // Logs "Exiting VelCore..." and ends the core module; the program calls it at its end.
    virtual void DestroyAllModules();
    // One LoopIteration(false).
    virtual bool RunModalLoop();
    virtual XHandler* GetMessageTarget(unsigned int code);
    // Registers or replaces the handler for the code; null removes it.
    virtual void SetMessageTarget(unsigned int code, XHandler* handler);
    virtual XString TranslateParamStr(XParam* param, float value);
    // Hides hidden files, "*.sys" and "autoexec.bat" (any case).
    virtual bool ShouldDisplayFile(char const* path);
    virtual bool ShouldDisplayDrive(char const* path); // true
    // The file name of the path or entry ("Error" for a null entry), in a buffer of the
    // operation's own that the next call overwrites.
    virtual char const* GetFileDisplayName(char const* path, int32_t flags);
    virtual char const* GetFileDisplayName(XFileEntry* entry, int32_t flags);

    virtual bool IsGUIApp();
    virtual void InitAppColors();
    // (context, text, comment): the text unchanged; a derived application may translate.
    virtual XString Translate(char const* context, char const* text, char const* comment = nullptr);
    // Reads the preferences file; a missing, oversized or damaged file leaves the defaults.
    virtual XStatus LoadSystemPrefs();
    // When changed: writes the preferences file (see XSystemPrefs::Save). kXErrFileMissing
    // when nothing was written because the folder it belongs in is missing.
    virtual XStatus SaveSystemPrefs();
    virtual XString GetProductName();
    virtual XString GetAppIconName();      // empty
    // Logs the folder given and leaves it; a derived application supplies its root folder.
    virtual void GetRootFolder(XString& folder);
    virtual XString GetVersionStr();       // "0.0.000"
    virtual XDocument* GetActiveDocument(); // null
    virtual XDocument* GetDocument(char const* typeName); // null
    virtual XDocument* GetDocument();       // GetDocument(GetDefaultDocumentTypeStr())
    virtual XString GetDefaultDocumentTypeStr(); // empty

protected:
    // While the preferences are marked changed: the ticks until the idle step saves them.
    uint32_t IdleTicksUntilDue() override;

private:
    void becomeInstance();
    void answerDocumentRequest(XMessage* message);
    // The target of another looper registered for the message's code, or null.
    XHandler* foreignTargetFor(XMessage const& message);

    std::unique_ptr<IXAppModelPart> m_ModelPart;
    LongToPtrMap<XHandler> m_MessageTargets;
    std::mutex m_TargetsLock;
    std::atomic<bool> m_LaunchComplete{false};
    bool m_IdleChecked = false;
    uint32_t m_LastIdleCheck = 0;

    int32_t m_ServerPort = -1;
    int32_t m_AppPort = -1;
    int32_t m_ReplyPort = -1;
    XSystemPrefs m_SystemPrefs;
    std::vector<void*> m_GlobalBuffers;
    XString m_ProductName;
    int m_ArgCount = 0;
    char** m_ArgVector = nullptr;

    static std::atomic<XApplication*> s_myInstance;
    static std::atomic<XAppModelPartFactory> s_ModelPartFactory;
};

// The application object, for code that reaches it without the class (the same object as
// XApplication::GetInstance()).
extern XApplication* gApp;
// The thread that constructed the application.
extern std::atomic<OpaqueMPTaskID*> g_MainThreadID;

// The application's product name, or "Error" when there is no application.
XString GetProductName();
