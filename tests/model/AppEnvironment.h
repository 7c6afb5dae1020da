#pragma once
// One application for a whole test program: destroying one raises the process's exit flag,
// after which parameters no longer send notices, so it goes only after the last test.

#include "foundation/XClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

template <class App>
class SharedAppEnvironment : public ::testing::Environment
{
public:
    explicit SharedAppEnvironment(std::function<App*()> make) : m_Make(std::move(make)) {}

    void SetUp() override { app = m_Make(); }
    void TearDown() override
    {
        XManualClock clock; // the application's destructor waits a second
        XScopedClock useClock(&clock);
        delete app;
        app = nullptr;
    }

    static inline App* app = nullptr;

private:
    std::function<App*()> m_Make;
};
