#pragma once
// A fixture for application tests: a private folder holding the application's "System"
// folder and a log file, and a hand-moved clock, so that the second the application waits
// when it quits and when it goes away costs nothing.

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "runtime/XApplication.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

class AppFolderTest : public ::testing::Test
{
protected:
    AppFolderTest() : m_ScopedClock(&m_Clock) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        m_PreviousFolder = GetSystemFolder();
        SetSystemFolder(SystemFolder().c_str());
    }
    void TearDown() override
    {
        if (m_Log != nullptr)
            CloseLog(m_Log);
        SetSystemFolder(m_PreviousFolder.c_str());
    }

    std::string SystemFolder() const { return m_Folder / "System"; }
    std::string PrefsPath() const { return m_Folder / "System/prefs.mac"; }
    std::string LogText() const { return TempFolder::Read(m_Folder / "log.txt"); }
    // Sends the log, started afresh, to "log.txt" in the folder.
    void CaptureLog()
    {
        if (m_Log != nullptr)
            CloseLog(m_Log);
        m_Log = OpenLog(kFileLog, (m_Folder / "log.txt").c_str(), true);
        SetActiveLog(m_Log);
    }

    XManualClock m_Clock;
    XScopedClock m_ScopedClock;
    TempFolder m_Folder;
    std::string m_PreviousFolder;
    ILog* m_Log = nullptr;
};
