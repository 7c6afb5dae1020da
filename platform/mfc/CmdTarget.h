#pragma once
// The root of the class library's objects: run-time class records so that a document
// template can create its document, frame and view by class, and the command target
// whose message map routes window messages and commands to member functions by number.

#include "win32/WinUser.h"

struct CRuntimeClass;
class CCmdTarget;

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    static CRuntimeClass classCObject;
};

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNCREATE(theClass)                       \
public:                                                   \
    static CRuntimeClass class##theClass;                 \
    CRuntimeClass* GetRuntimeClass() const override;      \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                        \
    CObject* theClass::CreateObject() { return new theClass; }                           \
    CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject,        \
                                               RUNTIME_CLASS(baseClass)};                 \
    CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define DECLARE_DYNAMIC(theClass)                    \
public:                                              \
    static CRuntimeClass class##theClass;            \
    CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                          \
    CRuntimeClass theClass::class##theClass = {#theClass, nullptr, RUNTIME_CLASS(baseClass)}; \
    CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

// ---- Message maps ---------------------------------------------------------------------
// One entry: a window message, or WM_COMMAND / WM_NOTIFY with a control id and
// notification code. The handler unpacks wParam and lParam for the member it calls.
struct AfxMessageEntry {
    UINT message;
    UINT code;
    UINT id;
    LRESULT (*call)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AfxMessageMap {
    const AfxMessageMap* (*base)();
    const AfxMessageEntry* entries;  // ends with a null `call`
};

#define DECLARE_MESSAGE_MAP()                                      \
protected:                                                         \
    static const AfxMessageMap* GetThisMessageMap();               \
    const AfxMessageMap* GetMessageMap() const override;           \
    friend struct AfxMessageMapAccess;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AfxMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AfxMessageMap* theClass::GetThisMessageMap()                                   \
    {                                                                                    \
        typedef theClass ThisClass;                                                      \
        typedef baseClass TheBaseClass;                                                  \
        static const AfxMessageEntry entries[] = {
#define END_MESSAGE_MAP()                                                \
        {0, 0, 0, nullptr}};                                            \
        static const AfxMessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                     \
    }

#define AFX_THIS(t) static_cast<ThisClass*>(t)

// Commands and notifications.
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { (AFX_THIS(t)->*(memberFxn))(); return 0; }},
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT { LRESULT r = 0; (AFX_THIS(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(l), &r); return r; }},
#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return (AFX_THIS(t)->*(memberFxn))(w, l); }},

// Window messages with their usual member names.
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT { return AFX_THIS(t)->OnCreate(reinterpret_cast<CREATESTRUCT*>(l)); }},
#define ON_WM_DESTROY() \
    {WM_DESTROY, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { AFX_THIS(t)->OnDestroy(); return 0; }},
#define ON_WM_CLOSE() \
    {WM_CLOSE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { AFX_THIS(t)->OnClose(); return 0; }},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(t)->OnSysCommand(static_cast<UINT>(w), l); return 0; }},
#define ON_WM_KEYDOWN() \
    {WM_KEYDOWN, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(t)->OnKeyDown(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return 0; }},
#define ON_WM_TIMER() \
    {WM_TIMER, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT { AFX_THIS(t)->OnTimer(static_cast<UINT_PTR>(w)); return 0; }},
#define ON_WM_SHOWWINDOW() \
    {WM_SHOWWINDOW, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(t)->OnShowWindow(static_cast<BOOL>(w), static_cast<UINT>(l)); return 0; }},
#define ON_WM_DEVICECHANGE() \
    {WM_DEVICECHANGE, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return AFX_THIS(t)->OnDeviceChange(static_cast<UINT>(w), static_cast<DWORD_PTR>(l)); }},
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCT* LPCREATESTRUCT;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Looks for a WM_COMMAND or WM_NOTIFY entry (`message`) for `id` and `code` along
    // the class chain and calls it; true when one was found.
    virtual BOOL OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result);

    static const AfxMessageMap* GetThisMessageMap();

protected:
    virtual const AfxMessageMap* GetMessageMap() const;
    // The entry for a message (command entries excluded), or null.
    const AfxMessageEntry* FindMessageEntry(UINT message) const;
};
