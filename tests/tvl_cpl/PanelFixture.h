#pragma once
// The panel started in-process and headless: the simulated driver with its two default
// cards, a private runtime folder (instance lock and window doors), and helpers to pump
// the window messages, wait for the notifier's thread with a bound, and count requests.

#include "SimDriverFixture.h"

#include "apps/tvl_cpl/MainFrame.h"
#include "apps/tvl_cpl/Resource.h"
#include "apps/tvl_cpl/TVL_CPLApp.h"
#include "apps/tvl_cpl/TVL_CPLView.h"
#include "tests/foundation/ScopedEnv.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PanelFixture : public SimDriverFixture {
protected:
    void SetUp() override
    {
        SimDriverFixture::SetUp();
        m_runtime = m_folder + "/run";
        ASSERT_EQ(mkdir(m_runtime.c_str(), 0700), 0);
        m_runtimeEnv.emplace("ORV_RUNTIME_DIR", m_runtime.c_str());
        AfxSetModalLoop(nullptr);
        winuser::SetPopupMenuHandler(nullptr);
        winuser::SetCursorPosSource(nullptr);
        // Window timers run on this clock: they fire only when a test moves it.
        winuser::SetClock([this] { return m_clock.load(); });
    }

    void TearDown() override
    {
        m_second.reset();
        m_app.reset();
        winuser::PumpMessages();
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        AfxSetModalLoop(nullptr);
        winuser::SetPopupMenuHandler(nullptr);
        winuser::SetCursorPosSource(nullptr);
        winuser::SetClock(nullptr);
        shell::SetNotificationAreaProbe(nullptr);
        m_runtimeEnv.reset();
        SimDriverFixture::TearDown();
    }

    // Starts a panel with the given words after the program name; InitInstance's result.
    static BOOL StartApp(std::unique_ptr<CTVL_CPLApp>& app, std::vector<const char*> words)
    {
        words.insert(words.begin(), "tvl_cpl");
        app = std::make_unique<CTVL_CPLApp>();
        app->SetCommandLine(static_cast<int>(words.size()), words.data());
        return app->InitInstance();
    }
    BOOL Start(std::vector<const char*> words = {}) { return StartApp(m_app, std::move(words)); }

    CMainFrame* Frame() const
    {
        return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr;
    }
    CTVL_CPLView* View() const
    {
        return Frame() ? dynamic_cast<CTVL_CPLView*>(Frame()->GetActiveView()) : nullptr;
    }

    // Pumps the test thread's messages until `done` holds or `ms` have passed.
    static bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            winuser::PumpMessages();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

    static size_t Requests(DWORD code)
    {
        auto log = Driver().RequestLog();
        return static_cast<size_t>(std::count(log.begin(), log.end(), code));
    }

    std::string m_runtime;
    std::optional<ScopedEnv> m_runtimeEnv;
    std::atomic<uint64_t> m_clock{1000};
    std::unique_ptr<CTVL_CPLApp> m_app;
    std::unique_ptr<CTVL_CPLApp> m_second;
};
