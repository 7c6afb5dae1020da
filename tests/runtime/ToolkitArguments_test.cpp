// The toolkit joins the program's arguments into one text before the application starts.
// Appended one at a time, each argument copied all those before it again: 10,000 arguments
// held the window for seconds, 40,000 for minutes. Joined at once, the work grows with the
// text.

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace juce {
extern const char* const* juce_argv;
extern int juce_argc;
} // namespace juce

namespace {

// The arguments as the program's main hands them to the toolkit, for as long as it lives.
class Arguments
{
public:
    explicit Arguments(std::vector<std::string> arguments) : m_Texts(std::move(arguments))
    {
        m_Pointers.push_back("program");
        for (std::string const& text : m_Texts)
            m_Pointers.push_back(text.c_str());
        m_Pointers.push_back(nullptr);
        m_SavedArgv = juce::juce_argv;
        m_SavedArgc = juce::juce_argc;
        juce::juce_argv = m_Pointers.data();
        juce::juce_argc = static_cast<int>(m_Texts.size()) + 1;
    }
    ~Arguments()
    {
        juce::juce_argv = m_SavedArgv;
        juce::juce_argc = m_SavedArgc;
    }

private:
    std::vector<std::string> m_Texts;
    std::vector<char const*> m_Pointers;
    char const* const* m_SavedArgv;
    int m_SavedArgc;
};

TEST(ToolkitArguments, JoinedWithBlanksAndQuotedWhereTheyHoldOne)
{
    Arguments const arguments({"plain", "with blank", "\"quoted already\"", "-x"});
    EXPECT_EQ(juce::String("plain \"with blank\" \"quoted already\" -x"),
              juce::JUCEApplicationBase::getCommandLineParameters());
}

TEST(ToolkitArguments, ManyArgumentsAreJoinedInTimeThatGrowsWithTheText)
{
    constexpr int kCount = 20000;
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < kCount; ++i) {
        texts.push_back("argument-" + std::to_string(i));
        expected += (i > 0 ? " " : "") + texts.back();
    }
    Arguments const arguments(texts);
    auto joined = std::async(std::launch::async, [] { return juce::JUCEApplicationBase::getCommandLineParameters(); });
    // A few milliseconds of work; joined one argument at a time it took tens of seconds.
    ASSERT_EQ(std::future_status::ready, joined.wait_for(std::chrono::seconds(3)))
        << "the arguments are still being joined after 3 s";
    EXPECT_EQ(juce::String(expected), joined.get());
}

} // namespace
