#pragma once
// A private system folder for resource tests. Files are described once; the folder then
// holds them either loose or packed into "System.rsc" (and nothing else), so one fixture
// checks that both ways find the same resources. Pictures are small solid PNGs whose
// colour tells which file was read.

#include "RawArchive.h"
#include "ViewCaches.h"
#include "tests/runtime/FileTestFolder.h"

#include "foundation/XLog.h"
#include "gui/views/resources/ResourcePack.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

enum class ResourceForm { Loose, Archive };

// Names the cases of a test run once per form.
inline std::string ResourceFormName(::testing::TestParamInfo<ResourceForm> const& form)
{
    return form.param == ResourceForm::Loose ? "Loose" : "Archive";
}

class ResourceFolder
{
public:
    ResourceFolder() : m_System(m_Temp / "System")
    {
        juce::File(m_System).createDirectory();
        m_Previous = GetSystemFolder();
        SetSystemFolder(m_System.c_str());
    }
    ~ResourceFolder() { SetSystemFolder(m_Previous.c_str()); }

    std::string const& System() const { return m_System; }

    // A w x h picture of one colour at a path relative to the system folder.
    void AddPicture(std::string const& path, juce::Colour colour, int w = 4, int h = 4)
    {
        juce::Image image(juce::Image::ARGB, w, h, false);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        m_Files.emplace_back(path, std::string(static_cast<char const*>(out.getData()), out.getDataSize()));
    }
    void AddText(std::string const& path, std::string const& text) { m_Files.emplace_back(path, text); }

    // Writes the files below the system folder, or only their archive.
    void Write(ResourceForm form)
    {
        juce::File const root(m_System);
        juce::File const staging = form == ResourceForm::Loose ? root : juce::File(m_Temp / "staging");
        for (auto const& [path, bytes] : m_Files) {
            juce::File const file = staging.getChildFile(path);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size())) << path;
        }
        if (form == ResourceForm::Archive) {
            ASSERT_TRUE(PackResourceFolder(staging, root.getChildFile("System.rsc")));
        }
    }

private:
    TempFolder m_Temp;
    std::string m_System;
    std::string m_Previous;
    std::vector<std::pair<std::string, std::string>> m_Files;
};

// Lines the framework's log receives while one lives.
class CapturedLog
{
public:
    CapturedLog() : m_Path(m_Temp / "log.txt")
    {
        m_Log = OpenLog(kFileLog, m_Path.c_str(), true);
        m_Previous = gActiveLog.load();
        SetActiveLog(m_Log);
    }
    ~CapturedLog()
    {
        SetActiveLog(m_Previous);
        CloseLog(m_Log);
    }
    std::string Text() const { return TempFolder::Read(m_Path); }

private:
    TempFolder m_Temp;
    std::string m_Path;
    ILog* m_Log = nullptr;
    ILog* m_Previous = nullptr;
};
