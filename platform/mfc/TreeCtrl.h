#pragma once
// CTreeCtrl: a tree of items. Only selection by item is offered, as a request to the
// control's window.

#include "Wnd.h"

struct TreeItem;
typedef TreeItem* HTREEITEM;

#define TVM_SELECTITEM 0x110Bu
#define TVGN_CARET     0x0009u
#define TVN_SELCHANGEDA 0xFFFFFE6Eu  // -402
#define TVN_SELCHANGED  TVN_SELCHANGEDA

class CTreeCtrl : public CWnd {
public:
    BOOL SelectItem(HTREEITEM item)
    {
        return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
    }
};
