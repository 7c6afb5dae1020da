/*
 * Registers the list view with the view factory under the row "list" and points the GUI hooks'
 * list-painting slots at the list painter's functions.
 */
#include "gui/lists/XListsModule.h"

#include "gui/lists/ListPainter.h"
#include "gui/lists/XListView.h"
#include "gui/views/XGuiHooks.h"

namespace {

XQView* makeList()
{
    return new XListView;
}

} // namespace

void VelLists_Register()
{
    SetViewRow("list", makeList);

    XGuiHooks& hooks = GetGuiHooks();
    hooks.drawListBackground = PaintListBackground;
    hooks.drawListRow = PaintListRow;
    hooks.drawEmptyListRow = PaintEmptyListRow;
    hooks.drawListHeaderCell = PaintListHeaderCell;
}
