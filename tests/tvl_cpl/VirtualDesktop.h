#pragma once
// Fixtures for tests that run the panel (or another program of the class library) on an
// Xvfb of the test's own: a private folder with the programs' runtime folder (this process
// looks for their windows there too), the environment a panel runs in there, and, for
// tests that use a program as a person would, someone at the display (XUser). Tests are
// skipped where Xvfb (or, for the second fixture, libX11 or libXtst) is missing.

#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/runtime/FileTestFolder.h"

#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "XUser.h"  // last: its X headers define short macro names

class VirtualDisplayTest : public ::testing::Test {
public:
    static constexpr int kWaitMs = 20000;
    static constexpr const char* kPanelTitle = "ORV Card Control Panel";

protected:
    void SetUp() override
    {
        if (!VirtualDisplay::Available())
            GTEST_SKIP() << "Xvfb is not installed";
        m_display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(m_display->Name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(m_temp.IsValid());
        m_folder = m_temp.Path();
        m_runtime = m_folder + "/run";
        ASSERT_EQ(mkdir(m_runtime.c_str(), 0700), 0);
        m_runtimeEnv.emplace("ORV_RUNTIME_DIR", m_runtime.c_str());
    }

    const std::string& DisplayName() const { return m_display->Name(); }

    // Where a panel finds this display, its runtime and state folders and the simulated
    // driver's default cards; entries of `own` ("NAME=value", or "NAME" to remove it) win.
    std::vector<std::string> PanelEnvironment(std::vector<std::string> own = {}) const
    {
        for (std::string base : {"ORV_RUNTIME_DIR=" + m_runtime, "XDG_STATE_HOME=" + m_folder + "/state",
                                 "DISPLAY=" + DisplayName(), std::string("TVL_SIM_CONFIG")}) {
            const std::string name = base.substr(0, base.find('='));
            bool overridden = false;
            for (const auto& entry : own)
                overridden |= entry.substr(0, entry.find('=')) == name;
            if (!overridden)
                own.push_back(base);
        }
        return own;
    }

    // Whether the panel's window answers (or stops answering) at its door within the wait.
    static bool PanelAnswers(bool answers)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while ((FindWindowA(nullptr, kPanelTitle) != nullptr) != answers) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::unique_ptr<VirtualDisplay> m_display;
    TempFolder m_temp;
    std::string m_folder;
    std::string m_runtime;
    std::optional<ScopedEnv> m_runtimeEnv;
};

class VirtualDesktopTest : public VirtualDisplayTest {
protected:
    void SetUp() override
    {
        VirtualDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_user = std::make_unique<XUser>(DisplayName());
        if (!m_user->Usable())
            GTEST_SKIP() << "libX11 or libXtst is not installed";
    }
    void TearDown() override { m_user.reset(); }  // closed before the display ends

    XUser& User() { return *m_user; }

    std::unique_ptr<XUser> m_user;
};
