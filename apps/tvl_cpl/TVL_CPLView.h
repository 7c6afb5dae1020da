#pragma once
// CTVL_CPLView: the form view inside the main frame. It hosts the settings page, owns
// the driver event notifier, and is where the panel learns that something changed: a
// message from the notifier when the driver signals, WM_DEVICECHANGE when a card's
// interface comes or goes. Either way the page is refreshed.

#include "DriverNotifier.h"
#include "SettingsPage.h"

#include "platform/mfc/Afx.h"

// The page tree: kept for the page selection of a second start, never created.
class CDeviceTreeCtrl : public CTreeCtrl {};

class CTVL_CPLView : public CFormView {
    DECLARE_DYNCREATE(CTVL_CPLView)
public:
    ~CTVL_CPLView() override;

    // Driver events read on one WM_APP_DRIVEREVENT; more wait for a message of their own,
    // so that a driver flooding events cannot stall the panel.
    static constexpr int kMaxEventsPerMessage = 64;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDestroy();
    LRESULT OnDriverEvent(WPARAM, LPARAM);
    BOOL OnDeviceChange(UINT event, DWORD_PTR data);
    void OnPageTreeSelChanged(NMHDR*, LRESULT* result);

    // Selects the stored item of the page tree.
    void SelectStoredPage();

    CSettingsPage& SettingsPage() { return m_settingsPage; }
    CDriverNotifier& Notifier() { return m_notifier; }

protected:
    CTVL_CPLView();

private:
    void DeviceArrived();
    void DeviceRemoved();

    CDeviceTreeCtrl m_pageTree;
    HTREEITEM m_storedItem = nullptr;
    CSettingsPage m_settingsPage;
    bool m_firstUpdate = true;
    CDriverNotifier m_notifier;
    HDEVNOTIFY m_deviceNotification = nullptr;

    DECLARE_MESSAGE_MAP()
};
