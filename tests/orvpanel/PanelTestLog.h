#pragma once
// The program's log in a private file for one test, so a test can read the lines the
// panel wrote.

#include "foundation/XLog.h"

#include "tests/runtime/FileTestFolder.h"

#include <sstream>
#include <string>
#include <vector>

// The log's lines, without line ends and empty lines.
inline std::vector<std::string> LogLines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

class PanelTestLog
{
public:
    // The program's own log, if one is active, is put back when the test's log closes.
    PanelTestLog() : m_Previous(gActiveLog.load()), m_Log(OpenLog(kFileLog, (m_Folder / "log.txt").c_str(), true))
    {
        SetActiveLog(m_Log);
    }
    ~PanelTestLog()
    {
        CloseLog(m_Log);
        SetActiveLog(m_Previous);
    }
    PanelTestLog(const PanelTestLog&) = delete;
    PanelTestLog& operator=(const PanelTestLog&) = delete;

    std::string Text() const { return TempFolder::Read(m_Folder / "log.txt"); }
    bool Holds(const std::string& line) const { return Text().find(line) != std::string::npos; }

private:
    ILog* m_Previous;
    TempFolder m_Folder;
    ILog* m_Log;
};
