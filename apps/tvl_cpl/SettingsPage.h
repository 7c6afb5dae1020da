#pragma once
// CSettingsPage: the panel's one page, filling the view. It shows the cards, their
// synchronisation mode and sample rate, the ASIO and WDM buffer depths, the streaming
// state and the ASIO drop-out count, writes every change through the device manager, and
// watches the driver once a second while it is visible. A driver request that fails only
// disables a control or blanks a text here; no message box is shown.

#include "DeviceListCtrl.h"
#include "PageDialog.h"

#include "platform/mfc/Button.h"
#include "platform/mfc/ComboBox.h"
#include "platform/mfc/SliderCtrl.h"

class CSettingsPage : public CPageDialog {
public:
    static constexpr UINT_PTR kTimerId = 27;
    static constexpr UINT kTimerPeriod = 1000;     // ms
    static constexpr uint32_t kMaxDepth = 40000;  // microseconds, both sliders

    // The page's states (StateName gives their texts).
    enum { kStateNone, kStateRunning, kStateError, kStateLocking, kStateBootLoader };

    CSettingsPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Reads what the page shows from the driver again (driver events, device changes).
    void Refresh();
    void RefreshBuffers();
    void UpdateBufferTexts();
    void ConfigureSlider(CSliderCtrl& slider, const BufferSetting& setting, uint32_t maximum);
    void ReloadRates();
    void CheckSyncConsistency();
    // Sets the streaming-state text from the state.
    void StateName();

    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnApplyWdm();
    void OnApplyAsio();
    void OnRateChanged();
    void OnListItemChanged(NMHDR* header, LRESULT* result);
    void OnInternal();
    void OnExternal();

    CDeviceListCtrl& DeviceList() { return m_list; }
    int State() const { return m_nState; }
    UINT_PTR TimerId() const { return m_nTimer; }
    const BufferSetting& AsioSetting() const { return m_asio; }
    const BufferSetting& WdmSetting() const { return m_wdm; }

protected:
    // Internal (entry 2 for the master, 0 for the others) or External (entry 1 for all).
    void ApplySync(bool external);
    void SetButtonsEnabled(BOOL enable);
    // Places and enables a slider from the result of reading its setting, or disables it
    // and empties its text; whether it is shown.
    bool ShowBuffer(DWORD result, CSliderCtrl& slider, const BufferSetting& setting, CString& text,
                    uint32_t maximum);
    // Nothing can be set: both sliders and Apply buttons off, both depth texts empty.
    void DisableBuffers();
    void ForgetCounters();

    CDeviceListCtrl m_list;
    CSliderCtrl m_asioSlider;
    CSliderCtrl m_wdmSlider;
    CComboBox m_rate;
    CButton m_internal;
    CButton m_external;

    BufferSetting m_asio{};
    BufferSetting m_wdm{};
    uint32_t m_maxAsio = kMaxDepth;
    uint32_t m_maxWdm = kMaxDepth;
    CString m_strDropouts;  // 1038
    CString m_strAsioText;  // 1054
    CString m_strWdmText;   // 1057
    CString m_strState;     // 1092
    UINT_PTR m_nTimer = 0;
    int m_nState = kStateNone;
    // The last status sample: activity, first and second lock counter of each block.
    uint32_t m_activity[2] = {0, 0};
    uint32_t m_lock1[2] = {0, 0};
    uint32_t m_lock2[2] = {0, 0};

    DECLARE_MESSAGE_MAP()
};
