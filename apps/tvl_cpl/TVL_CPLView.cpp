#include "TVL_CPLView.h"

#include "DeviceManager.h"
#include "Resource.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CTVL_CPLView, CFormView)

BEGIN_MESSAGE_MAP(CTVL_CPLView, CFormView)
    ON_NOTIFY(TVN_SELCHANGED, IDC_PAGE_TREE, &CTVL_CPLView::OnPageTreeSelChanged)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_APP_DRIVEREVENT, &CTVL_CPLView::OnDriverEvent)
    ON_WM_DEVICECHANGE()
END_MESSAGE_MAP()

namespace {

// The interface class of the cards' device notifications.
constexpr GUID kCardInterfaceClass = {
    0x006902CB, 0xE626, 0x45B4, {0x8A, 0x62, 0x2E, 0xAA, 0xD6, 0x3F, 0x8D, 0x12}};

constexpr size_t kBroadcastHeaderSize = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);

}  // namespace

CTVL_CPLView::CTVL_CPLView() : CFormView(IDD_PANEL_FORM)
{
    g_DeviceManager.Open();
}

CTVL_CPLView::~CTVL_CPLView()
{
    g_DeviceManager.Close();
}

BOOL CTVL_CPLView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    return CFormView::PreCreateWindow(cs);
}

void CTVL_CPLView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();

    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kCardInterfaceClass;
    if (!m_deviceNotification)
        m_deviceNotification =
            RegisterDeviceNotificationA(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);

    m_notifier.SetTarget(m_hWnd, WM_APP_DRIVEREVENT, 0, 0);
    m_notifier.Start();

    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    ResizeParentToFit();

    if (m_firstUpdate) {
        m_settingsPage.Create(this);
        m_settingsPage.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_settingsPage.ShowWindow(SW_HIDE);
        m_settingsPage.ShowWindow(SW_HIDE);
        m_settingsPage.ShowWindow(SW_SHOW);
        if (CFrameWnd* frame = GetParentFrame()) {
            CString text;
            text.LoadString(IDS_SETTINGS);
            frame->SetMessageText(text);
        }
        m_firstUpdate = false;
    }
}

void CTVL_CPLView::OnDestroy()
{
    m_notifier.Stop();
    m_notifier.SetTarget(nullptr, 0, 0, 0);
    // Withdrawn here, so that no news of cards is addressed to a window that is gone.
    if (m_deviceNotification) {
        UnregisterDeviceNotification(m_deviceNotification);
        m_deviceNotification = nullptr;
    }
    CWnd::OnDestroy();
}

LRESULT CTVL_CPLView::OnDriverEvent(WPARAM, LPARAM)
{
    for (int read = 0; read < kMaxEventsPerMessage; ++read) {
        DriverEvent event{};
        if (m_notifier.GetEvent(event) != 0)
            return 0;
        if (event.type == kDriverEventSetupChanged || event.type == kDriverEventDevicesChanged)
            m_settingsPage.Refresh();
    }
    // The cap was reached with events perhaps still pending: carry on after whatever
    // else is queued.
    PostMessage(WM_APP_DRIVEREVENT, 0, 0);
    return 0;
}

BOOL CTVL_CPLView::OnDeviceChange(UINT event, DWORD_PTR data)
{
    if (!data)
        return TRUE;
    auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbch_size <= kBroadcastHeaderSize)
        return TRUE;
    // The name ends with the record, whatever its terminator says.
    auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(data);
    size_t length = strnlen(record->dbcc_name, header->dbch_size - kBroadcastHeaderSize);
    if (length <= 4)
        return TRUE;
    if (event == DBT_DEVICEARRIVAL)
        DeviceArrived();
    else if (event == DBT_DEVICEREMOVECOMPLETE)
        DeviceRemoved();
    return TRUE;
}

void CTVL_CPLView::DeviceArrived()
{
    if (g_DeviceManager.IsOpen())
        return;
    if (g_DeviceManager.Open() == 0 && !m_notifier.HasThread()) {
        m_notifier.SetTarget(m_hWnd, WM_APP_DRIVEREVENT, 0, 0);
        m_notifier.Start();
    }
    // Refreshed even when nothing opened: the page then shows that there is no data.
    m_settingsPage.Refresh();
}

void CTVL_CPLView::DeviceRemoved()
{
    // A removal may leave the open connections stale: close both and open afresh, so
    // that the next arrival (or a card still present) is talked to again.
    g_DeviceManager.Close();
    m_notifier.Stop();
    DeviceArrived();
}

void CTVL_CPLView::OnPageTreeSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CTVL_CPLView::SelectStoredPage()
{
    if (m_pageTree.m_hWnd)
        m_pageTree.SelectItem(m_storedItem);
}
