/*
 * Defines the run-time class records of CObject and CCmdTarget and walks message maps. Each map
 * points to its base class's map, and CCmdTarget's map, with no base and no entries, ends the
 * walk.
 */
#include "CmdTarget.h"

CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The class itself counts as a match, and the walk ends at CObject, whose base is null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const AfxMessageMap* CCmdTarget::GetThisMessageMap()
{
    static const AfxMessageEntry entries[] = {{0, 0, 0, nullptr}};
    static const AfxMessageMap map = {nullptr, entries};
    return &map;
}

const AfxMessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result)
{
    // The most derived map is searched first, so its entry hides a base class's entry for the same
    // message, id and code. wParam reaches the handler as 0.
    for (const AfxMessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const AfxMessageEntry* e = map->entries; e->call; ++e)
            if (e->message == message && e->id == id && e->code == code) {
                LRESULT r = e->call(this, 0, lParam);
                if (result)
                    *result = r;
                return TRUE;
            }
    return FALSE;
}

const AfxMessageEntry* CCmdTarget::FindMessageEntry(UINT message) const
{
    for (const AfxMessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const AfxMessageEntry* e = map->entries; e->call; ++e)
            if (e->message == message && message != WM_COMMAND && message != WM_NOTIFY)
                return e;
    return nullptr;
}
