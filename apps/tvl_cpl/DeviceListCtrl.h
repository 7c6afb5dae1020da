#pragma once
// CDeviceListCtrl: the list of cards on the settings page. One row stands for each device
// the firmware-download library finds; its name, serial number and channel mode come from
// the driver's records, its firmware version from the library. A double click on a name,
// or F2 or Enter on the selected card, renames the card. Its refresh also keeps the library's device count and tells the page
// when the library and the driver count different cards.

#include "DriverRecords.h"

#include "platform/mfc/Afx.h"
#include "platform/mfc/ListCtrl.h"

#include <string>

// What the settings page, the device list and the firmware update share: process-wide,
// main thread only.
struct CPanelFlags {
    int selectedRow = -1;          // first selected row of the device list, -1 for none
    bool downloadMode = false;     // a firmware update is in progress
    bool listRefreshFailed = false;
    bool countMismatch = false;    // the library and the driver count different cards
    bool firstSample = true;       // no stream status has been remembered yet
    uint32_t fwdlDeviceCount = 0;  // the library's count at the last list refresh
};
extern CPanelFlags g_PanelFlags;

class CDeviceListCtrl : public CListCtrl {
public:
    enum Column { kColName, kColSerial, kColVersion, kColChannelMode };

    // 0 on success; 1 with the list empty when the cards cannot be listed.
    int Refresh();
    // Fills the channel-mode column of `row` from the channels of driver record `record`.
    void ChannelModeText(size_t record, int row);
    void OnLButtonDblClk(UINT flags, CPoint point);
    // F2 and Enter rename the selected card, as a double click on its name does.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // Renames the card of `row` through the name dialog.
    void EditName(int row);

    // "v2.12a3" for a version word of the library's information record; empty for 0.
    static std::string VersionText(uint32_t word);

    DECLARE_MESSAGE_MAP()
};
