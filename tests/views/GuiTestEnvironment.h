#pragma once
// One toolkit start-up for a whole GUI test program: every test of the program runs with
// the toolkit's message manager and desktop on the main thread, and the caches that live
// for the whole process are emptied before the toolkit shuts down. Including this header
// is all a test file needs; no display is required.

#include "ViewCaches.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <memory>

class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Toolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        ResetViewCaches();
        m_Toolkit.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> m_Toolkit;
};

inline ::testing::Environment* const gGuiTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);
