/*
 * Fills a list control with one row per device that the TVLFWDL library reports. Rows are matched
 * in order to the device manager's driver records, and each row shows a name, channel mode, serial
 * and firmware version. Refresh rebuilds the whole list and, through g_PanelFlags, records the
 * selection and whether the two device counts disagree. A double click, F2 or Return on a row
 * opens EditName, which renames the card and then relists.
 */
#include "DeviceListCtrl.h"

#include "DeviceManager.h"
#include "EditNameDlg.h"
#include "MainFrame.h"
#include "Resource.h"

#include "platform/win32/TvlFwdl.h"

#include <strings.h>

CPanelFlags g_PanelFlags;

BEGIN_MESSAGE_MAP(CDeviceListCtrl, CListCtrl)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The stereo pair names the driver gives its channels, and the count each stands for.
std::string PairCount(const std::string& name, const char* prefix)
{
    // The four pairs map by position to the four counts; for example, "Input5_6" gives "6".
    static const char* const kPairs[] = {"1_2", "3_4", "5_6", "7_8"};
    static const char* const kCounts[] = {"2", "4", "6", "8"};
    for (size_t i = 0; i < 4; ++i)
        if (name == std::string(prefix) + kPairs[i])
            return kCounts[i];
    // Any other name comes back unchanged, so a "0" passes through as "0".
    return name;
}

// The name of the last channel of owner number `owner` that is not a MIDI port; "0" when
// the channels cannot be listed or the owner has none.
std::string LastChannelName(DriverRecordArray<ChannelRecord>& channels, bool outputs, size_t owner)
{
    std::string text = "0";
    if (g_DeviceManager.EnumerateChannels(channels, outputs) != 0)
        return text;
    // Channels are grouped by consecutive deviceId, and number is the position of the current
    // group. For example, with ids A,A,B,B,C, the B channels are owner 1.
    size_t number = 0;
    for (size_t k = 0; k < channels.size(); ++k) {
        const ChannelRecord& channel = *channels[k];
        if (k > 0 && channel.deviceId != channels[k - 1]->deviceId)
            ++number;
        if (number != owner)
            continue;
        DeviceRecord device{};
        // A channel whose device lookup fails gets an empty name. That name is not a MIDI port, so
        // it replaces the text.
        std::string name = g_DeviceManager.GetDevice(channel.deviceId, device) == 0 ? channel.Name()
                                                                                  : std::string();
        if (strncasecmp(name.c_str(), "MidiPort", 8) == 0)
            continue;
        // Later matches overwrite earlier ones, so the last qualifying channel of the group wins.
        text = name;
    }
    return text;
}

}  // namespace

std::string CDeviceListCtrl::VersionText(uint32_t word)
{
    if (word == 0)
        return std::string();
    // Bits 20–27 hold major, 12–19 minor, 8–11 kind and 0–7 build. For example, 0x00102205 gives
    // major 1, minor 2, kind 2, build 5, which becomes "v1.02b5".
    const unsigned major = (word >> 20) & 0xFFu, minor = (word >> 12) & 0xFFu;
    const unsigned kind = (word >> 8) & 0xFu, build = word & 0xFFu;
    CString text;
    text.Format("v%d.%.2d", static_cast<int>(major), static_cast<int>(minor));
    std::string result = text.Str();
    static const char* const kKinds[] = {"d", "a", "b", "rc"};
    // Kind 0 appends "d" without a build number. Kinds above 3 append nothing.
    if (kind == 0)
        result += "d";
    else if (kind <= 3)
        result += kKinds[kind] + std::to_string(build);
    return result;
}

int CDeviceListCtrl::Refresh()
{
    // The selection is remembered as a row index and put back on the same index after relisting.
    const int remembered = GetNextItem(-1, LVNI_SELECTED);
    DeleteAllItems();
    g_PanelFlags.countMismatch = false;
    // The selection follows the rows: a row that is gone cannot stay selected.
    g_PanelFlags.selectedRow = -1;

    CDeviceManager& dm = g_DeviceManager;
    dm.Open();  // a no-op while open
    uint32_t count = 0;
    const uint32_t status = TVLFWDL_EnumerateDevices(kDriverInterfaceId, &count);
    g_PanelFlags.fwdlDeviceCount = status == kTvlFwdlOk ? count : 0;
    // The list stays empty and 1 is returned when the library sees no device or the manager cannot
    // list devices or configs.
    if (g_PanelFlags.fwdlDeviceCount == 0 || dm.EnumerateDevices() != 0 || dm.EnumerateConfigs() != 0)
        return 1;
    if (count != dm.m_devices.size())
        g_PanelFlags.countMismatch = true;

    size_t record = 0;
    for (uint32_t j = 0; j < count; ++j) {
        TVLFWDL_DEVICE_INFO info{};
        // A failed info call leaves an empty list, not a partial one.
        if (TVLFWDL_GetDeviceInfo(j, &info) != kTvlFwdlOk) {
            TVLFWDL_CloseDevice();
            DeleteAllItems();
            return 1;
        }
        const std::string version = VersionText(info.firmwareVersion);
        const int row = InsertItem(static_cast<int>(j), "");
        // A card in its bootloader takes no driver record, so record does not advance for it.
        if (info.bootLoader) {
            SetItemText(row, kColName, "Bootloader Running");
            SetItemText(row, kColChannelMode, "");
            SetItemText(row, kColSerial, "");
            SetItemText(row, kColVersion, version.c_str());
        } else if (record < dm.m_devices.size()) {
            const DeviceRecord& device = *dm.m_devices[record];
            const std::string serial = device.Serial();
            SetItemText(row, kColName, device.Name().c_str());
            // Only the characters after the first eight are shown; a serial of eight or fewer
            // characters shows nothing.
            SetItemText(row, kColSerial, serial.size() > 8 ? serial.c_str() + 8 : "");
            SetItemText(row, kColVersion, version.c_str());
            ChannelModeText(record, row);
            ++record;
        } else {
            // More library devices than driver records: only what the library says.
            SetItemText(row, kColVersion, version.c_str());
        }
        // Each row's item data holds the library index j, and EditName reads it back.
        SetItemData(row, j);
        TVLFWDL_CloseDevice();
    }

    if (remembered >= 0)
        SetItemState(remembered, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    g_PanelFlags.selectedRow = GetNextItem(-1, LVNI_SELECTED);
    dm.GetSyncParam(dm.m_syncParam);

    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        CString connected, pane;
        connected.LoadString(IDS_DEVICES_CONNECTED);
        // Pane 1 shows the number of driver records, for example "3 " followed by the loaded
        // string.
        pane.Format("%i ", static_cast<int>(dm.m_devices.size()));
        pane += connected;
        frame->StatusBar().SetPaneText(1, pane);
    }
    return 0;
}

void CDeviceListCtrl::ChannelModeText(size_t record, int row)
{
    SetItemText(row, kColChannelMode, "");
    const std::string in = PairCount(LastChannelName(g_DeviceManager.m_inputChannels, false, record), "Input");
    const std::string out =
        PairCount(LastChannelName(g_DeviceManager.m_outputChannels, true, record), "Output");
    std::string text;
    // For example, in "4" and out "8" gives "4 x 8 (In/Out)"; a side showing "0" is dropped.
    if (in == "0" && out == "0")
        text = "no channels";
    else if (in == "0")
        text = out + " (Out)";
    else if (out == "0")
        text = in + " (In)";
    else
        text = in + " x " + out + " (In/Out)";
    SetItemText(row, kColChannelMode, text.c_str());
}

void CDeviceListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (g_PanelFlags.countMismatch)
        return;
    RECT first{};
    // Only clicks within the horizontal span of row 0's label count. The row is then picked by its
    // vertical bounds, and the last row that matches wins.
    if (!GetItemRect(0, &first, LVIR_LABEL) || point.x < first.left || point.x >= first.right)
        return;
    int hit = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r{};
        if (GetItemRect(i, &r, LVIR_BOUNDS) && point.y >= r.top && point.y < r.bottom)
            hit = i;
    }
    if (hit >= 0)
        EditName(hit);
}

void CDeviceListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    const int row = GetNextItem(-1, LVNI_SELECTED);
    // F2 and Return without Shift, Ctrl or Alt never reach the base control, even when no row is
    // renamed.
    if ((key == VK_F2 || key == VK_RETURN) && !modified) {
        // The same card the double click would rename, under the same rule.
        if (!g_PanelFlags.countMismatch && row >= 0)
            EditName(row);
        return;
    }
    CListCtrl::OnKeyDown(key, repeat, flags);
}

void CDeviceListCtrl::EditName(int row)
{
    CDeviceManager& dm = g_DeviceManager;
    const size_t index = static_cast<size_t>(GetItemData(row));
    if (index >= dm.m_devices.size() || !dm.m_devices[index])
        return;
    // The dialog edits a copy, so the manager's record stays untouched when the dialog is
    // cancelled.
    DeviceRecord copy = *dm.m_devices[index];
    CEditNameDlg dialog(&copy, GetParent());
    if (dialog.DoModal() != IDOK)
        return;
    dm.SetDevice(copy);
    // The page's timer may have listed the cards again while the dialog was up: write the
    // copy back only over the record of the same card.
    if (index < dm.m_devices.size() && dm.m_devices[index] &&
        dm.m_devices[index]->deviceId == copy.deviceId)
        *dm.m_devices[index] = copy;
    RedrawItems(row, row);
    // Refresh rebuilds every row, so the renamed card shows its new name straight from the
    // manager.
    Refresh();
    // The change is begun and ended only after the write and the relisting are done.
    dm.BeginChange();
    dm.EndChange();
}
