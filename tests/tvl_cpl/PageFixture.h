#pragma once
// The panel started in-process with its settings page, the simulated firmware-download
// library in manual mode, message boxes answered from a queue the test fills (and
// recorded), and helpers to tick the page's timer on the injected clock.

#include "PanelFixture.h"

#include "apps/tvl_cpl/DeviceListCtrl.h"
#include "apps/tvl_cpl/SettingsPage.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/FileDialog.h"
#include "platform/win32/TvlFwdl.h"

#include <deque>
#include <string>

struct ShownBox {
    std::string text;
    UINT type;
};

class PageFixture : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        g_PanelFlags = CPanelFlags{};
        tvlfwdl::Behaviour manual;
        manual.manual = true;
        manual.blockBytes = 1024;
        tvlfwdl::Reset(manual);
        AfxSetFileDialogHandler(nullptr);
        winuser::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT type) {
            m_boxes.push_back(ShownBox{text, type});
            if (!m_answers.empty()) {
                int answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            }
            return (type & 0xFu) == MB_YESNO ? IDNO : IDOK;
        });
    }

    void TearDown() override
    {
        winuser::SetMessageBoxHandler(nullptr);
        AfxSetFileDialogHandler(nullptr);
        PanelFixture::TearDown();
        tvlfwdl::Reset();
        g_PanelFlags = CPanelFlags{};
    }

    CSettingsPage& Page() { return View()->SettingsPage(); }
    CDeviceListCtrl& List() { return Page().DeviceList(); }
    HWND Item(UINT id) { return GetDlgItem(Page().m_hWnd, static_cast<int>(id)); }
    static std::string TextOf(HWND window)
    {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    std::string Text(UINT id) { return TextOf(Item(id)); }
    bool Enabled(UINT id) { return IsWindowEnabled(Item(id)) != FALSE; }

    // Moves the clock by `ms` and dispatches what became due.
    void Advance(uint64_t ms)
    {
        m_clock += ms;
        winuser::PumpMessages();
    }
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Advance(CSettingsPage::kTimerPeriod);
    }
    // Starts with the given driver set-up and lets the page fill itself.
    void StartWith(const SimDriverSetup& setup, int ticks = 2)
    {
        Driver().Reset(setup, m_statePath);
        ASSERT_TRUE(Start());
        Tick(ticks);
    }

    std::vector<ShownBox> m_boxes;
    std::deque<int> m_answers;
};
