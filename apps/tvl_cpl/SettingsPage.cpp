/*
 * Drives the settings page through g_DeviceManager: a device list, sync radios, a sample-rate
 * list, two buffer-depth sliders with Apply buttons, and a stream-state line. A timer that runs
 * only while the page is visible calls OnTimer on each tick. OnTimer refills the list when needed
 * and disables the page when the card counts disagree. It also keeps every card's sync setting in
 * line with the first row and judges the stream by whether its counters grew. Slider moves only
 * change the setting in memory; Apply writes it and reads the settings back.
 */
#include "SettingsPage.h"

#include "DeviceManager.h"
#include "Resource.h"

#include "platform/win32/TvlFwdl.h"

// One ON_WM_HSCROLL entry serves both sliders.
BEGIN_MESSAGE_MAP(CSettingsPage, CPageDialog)
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_APPLY_WDM, &CSettingsPage::OnApplyWdm)
    ON_BN_CLICKED(IDC_APPLY_ASIO, &CSettingsPage::OnApplyAsio)
    ON_CBN_SELCHANGE(IDC_RATE, &CSettingsPage::OnRateChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_DEVICE_LIST, &CSettingsPage::OnListItemChanged)
    ON_BN_CLICKED(IDC_SYNC_INTERNAL, &CSettingsPage::OnInternal)
    ON_BN_CLICKED(IDC_SYNC_EXTERNAL, &CSettingsPage::OnExternal)
END_MESSAGE_MAP()

namespace {

// Signed, as the counters wrap: a counter grew when it is ahead of the remembered one.
bool Grew(uint32_t now, uint32_t before)
{
    // Both values are compared as int32_t: 5 to 6 counts as growth, equal values do not, and
    // 0xFFFFFFFF (-1) to 0 still counts as growth.
    return static_cast<int32_t>(now) > static_cast<int32_t>(before);
}

void EnableItem(CWnd& page, UINT id, BOOL enable)
{
    // A control that is missing is skipped.
    if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
        item->EnableWindow(enable);
}

}  // namespace

CSettingsPage::CSettingsPage() : CPageDialog(IDD_SETTINGS_PAGE)
{
    AfxInitCommonControls();
}

BOOL CSettingsPage::OnInitDialog()
{
    CPageDialog::OnInitDialog();
    struct Column {
        UINT title;
        int width;
    } const columns[] = {{IDS_COL_NAME, 205}, {IDS_COL_SERIAL, 85}, {IDS_COL_VERSION, 100},
                         {IDS_COL_CHANNEL_MODE, 135}};
    // The 4 matches the number of entries in columns.
    for (int i = 0; i < 4; ++i) {
        CString title;
        title.LoadString(columns[i].title);
        m_list.InsertColumn(i, title, LVCFMT_LEFT, columns[i].width);
    }
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                            LVS_EX_GRIDLINES);
    m_rate.ShowWindow(SW_SHOW);
    // The sync radios stay disabled until OnTimer has filled the list or found the stream running.
    m_internal.EnableWindow(FALSE);
    m_external.EnableWindow(FALSE);
    return TRUE;
}

void CSettingsPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_DEVICE_LIST, m_list);
    DDX_Control(dx, IDC_ASIO_SLIDER, m_asioSlider);
    DDX_Control(dx, IDC_WDM_SLIDER, m_wdmSlider);
    DDX_Control(dx, IDC_RATE, m_rate);
    DDX_Control(dx, IDC_SYNC_INTERNAL, m_internal);
    DDX_Control(dx, IDC_SYNC_EXTERNAL, m_external);
    DDX_Text(dx, IDC_DROPOUTS, m_strDropouts);
    DDX_Text(dx, IDC_ASIO_TEXT, m_strAsioText);
    DDX_Text(dx, IDC_WDM_TEXT, m_strWdmText);
    DDX_Text(dx, IDC_STREAM_STATE, m_strState);
}

void CSettingsPage::ForgetCounters()
{
    m_activity[0] = m_activity[1] = 0;
    m_lock2[0] = m_lock2[1] = 0;
}

// Re-reads everything and resets the stream state, so OnTimer's next comparison starts against
// zeroed counters.
void CSettingsPage::Refresh()
{
    RefreshBuffers();
    ReloadRates();
    m_list.Refresh();
    m_nState = kStateNone;
    ForgetCounters();
}

void CSettingsPage::ConfigureSlider(CSliderCtrl& slider, const BufferSetting& setting, uint32_t maximum)
{
    // Positions are in step units. With minimum 1000, maximum 20000 and step 500, the range is
    // 2..40 and the ticks are (38+1)/40 = 0, raised to 1. With 0, 80000 and 100 the ticks are
    // (800+1)/40 = 20. A depth that is not a multiple of the step is placed rounded down.
    const uint32_t step = setting.step;
    slider.SetRangeMin(static_cast<int>(setting.minimum / step), TRUE);
    slider.SetRangeMax(static_cast<int>(maximum / step), TRUE);
    uint32_t ticks = ((maximum - setting.minimum) / step + 1) / 40;
    if (ticks < 1)
        ticks = 1;
    slider.SetTicFreq(static_cast<int>(ticks));
    slider.SetPageSize(static_cast<int>(ticks));
    slider.SetLineSize(1);
    slider.SetPos(static_cast<int>(setting.depth / step));
}

void CSettingsPage::RefreshBuffers()
{
    CDeviceManager& dm = g_DeviceManager;
    // Each Get call fills m_asio or m_wdm, and ShowBuffer sets up that slider. The Apply buttons
    // are then disabled. UpdateBufferTexts enables one again when the rounded slider position
    // differs from the depth read, e.g. depth 5050 with step 100 becomes 5000.
    const bool asio =
        ShowBuffer(dm.GetAsioBuffer(m_asio), m_asioSlider, m_asio, m_strAsioText, m_maxAsio);
    const bool wdm = ShowBuffer(dm.GetWdmBuffer(m_wdm), m_wdmSlider, m_wdm, m_strWdmText, m_maxWdm);
    EnableItem(*this, IDC_APPLY_ASIO, FALSE);
    EnableItem(*this, IDC_APPLY_WDM, FALSE);
    if (asio || wdm)
        UpdateBufferTexts();
}

bool CSettingsPage::ShowBuffer(DWORD result, CSliderCtrl& slider, const BufferSetting& setting,
                               CString& text, uint32_t maximum)
{
    // A setting without a step cannot place a slider: it counts as a failed request.
    const bool shown = result == 0 && setting.step != 0;
    // Without the step check, ConfigureSlider would divide by zero.
    if (shown)
        ConfigureSlider(slider, setting, maximum);
    else
        text.Empty();
    slider.EnableWindow(shown ? TRUE : FALSE);
    return shown;
}

void CSettingsPage::DisableBuffers()
{
    m_asioSlider.EnableWindow(FALSE);
    m_wdmSlider.EnableWindow(FALSE);
    m_strAsioText.Empty();
    m_strWdmText.Empty();
    EnableItem(*this, IDC_APPLY_ASIO, FALSE);
    EnableItem(*this, IDC_APPLY_WDM, FALSE);
}

void CSettingsPage::UpdateBufferTexts()
{
    struct Depth {
        CSliderCtrl& slider;
        BufferSetting& setting;
        CString& text;
        UINT apply;
    } depths[] = {{m_asioSlider, m_asio, m_strAsioText, IDC_APPLY_ASIO},
                  {m_wdmSlider, m_wdm, m_strWdmText, IDC_APPLY_WDM}};
    CString ms, samples;
    ms.LoadString(IDS_MS);
    samples.LoadString(IDS_SAMPLES);
    for (Depth& d : depths) {
        // Disabled sliders are skipped, so texts cleared by ShowBuffer or DisableBuffers stay
        // empty.
        if (!d.slider.IsWindowEnabled())
            continue;
        // Turns the position back into a depth. A move changes m_asio or m_wdm at once and enables
        // that Apply button, but nothing reaches the driver until Apply is pressed.
        const uint32_t value = static_cast<uint32_t>(d.slider.GetPos()) * d.setting.step;
        CWnd* apply = GetDlgItem(static_cast<int>(d.apply));
        if (value != d.setting.depth) {
            d.setting.depth = value;
            if (apply)
                apply->EnableWindow(TRUE);
        }
        // The depth is shown in ms with one decimal, cut rather than rounded: 5800 gives "5.8 ms"
        // and 10050 gives "10.0 ms".
        const int whole = static_cast<int>(value / 1000), tenth = static_cast<int>((value % 1000) / 100);
        // While Apply is enabled, the sample count is left out, because setting.samples holds only
        // what was read and is not recomputed here.
        if (apply && apply->IsWindowEnabled())
            d.text.Format("%d.%01d %s", whole, tenth, ms.GetString());
        else
            d.text.Format("%d.%01d %s\n%d %s", whole, tenth, ms.GetString(),
                          static_cast<int>(d.setting.samples), samples.GetString());
    }
    UpdateData(FALSE);
}

void CSettingsPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    UpdateBufferTexts();
    // Default hands the scroll message on to the default handling.
    Default();
}

void CSettingsPage::OnApplyAsio()
{
    g_DeviceManager.SetAsioBuffer(m_asio);
    // The read-back shows the settings as the driver now reports them, with both Apply buttons
    // disabled.
    RefreshBuffers();
}

void CSettingsPage::OnApplyWdm()
{
    g_DeviceManager.SetWdmBuffer(m_wdm);
    g_DeviceManager.BeginChange();
    g_DeviceManager.EndChange();
    RefreshBuffers();
}

void CSettingsPage::ReloadRates()
{
    RateList& rates = g_DeviceManager.m_rates;
    // If the read fails, the combo keeps its earlier entries.
    if (g_DeviceManager.GetRates(rates) == 0) {
        m_rate.ResetContent();
        for (size_t i = 0; i < rates.Count(); ++i) {
            const uint32_t rate = rates.rates[i];
            CString text;
            // Item data holds the rate itself; the text is rate/1000 with one cut decimal, so
            // 44100 gives "44.1 KHz" and 48000 gives "48.0 KHz".
            text.Format("%u.%u KHz", rate / 1000, (rate % 1000) / 100);
            int index = m_rate.AddString(text);
            m_rate.SetItemData(index, rate);
        }
        for (int i = 0; i < m_rate.GetCount(); ++i)
            if (m_rate.GetItemData(i) == rates.currentRate) {
                m_rate.SetCurSel(i);
                break;
            }
    }
    // When no entry matches the current rate, or the read failed and nothing was selected, the
    // first entry is taken.
    if (m_rate.GetCount() > 0 && m_rate.GetCurSel() < 0)
        m_rate.SetCurSel(0);
    m_rate.EnableWindow(TRUE);
}

void CSettingsPage::OnRateChanged()
{
    const int selected = m_rate.GetCurSel();
    // With nothing selected there is nothing to set, so the list is only read again.
    if (selected < 0) {
        ReloadRates();
        return;
    }
    CDeviceManager& dm = g_DeviceManager;
    const uint32_t rate = static_cast<uint32_t>(m_rate.GetItemData(selected));
    dm.m_rates.currentRate = rate;
    dm.BeginChange();
    const DWORD result = dm.SetRate(rate);
    dm.EndChange();
    // When SetRate fails, the stored configs are written back and the rates are read again.
    if (result != 0) {
        dm.BeginChange();
        dm.WriteBackConfigs();
        dm.EndChange();
        ReloadRates();
    }
    ReloadRates();
}

void CSettingsPage::OnInternal()
{
    ApplySync(false);
}

void CSettingsPage::OnExternal()
{
    ApplySync(true);
}

void CSettingsPage::ApplySync(bool external)
{
    const int rows = m_list.GetItemCount();
    // With an empty list, neither the radios nor the cards change.
    if (rows == 0)
        return;
    (external ? m_external : m_internal).SetCheck(BST_CHECKED);
    (external ? m_internal : m_external).SetCheck(BST_UNCHECKED);

    CDeviceManager& dm = g_DeviceManager;
    // A row's item data indexes both m_devices and m_configs; an index outside either ends the
    // change before anything is sent to the driver.
    auto recordOf = [this](int row, size_t& index) {
        index = static_cast<size_t>(m_list.GetItemData(row));
        return index < dm.m_devices.size() && index < dm.m_configs.size();
    };
    size_t index = 0;
    if (!recordOf(0, index))
        return;
    // The device in row 0 becomes the master of the sync request.
    dm.m_syncRequest.masterDeviceId = dm.m_devices[index]->deviceId;
    dm.m_syncRequest.one = 1;
    for (int row = 0; row < rows; ++row) {
        if (!recordOf(row, index))
            return;
        ConfigRecord& config = *dm.m_configs[index];
        // External gives every card entry 1. Internal gives row 0 entry 2 and every other row
        // entry 0, the same pairs that CheckSyncConsistency tests for.
        const size_t entry = external ? 1 : (row == 0 ? 2 : 0);
        config.current = config.entries[entry];
    }
    // If BeginChange fails, nothing is sent and the rates are not read again.
    if (dm.BeginChange() != 0)
        return;
    dm.SetSync(dm.m_syncRequest);
    dm.SetSyncParam(dm.m_syncParam);
    dm.WriteBackConfigs();
    dm.EndChange();
    ReloadRates();
}

void CSettingsPage::CheckSyncConsistency()
{
    const int rows = m_list.GetItemCount();
    if (rows == 0)
        return;
    CDeviceManager& dm = g_DeviceManager;
    auto configOf = [this](int row) -> const ConfigRecord* {
        size_t index = static_cast<size_t>(m_list.GetItemData(row));
        return index < dm.m_configs.size() ? dm.m_configs[index].get() : nullptr;
    };
    const ConfigRecord* first = configOf(0);
    if (!first)
        return;
    bool external;
    const std::string current = first->current.Name();
    // Row 0 decides the mode; if its current config matches neither pattern, internal is applied
    // to all cards.
    if (current == first->entries[2].Name()) {
        external = false;
        m_internal.SetCheck(BST_CHECKED);
        m_external.SetCheck(BST_UNCHECKED);
    } else if (current == first->entries[1].Name()) {
        external = true;
        m_external.SetCheck(BST_CHECKED);
        m_internal.SetCheck(BST_UNCHECKED);
    } else {
        OnInternal();
        return;
    }
    // The first other row that is out of line makes the whole mode be applied again, rewriting
    // every card. OnTimer runs this on every tick that gets that far.
    for (int row = 1; row < rows; ++row) {
        const ConfigRecord* config = configOf(row);
        if (!config)
            return;
        const std::string name = config->current.Name();
        if (external && name != config->entries[1].Name()) {
            OnExternal();
            return;
        }
        if (!external && name != config->entries[0].Name()) {
            OnInternal();
            return;
        }
    }
}

void CSettingsPage::StateName()
{
    static const char* const kNames[] = {"", "Running", "Error", "Trying to lock...",
                                         "Bootloader Mode..."};
    // Held by CDownloadModeGuard for the whole firmware command; it overrides every other state.
    if (g_PanelFlags.downloadMode)
        m_strState = "Download mode";
    else if (m_nState >= 0 && m_nState <= kStateBootLoader)
        m_strState = kNames[m_nState];
    else
        m_strState = "Unknown state";
}

void CSettingsPage::OnShowWindow(BOOL show, UINT status)
{
    CPageDialog::OnShowWindow(show, status);
    // m_nTimer also serves as the running flag, since SetTimer returns 0 on failure; the buffers
    // are re-read on both show and hide.
    if (show && !m_nTimer) {
        m_nTimer = SetTimer(kTimerId, kTimerPeriod);
    } else if (!show && m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    RefreshBuffers();
}

void CSettingsPage::OnListItemChanged(NMHDR*, LRESULT* result)
{
    // The first selected row, or -1; it is recomputed on every item change, and OnUpdateFirmware
    // uses it as the device index.
    g_PanelFlags.selectedRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (result)
        *result = 0;
}

void CSettingsPage::SetButtonsEnabled(BOOL enable)
{
    m_internal.EnableWindow(enable);
    m_external.EnableWindow(enable);
}

void CSettingsPage::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CPageDialog::OnTimer(id);
        return;
    }
    CPanelFlags& flags = g_PanelFlags;
    CDeviceManager& dm = g_DeviceManager;

    // 1. A list that is empty or failed last time is tried again.
    if (flags.fwdlDeviceCount == 0 || m_list.GetItemCount() == 0 || flags.listRefreshFailed) {
        // A non-zero result marks a failure, so the next tick tries again even if rows are
        // present.
        if (m_list.Refresh() != 0) {
            flags.listRefreshFailed = true;
        } else {
            flags.listRefreshFailed = false;
            // With a count mismatch the tick ends here, and the page is disabled by a later tick
            // that reaches step 2.
            if (flags.countMismatch)
                return;
            ReloadRates();
            m_nState = kStateNone;
            ForgetCounters();
            RefreshBuffers();
            m_rate.ShowWindow(SW_SHOW);
            SetButtonsEnabled(TRUE);
        }
    }

    // 2. The library sees another number of cards than the driver (a card in its boot
    // loader): nothing can be set.
    if (flags.countMismatch) {
        DisableBuffers();
        m_rate.ShowWindow(SW_HIDE);
        SetButtonsEnabled(FALSE);
        m_nState = kStateBootLoader;
        StateName();
        UpdateData(FALSE);
        return;
    }

    // 3. Synchronisation, unless a firmware update runs.
    CheckSyncConsistency();
    // In download mode the stream is not queried; only the state line and an empty dropout count
    // are shown.
    if (flags.downloadMode) {
        StateName();
        m_strDropouts.Empty();
        UpdateData(FALSE);
        return;
    }

    // 4. The stream.
    StreamStatus status{};
    // A failed status read shows the none state without forgetting the counters.
    if (dm.GetStatus(status) != 0) {
        m_nState = kStateNone;
        StateName();
        UpdateData(FALSE);
        return;
    }
    // With both blocks idle, the counters are forgotten and the controls disabled; the state
    // becomes Error only if the library counts at least one card.
    if (status.first.active == 0 && status.second.active == 0) {
        m_nState = kStateNone;
        ForgetCounters();
        m_list.Refresh();
        UpdateData(FALSE);
        DisableBuffers();
        SetButtonsEnabled(FALSE);
        m_strDropouts.Empty();
        if (flags.fwdlDeviceCount != 0)
            m_nState = kStateError;
        StateName();
        return;
    }

    // 5. The counters must grow between samples; the first sample is only remembered.
    const StreamBlockHead* blocks[2] = {&status.first, &status.second};
    // On the first sample the state stays as it was. After that, activity that fails to grow on
    // either block gives Error; activity that grows with any lock counter stalled gives Locking;
    // all six growing gives Running, e.g. activity 100 to 130 on both blocks with rising lock
    // counts.
    if (!flags.firstSample) {
        if (!Grew(blocks[0]->activity, m_activity[0]) || !Grew(blocks[1]->activity, m_activity[1]))
            m_nState = kStateError;
        else if (!Grew(blocks[0]->lock2, m_lock2[0]) || !Grew(blocks[1]->lock2, m_lock2[1]) ||
                 !Grew(blocks[0]->lock1, m_lock1[0]) || !Grew(blocks[1]->lock1, m_lock1[1]))
            m_nState = kStateLocking;
        else
            m_nState = kStateRunning;
    }
    // The dropout count is shown only while Running, which also enables the sync radios.
    if (m_nState == kStateError || m_nState == kStateLocking) {
        m_strDropouts.Empty();
    } else if (m_nState == kStateRunning) {
        SetButtonsEnabled(TRUE);
        StreamCounters counters{};
        if (dm.GetCounters(counters) == 0)
            m_strDropouts.Format("%u", counters.asioDropouts);
        else
            m_strDropouts.Empty();
    }
    // The counters are stored on every tick whatever the state, so each comparison covers one
    // timer period.
    for (int b = 0; b < 2; ++b) {
        m_activity[b] = blocks[b]->activity;
        m_lock1[b] = blocks[b]->lock1;
        m_lock2[b] = blocks[b]->lock2;
    }
    flags.firstSample = false;

    // 6.
    StateName();
    // Pushes the state line and the dropout text to their controls.
    UpdateData(FALSE);
}
