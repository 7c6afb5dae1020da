#include "SettingsPage.h"

#include "DeviceManager.h"
#include "Resource.h"

CSettingsPage::CSettingsPage() : CPageDialog(IDD_SETTINGS_PAGE) {}

void CSettingsPage::Refresh()
{
    g_DeviceManager.GetRates(g_DeviceManager.m_rates);
}
