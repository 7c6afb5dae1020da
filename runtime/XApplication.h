#pragma once
// XApplication: the one application object of a process. It is a looper that the host's
// event loop drives turn by turn, the owner of the system preferences, and the place the
// rest of the system asks for the program's identity (product name, version, folders),
// its documents and translations. A program derives its application class from it and
// fills in the virtual steps; there is exactly one instance, found with GetInstance().

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "runtime/XLooper.h"
#include "runtime/XSystemPrefs.h"

#include <atomic>
#include <cstdint>
#include <vector>

class XStringArray;

// A document of a program that has documents (the base application has none). Changing
// a parameter marks the active document modified.
class XDocument
{
public:
    virtual ~XDocument() = default;
    void SetModified(bool modified = true) { m_Modified = modified; }
    bool IsModified() const { return m_Modified; }

private:
    bool m_Modified = false;
};

class XApplication : public XLooper
{
public:
    // The product name is the name.
    explicit XApplication(char const* name);
    // Keeps the command line; the product name stays empty.
    XApplication(int& argc, char** argv, char const* name);
    // Raises the process's exiting flag, waits 1000 ms for loops to notice, then stops
    // being the instance and frees the global buffers.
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

    // ---- Virtual operations --------------------------------------------------------------
    virtual bool IsGUIApp();
    virtual void InitAppColors();
    // (context, text, comment): the text unchanged; a derived application may translate.
    virtual XString Translate(char const* context, char const* text, char const* comment = nullptr);
    // Reads the preferences file; a missing, oversized or damaged file leaves the defaults.
    virtual XStatus LoadSystemPrefs();
    // When changed: writes the preferences file (see XSystemPrefs::Save).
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

private:
    void becomeInstance();

    int32_t m_ServerPort = -1;
    int32_t m_AppPort = -1;
    int32_t m_ReplyPort = -1;
    XSystemPrefs m_SystemPrefs;
    std::vector<void*> m_GlobalBuffers;
    XString m_ProductName;
    int m_ArgCount = 0;
    char** m_ArgVector = nullptr;

    static std::atomic<XApplication*> s_myInstance;
};

// The application object, for code that reaches it without the class (the same object as
// XApplication::GetInstance()).
extern XApplication* gApp;
// The thread that constructed the application.
extern std::atomic<OpaqueMPTaskID*> g_MainThreadID;

// The application's product name, or "Error" when there is no application.
XString GetProductName();
