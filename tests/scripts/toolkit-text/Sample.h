// What the toolkit-text check is run on: its test expects it to list exactly the lines of
// Sample.cpp marked "caught".
#pragma once

#include <string>

class Sample
{
public:
    void Set(char const* name, std::string const& path, XString const& text);

private:
    juce::String m_Title;
    std::string m_Path;
};
