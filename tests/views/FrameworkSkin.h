#pragma once
// The view system's resources as a framework program starts them: its system folder beside
// the program (where the build puts the framework's System.rsc), the archive, the skin
// "Skin1", the global colours and a global style. Fixtures that draw in the framework's
// skin start one in SetUp and stop it in TearDown.

#include "foundation/XString.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "foundation/XLog.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class FrameworkSkin
{
public:
    // Fails the test (and returns early) when System.rsc or its colours are missing.
    void Start()
    {
        juce::File const program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
        m_System = program.getParentDirectory().getChildFile("System").getFullPathName().toStdString();
        m_Previous = GetSystemFolder();
        SetSystemFolder(m_System.c_str());
        ASSERT_TRUE(juce::File(m_System).getChildFile("System.rsc").existsAsFile());
        XResourceMgr::Instance()->LoadResources();
        XResourceMgr::Instance()->AddSkin("Skin1");
        XString colours;
        colours.Format("%s\\GlobalColors.dat", GetSystemFolder());
        ASSERT_EQ(XColorDictionary::s_GlobalColorDictionary.Load(colours.CStr()), kXNoErr);
        m_Style = std::make_unique<XStyle>();
        XStyle::SetGlobalStyle(m_Style.get());
    }
    // The global style goes first: nothing may draw with it once it is gone.
    void StopStyle() { XStyle::SetGlobalStyle(nullptr); }
    void RestoreSystemFolder() { SetSystemFolder(m_Previous.c_str()); }

    std::string const& System() const { return m_System; }
    XStyle* Style() const { return m_Style.get(); }

private:
    std::string m_System;
    std::string m_Previous;
    std::unique_ptr<XStyle> m_Style;
};
