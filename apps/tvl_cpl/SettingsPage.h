#pragma once
// CSettingsPage: the panel's one page, filling the view. The view refreshes it whenever
// the driver or the set of cards changes.

#include "PageDialog.h"

class CSettingsPage : public CPageDialog {
public:
    CSettingsPage();
    // Reads what the page shows from the driver again.
    void Refresh();
};
