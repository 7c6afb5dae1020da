#pragma once
// XClipboard: named in-process clipboards. Each name has one data message that lives for
// the whole process and one recursive lock; an XClipboard object is a handle on a name,
// and locking the handle takes the name's lock and lends the handle the name's message,
// so two threads or two views never touch one clipboard's data at the same time. The
// system clipboard is not touched.
//
// Use: construct, Lock, GetData, read or fill the message (or Clear it first), Commit,
// UnLock, drop the handle.

#include "foundation/XString.h"
#include "foundation/XThreadLock.h"

class XMessage;

class XClipboard : public XMutex
{
public:
    XClipboard();                               // "GLOBAL"
    explicit XClipboard(char const* name);      // an empty or null name means "GLOBAL"
    XClipboard(XClipboard const&) = delete;
    XClipboard& operator=(XClipboard const&) = delete;
    ~XClipboard() override;                     // gives back every Lock it still holds

    // Takes the name's lock (waiting while another thread holds it; the holding thread may
    // lock again) and lends this handle the name's data message. Always 0.
    int32_t Lock() override;
    // Gives back one Lock of this handle; once all are given back the data becomes null.
    // A handle that holds nothing releases nothing. Always 0.
    int32_t UnLock() override;

    XMessage* GetData() { return m_Data; }      // null unless this handle holds the lock
    void Clear();                               // empties the data; nothing when unlocked
    void Commit() {}                            // the data is the clipboard's content already

private:
    XString m_Name;
    XMessage* m_Data = nullptr;
    int32_t m_Holds = 0;                        // this handle's Locks not yet given back
};
