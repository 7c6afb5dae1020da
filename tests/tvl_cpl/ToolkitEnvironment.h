#pragma once
// The toolkit set up once for a test program that measures or draws text (the window
// presenter's look), so that its fonts and caches are made and freed in order.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_toolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { m_toolkit.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> m_toolkit;
};

inline ::testing::Environment* const gToolkitEnvironment =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
