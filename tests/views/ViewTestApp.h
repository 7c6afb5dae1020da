#pragma once
// One GUI application for a whole view test program, made after the toolkit starts and
// destroyed before it stops. Destroying an application raises the process's exiting flag,
// after which loopers and parameters stop working, so it goes only after the last test.
// Views join its looper when they are initialised; its thread is the test's main thread.

#include "GuiTestEnvironment.h"
#include "gui/views/XGuiApp.h"
#include "tests/model/AppEnvironment.h"

class ViewTestApp : public XGuiApp
{
public:
    ViewTestApp() : XGuiApp("ViewTests") {}

    // A test that sends a quit request refuses it: an accepted one would end the process's
    // looper for every later test.
    bool OkToQuit() override
    {
        ++quitsAsked;
        return !refuseQuit;
    }
    bool refuseQuit = false;
    int quitsAsked = 0; // how often a quit request got as far as OkToQuit
};

// The toolkit's application shell insists on an application entry being set; it is never
// called in a test.
inline juce::JUCEApplicationBase* NoApplicationEntry()
{
    return nullptr;
}

using ViewAppEnvironment = SharedAppEnvironment<ViewTestApp>;

inline ::testing::Environment* const gViewAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewAppEnvironment([] {
        juce::JUCEApplicationBase::createInstance = NoApplicationEntry;
        return new ViewTestApp;
    }));

inline ViewTestApp& TestApp()
{
    return *ViewAppEnvironment::app;
}
