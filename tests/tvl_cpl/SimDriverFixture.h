#pragma once
// A small world for driver tests: the simulated driver reset to its two-card default,
// with its state file in a fresh temporary folder, no reply filter and an empty request
// log; everything is put back afterwards.

#include "platform/win32/Kernel32.h"
#include "platform/win32/SimDriver.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

class SimDriverFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_folder = m_temp.Path();
        m_statePath = m_folder + "/state/simdriver.state";
        Driver().SetReplyFilter({});
        Driver().Reset(SimDriverSetup::Default(), m_statePath);
        Driver().ClearRequestLog();
    }

    void TearDown() override
    {
        Driver().SetReplyFilter({});
        Driver().Reset(SimDriverSetup::Default());
    }

    static SimDriver& Driver() { return SimDriver::Instance(); }

    static SimDriverSetup WithoutCards()
    {
        SimDriverSetup setup = SimDriverSetup::Default();
        setup.cards.clear();
        return setup;
    }

    static uint32_t FirstCardId() { return Driver().Cards().at(0).deviceId; }

    TempFolder m_temp;
    std::string m_folder;
    std::string m_statePath;
};
