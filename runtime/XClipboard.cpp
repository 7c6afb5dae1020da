#include "runtime/XClipboard.h"

#include "foundation/XTreeMap.h"
#include "runtime/XMessage.h"

namespace {

char const* const kGlobalName = "GLOBAL";

// Every name's lock and data message, made on the name's first Lock and kept until the
// process ends. s_AccessLock guards both maps and is never held while a clipboard's own
// lock is waited for. The registry is made on first use and never destroyed, so a
// clipboard may be used while other static objects are being torn down.
struct ClipboardRegistry
{
    XMutex s_AccessLock;
    StringToPtrMap<XMutex> s_ClipBoardLocks;
    StringToPtrMap<XMessage> s_ClipBoardData;
};

ClipboardRegistry& registry()
{
    static ClipboardRegistry* const s_Registry = new ClipboardRegistry();
    return *s_Registry;
}

} // namespace

XClipboard::XClipboard() : m_Name(kGlobalName)
{
}

XClipboard::XClipboard(char const* name)
    : m_Name(name != nullptr && name[0] != '\0' ? name : kGlobalName)
{
}

XClipboard::~XClipboard()
{
    // A handle dropped while it holds the clipboard would leave every other user of the
    // name waiting for good.
    while (m_Holds > 0)
        UnLock();
}

int32_t XClipboard::Lock()
{
    ClipboardRegistry& shared = registry();
    XMutex* nameLock = nullptr;
    {
        XSmartLock guard(&shared.s_AccessLock);
        nameLock = shared.s_ClipBoardLocks.Get(m_Name.CStr());
        if (nameLock == nullptr)
        {
            nameLock = new XMutex(true);
            shared.s_ClipBoardLocks.Set(m_Name.CStr(), nameLock);
        }
    }

    nameLock->Lock();

    XSmartLock guard(&shared.s_AccessLock);
    XMessage* data = shared.s_ClipBoardData.Get(m_Name.CStr());
    if (data == nullptr)
    {
        data = new XMessage(0);
        shared.s_ClipBoardData.Set(m_Name.CStr(), data);
    }
    m_Data = data;
    ++m_Holds;
    return 0;
}

int32_t XClipboard::UnLock()
{
    // Only what this handle took is given back: a handle that never locked must not
    // release the lock that another handle of the same thread holds.
    if (m_Holds == 0)
    {
        m_Data = nullptr;
        return 0;
    }
    ClipboardRegistry& shared = registry();
    XMutex* nameLock = nullptr;
    {
        XSmartLock guard(&shared.s_AccessLock);
        nameLock = shared.s_ClipBoardLocks.Get(m_Name.CStr());
    }
    if (--m_Holds == 0)
        m_Data = nullptr;
    if (nameLock != nullptr)
        nameLock->UnLock();
    return 0;
}

void XClipboard::Clear()
{
    if (m_Data != nullptr)
        m_Data->MakeEmpty();
}
