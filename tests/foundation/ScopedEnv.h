#pragma once
// Sets (or with null, removes) an environment variable for one scope and puts back what was
// there before, so a test that steers code through the environment leaves no trace.

#include <cstdlib>
#include <string>

class ScopedEnv
{
public:
    ScopedEnv(char const* name, char const* value) : m_Name(name)
    {
        char const* old = std::getenv(name);
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_Old;
    bool m_Had = false;
};
