// Bytes that are not UTF-8 where the toolkit reads them itself (an argument, the home and
// data folders, the font path, a font file's name): the real panel starts, shows its window
// and ends on "-exit" as it should, without a fault in the toolkit's reading of them.

#include "OutsideBytes.h"
#include "OutsideDoors.h"

#include "VirtualDesktop.h"  // last: its X headers define short macro names

namespace {

class OutsideBytesTest : public VirtualDisplayTest {
protected:
    std::unique_ptr<ChildProcess> Run(std::vector<std::string> args, const std::string& log,
                                      std::vector<std::string> environment = {})
    {
        return std::make_unique<ChildProcess>(TVL_CPL_PROGRAM, args, PanelEnvironment(std::move(environment)),
                                              m_folder + "/" + log);
    }

    // Starts the panel, waits for its window to answer, ends it with "-exit" as a second start
    // does, and waits for it to end; what it wrote.
    std::string StartAndEnd(const std::string& what, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment)
    {
        auto panel = Run(args, what + ".log", environment);
        EXPECT_TRUE(panel->Started());
        EXPECT_TRUE(PanelAnswers(true)) << panel->Output();
        auto exit = Run({"-exit"}, what + "-exit.log");
        EXPECT_TRUE(exit->Wait(kWaitMs));
        EXPECT_EQ(exit->ExitCode(), 0) << exit->Output();
        EXPECT_TRUE(panel->Wait(kWaitMs)) << panel->Output();
        EXPECT_EQ(panel->ExitCode(), 0) << panel->Output();
        EXPECT_TRUE(PanelAnswers(false));
        return panel->Output();
    }
};

TEST_F(OutsideBytesTest, PanelStartsAndEndsWhateverBytesItsArgumentsEnvironmentAndFontNamesHold)
{
    ASSERT_EQ(mkdir((m_folder + "/state").c_str(), 0700), 0);
    for (const OutsideBytesStart& c : OutsideBytesStarts(m_folder)) {
        SCOPED_TRACE(c.what);
        StartAndEnd(c.what, c.arguments, c.environment);
        if (HasFailure())
            break;
    }
}

// A named pipe where the toolkit scans for fonts held the panel in open() for good; a font
// path without fonts left it without text, unsaid.
TEST_F(OutsideBytesTest, PanelStartsAndEndsWithAPipeOrNoFontWhereItLooksForFonts)
{
    ASSERT_EQ(mkdir((m_folder + "/state").c_str(), 0700), 0);
    for (const FontFolderStart& c : FontFolderStarts(m_folder)) {
        SCOPED_TRACE(c.what);
        const std::string output = StartAndEnd(c.what, {}, c.environment);
        if (!c.said.empty())
            EXPECT_NE(output.find("tvl_cpl: " + c.said), std::string::npos) << output;
        if (HasFailure())
            break;
    }
}

}  // namespace
