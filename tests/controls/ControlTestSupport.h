#pragma once
// What the control tests share: one toolkit and GUI application for the program, the
// controls joined to the view system afresh for every case, the input seams back on the
// toolkit after each case, a window-like parent to put controls in, and recorders for the
// input events a parameter receives and the messages a control sends.
//
// SkinnedControlsTest adds what a framework program loads at start-up: the framework's
// own System.rsc beside the test program, the skin "Skin1", its colours and a global style.

#include "tests/views/FrameworkSkin.h"
#include "tests/views/RepaintRecorder.h"
#include "tests/views/ViewCaches.h"
#include "tests/views/ViewTestApp.h"

#include "foundation/XClock.h"
#include "gui/controls/XControlsModule.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XQView.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/FloatParam.h"
#include "runtime/XHandler.h"
#include "runtime/XMessage.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/model/ParamRecord.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ControlsTest : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        ResetControlFonts();
        ResetGuiHooks();
        VelControls_Register();
        XQView::s_LastForeColor = XQView::s_LastBackColor = XQView::s_LastTextColor = gBlackRGB;
    }
    void TearDown() override
    {
        SetModifierQuery({});
        SetMousePositionQuery({});
        Turn(); // timer removals posted by the case
        ResetGuiHooks();
        ResetControlFonts();
        ViewCachesTest::TearDown();
    }

    // One turn of the application's looper: posted messages, due timers, idle work.
    static void Turn() { TestApp().LoopIteration(false); }
    // The modifiers the controls see as held from now on (until the case ends).
    static void Hold(juce::ModifierKeys::Flags flags)
    {
        SetModifierQuery([flags] { return juce::ModifierKeys(flags); });
    }
};

class SkinnedControlsTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_Skin.Start();
        m_System = m_Skin.System();
        m_Style = m_Skin.Style();
    }
    void TearDown() override
    {
        m_Skin.StopStyle();
        ControlsTest::TearDown();
        m_Skin.RestoreSystemFolder();
    }

    static XRGB SkinColor(char const* name) { return XColorDictionary::s_GlobalColorDictionary.GetColor(name); }

    TempFolder m_Config;
    ScopedEnv m_ConfigHome{"XDG_CONFIG_HOME", m_Config.Path().c_str()};
    FrameworkSkin m_Skin;
    std::string m_System;
    XStyle* m_Style = nullptr;
};

// A top-level view standing in for a window: on the application's looper, shown, with a
// background of its own; children added to it are initialised and attached.
class TestWindow : public XQView
{
public:
    explicit TestWindow(XRect const& frame, XRGB back = XRGB(236, 239, 243, 255)) : XQView(frame)
    {
        SetTemplateBackColor(back);
        Initialize();
        Show();
    }
    // The window and its children as the toolkit paints them.
    juce::Image Snapshot() { return createComponentSnapshot(getLocalBounds()); }
};

// Keeps the input events a control sends its parameter (marked 1; the parameter's own
// announcements of a gesture are marked 0 and left out), and lets every event through.
class InputEventLog
{
public:
    void Attach(XParam& param) { param.SetInputEventProc(record, reinterpret_cast<XParamUserWord>(this)); }
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> types;
        for (XParamEvent const& event : events)
            types.push_back(event.type);
        return types;
    }

    std::vector<XParamEvent> events;

private:
    static bool record(XParam*, XParamEvent const& event, XParamUserWord data)
    {
        if (event.reserved == 1)
            reinterpret_cast<InputEventLog*>(data)->events.push_back(event);
        return true;
    }
};

// A handler on the application's looper that keeps a copy of each message it receives.
class MessageCatcher : public XHandler
{
public:
    MessageCatcher() : XHandler("catcher") { TestApp().AddHandler(this); }
    void ReceiveMessage(XMessage* message) override { messages.push_back(*message); }

    std::vector<XMessage> messages;
};

// A parameter record of a control test: id 1, plain units.
inline XParamInfo StepsRecord(double min, double max, uint32_t steps, double defaultValue = 0.0)
{
    return ParamRecord(1, "control", kUnitsPlain, min, max, steps, 0, defaultValue);
}
