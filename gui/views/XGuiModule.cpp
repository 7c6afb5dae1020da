/*
 * Start-up fills the view factory from the row table and then runs the hook registrations and the
 * template lexicon, in that order, before the text entry's start-up. Shut-down empties the
 * resource manager before freeing the template parameters.
 */
#include "gui/views/XGuiModule.h"

#include <algorithm>
#include <cstdlib>

#include "gui/views/TemplateParser.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"

bool VelGui_Init()
{
    XViewRow const* rows = GetViewRows();
    for (size_t i = 0; i < CountViewRows(); ++i)
        if (rows[i].proc != nullptr)
            XQViewFactory::RegisterView(rows[i].name, rows[i].proc);
    XGuiHooks const& hooks = GetGuiHooks();
    hooks.registerPanelViews();
    hooks.registerXYPanner();
    RegisterTemplateCommandLex();
    return hooks.textEntryDialogInit();
}

void VelGui_Exit()
{
    XResourceMgr::Instance()->DestroyAll();
    DeleteTemplateParams();
}

void CenterRectOverRect(XRect& r, XRect const& over)
{
    // The sizes use abs, so a reversed rectangle keeps its positive size. For example, with over
    // at (0,0,100,100) and r 40 wide and 20 high, the centre is (50,50), so r becomes left 30, top
    // 40, right 70 and bottom 60.
    int32_t const cx = over.left + std::abs(over.right - over.left) / 2;
    int32_t const cy = over.top + std::abs(over.bottom - over.top) / 2;
    int32_t const w = std::abs(r.right - r.left);
    int32_t const h = std::abs(r.bottom - r.top);
    r.top = std::max(cy - h / 2, int32_t(0));
    r.left = std::max(cx - w / 2, int32_t(0));
    r.right = r.left + w;
    r.bottom = r.top + h;
}
