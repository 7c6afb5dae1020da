#pragma once
// CStatusBar: the strip of text panes at the bottom of a frame. The panes (id, style,
// width, text) are its model; the presenter draws them.

#include "FrameWnd.h"

#include <vector>

#define SBPS_NORMAL   0x0000u
#define SBPS_NOBORDERS 0x0100u
#define SBPS_POPOUT   0x0200u
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH  0x08000000u
#define CBRS_BOTTOM   0x8000u
#define SBARS_SIZEGRIP 0x0100u

class CStatusBar : public CWnd {
    DECLARE_DYNAMIC(CStatusBar)
public:
    static constexpr int kHeight = 20;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id (id 0 is an empty pane); false for a null list with a count.
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(panes_.size()); }

    // Pane rectangles across `width` pixels: fixed panes keep their width, stretching
    // panes share what is left.
    std::vector<RECT> PaneRects(int width) const;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
    };
    std::vector<Pane> panes_;
};
