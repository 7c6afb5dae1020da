/*
 * Input for the toolkit-text check. Lines marked caught hand narrow text (a char pointer, a
 * std::string or a non-ASCII literal) straight to juce::String. Unmarked lines convert through
 * ToJuceString, stay in std::string, or use ASCII literals and pointer arithmetic.
 */
#include "Sample.h"

void Sample::Set(char const* name, std::string const& path, XString const& text)
{
    juce::String copied = name; // caught
    juce::String const fromPath = path; // caught
    m_Title = name; // caught
    m_Title += text.CStr(); // caught
    auto joined = juce::String("x") + name; // caught
    auto chained = ToJuceString("y") + " " + path.c_str(); // caught
    juce::String before = name + m_Title; // caught
    juce::String wide = "Caf\xc3\xa9"; // caught
    copied = juce::String("/") + m_Path; // caught
    juce::String explicitly(name); // caught
    juce::String fine = ToJuceString(name);
    std::string plain = std::string("x") + name;
    m_Path = name;
    m_Path += text.CStr();
    // An ASCII-only literal is left unmarked, unlike the escaped literal above.
    juce::String ascii = "plain";
    fine = ascii + ToJuceString(path.c_str());
    int const count = 2 + static_cast<int>(path.size());
    char const* rest = name + count;
    fine += "/";
}
