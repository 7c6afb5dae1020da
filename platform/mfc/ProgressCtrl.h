#pragma once
// CProgressCtrl: the class library's object for a progress bar: a range and a position,
// kept in the control's model.

#include "CommonControls.h"

#include <algorithm>

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    // The 32-bit range.
    void SetRange32(int lower, int upper)
    {
        if (auto* m = Model()) {
            m->lower = lower;
            m->upper = upper;
            Changed();
        }
    }
    void GetRange(int& lower, int& upper) const
    {
        lower = Model() ? Model()->lower : 0;
        upper = Model() ? Model()->upper : 0;
    }
    // Kept within the range; returns the previous position.
    int SetPos(int position)
    {
        auto* m = Model();
        if (!m)
            return 0;
        int old = m->position;
        const int low = std::min(m->lower, m->upper), high = std::max(m->lower, m->upper);
        m->position = std::max(low, std::min(high, position));
        Changed();
        return old;
    }
    int GetPos() const { return Model() ? Model()->position : 0; }

    AfxProgressModel* Model() const { return AfxProgressOf(m_hWnd); }

private:
    void Changed() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
};
