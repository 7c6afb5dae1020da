#pragma once
// CSliderCtrl: the class library's object for a trackbar: a range, a position and the
// tick and paging steps, kept in the control's model. The user's moves reach the parent
// as WM_HSCROLL.

#include "CommonControls.h"

#include <algorithm>

class CScrollBar;

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    // A new range moves the thumb and the ticks: drawn at the next frame whatever
    // `redraw` says, so that the screen never shows a range the control no longer has.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE)
    {
        SetRangeMin(minimum, redraw);
        SetRangeMax(maximum, redraw);
    }
    void SetRangeMin(int minimum, BOOL = FALSE)
    {
        if (auto* m = Model()) {
            m->minimum = minimum;
            m->position = std::max(m->position, minimum);
            Changed();
        }
    }
    void SetRangeMax(int maximum, BOOL = FALSE)
    {
        if (auto* m = Model()) {
            m->maximum = maximum;
            m->position = std::min(m->position, maximum);
            Changed();
        }
    }
    int GetRangeMin() const { return Model() ? Model()->minimum : 0; }
    int GetRangeMax() const { return Model() ? Model()->maximum : 0; }
    void SetTicFreq(int frequency)
    {
        if (auto* m = Model()) {
            m->ticFrequency = frequency;
            Changed();
        }
    }
    int GetTicFreq() const { return Model() ? Model()->ticFrequency : 0; }
    int SetPageSize(int size)
    {
        auto* m = Model();
        int old = m ? m->pageSize : 0;
        if (m)
            m->pageSize = size;
        return old;
    }
    int GetPageSize() const { return Model() ? Model()->pageSize : 0; }
    int SetLineSize(int size)
    {
        auto* m = Model();
        int old = m ? m->lineSize : 0;
        if (m)
            m->lineSize = size;
        return old;
    }
    int GetLineSize() const { return Model() ? Model()->lineSize : 0; }
    // Kept within the range, as the control does.
    void SetPos(int position)
    {
        if (auto* m = Model()) {
            m->position = std::max(m->minimum, std::min(m->maximum, position));
            Changed();
        }
    }
    int GetPos() const { return Model() ? Model()->position : 0; }

    AfxTrackbarModel* Model() const { return AfxTrackbarOf(m_hWnd); }

private:
    void Changed() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
};

// WM_HSCROLL: the scroll code, the position, and the control that scrolled (null for the
// window's own scroll bar).
#define ON_WM_HSCROLL()                                                                        \
    {WM_HSCROLL, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         AFX_THIS(t)->OnHScroll(LOWORD(w), HIWORD(w),                                          \
                                reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(l)))); \
         return 0; }},
