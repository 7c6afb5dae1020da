#pragma once
// The program's log in a private file for one test, so a test can read the lines the
// panel wrote.

#include "foundation/XLog.h"

#include "tests/runtime/FileTestFolder.h"

#include <string>

class PanelTestLog
{
public:
    PanelTestLog() : m_Log(OpenLog(kFileLog, (m_Folder / "log.txt").c_str(), true)) { SetActiveLog(m_Log); }
    ~PanelTestLog() { CloseLog(m_Log); }
    PanelTestLog(const PanelTestLog&) = delete;
    PanelTestLog& operator=(const PanelTestLog&) = delete;

    std::string Text() const { return TempFolder::Read(m_Folder / "log.txt"); }
    bool Holds(const std::string& line) const { return Text().find(line) != std::string::npos; }

private:
    TempFolder m_Folder;
    ILog* m_Log;
};
