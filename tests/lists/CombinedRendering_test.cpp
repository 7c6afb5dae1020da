// One window description holding a list, a text field, a spinner and a time-code field,
// as the framework draws it: off-screen, checked at known points and saved as a picture
// (<build>/test-images/lists_combined.png); and the same window in a framework program on
// a virtual X display, whose screenshot (lists_combined_xvfb.png) must show the same
// colours at the same points. The second part is skipped only where Xvfb is missing.

#include "CombinedView.h"
#include "TextEditTestSupport.h"

#include "gui/controls/XScaler.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListHeader.h"
#include "gui/lists/XListView.h"
#include "gui/lists/XSpinner.h"
#include "gui/lists/XTimeView.h"
#include "gui/views/TemplateParser.h"
#include "tests/tvl_cpl/ChildProcess.h"
#include "tests/tvl_cpl/VirtualDisplay.h"
#include "tests/views/TestImages.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class CombinedRendering : public DescribedViewsTest
{
protected:
    void SetUp() override
    {
        DescribedViewsTest::SetUp();
        ASSERT_TRUE(m_Params.registered);
        window.SetTemplateBackColor(SkinColor("windowBackground"));
        m_Panel.SetFrame(XRect(0, 0, kCombinedWidth, kCombinedHeight));
        m_Panel.SetTemplateBackColor(SkinColor("windowBackground"));
        window.AddChild(&m_Panel);
        TemplateParser parser("combined");
        parser.BuildTextIntoView(XString(CombinedViewDescription()), &m_Panel, &window);
    }
    juce::Image Shot() { return window.Snapshot().getClippedImage({0, 0, kCombinedWidth, kCombinedHeight}); }
    static juce::uint32 Argb(XRGB c) { return juce::uint32(0xff000000u | (c.r << 16) | (c.g << 8) | c.b); }

    CombinedViewParams m_Params;
};

// Points whose colour the two pictures must share, relative to the window's content: flat
// areas of each view, away from text whose edges the display may smooth differently.
struct Probe
{
    char const* what;
    int x, y;
};

Probe const kProbes[] = {
    {"window background", 5, 5},
    {"text field inside", 290, 38},
    {"time field inside", 220, 110},
    {"list title band right of the titles", 352, 140},
    {"first row, right of the last column", 350, 155},
    {"scroll bar track", 370, 240},
};

} // namespace

TEST_F(CombinedRendering, ListTextSpinnerAndTimeFieldsDrawTogether)
{
    auto* list = Built<XListView>("tracks");
    auto* name = Built<XTextEditView>("name");
    auto* spinner = Built<XSpinner>("gain");
    auto* time = Built<XTimeView>("locate");
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, spinner);
    ASSERT_NE(nullptr, time);
    ASSERT_EQ(10, list->GetRowCount());
    ASSERT_EQ(3, list->GetColumnCount());

    // Ten rows do not fit: the list has its scroll bar at the right, the full list high.
    XScaler* bar = list->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(XRect(340, 0, 360, 170), bar->GetFrame());
    list->Select(1, true);
    juce::Image const shot = Shot();
    SaveTestImage(shot, "lists_combined");

    // Nothing overlaps and everything lies inside the window: nothing is clipped.
    std::vector<XQView*> views;
    for (char const* n : kCombinedViewNames)
        if (std::string(n) != "root")
            views.push_back(m_Panel.FindChild(n, false));
    XRect const inside(0, 0, kCombinedWidth, kCombinedHeight);
    for (size_t i = 0; i < views.size(); ++i) {
        ASSERT_NE(nullptr, views[i]);
        XRect const a = views[i]->GetFrame();
        EXPECT_TRUE(a.left >= inside.left && a.top >= inside.top && a.right <= inside.right && a.bottom <= inside.bottom)
            << views[i]->GetName();
        for (size_t j = i + 1; j < views.size(); ++j) {
            XRect const b = views[j]->GetFrame();
            bool const apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << views[i]->GetName() << " and " << views[j]->GetName();
        }
    }
    // The fields start in one column beside their labels.
    EXPECT_EQ(name->GetFrame().left, spinner->GetFrame().left);
    EXPECT_EQ(name->GetFrame().left, time->GetFrame().left);

    // Each field shows its text dark on the skin's field colour.
    juce::uint32 const fieldBack = Argb(SkinColor("editTextBack"));
    XRect const n = name->GetFrame();
    EXPECT_EQ(fieldBack, PixelAt(shot, n.right - 4, n.bottom - 4));
    EXPECT_GT(DarkPixels(shot, XRect(n.left + 3, n.top + 3, n.left + 90, n.bottom - 3), 0.5f), 20);
    XRect const t = time->GetFrame();
    EXPECT_GT(DarkPixels(shot, XRect(t.left + 10, t.top + 3, t.right - 10, t.bottom - 3), 0.5f), 20);
    XRect const s = spinner->GetFrame();
    EXPECT_GT(DarkPixels(shot, XRect(s.left + 3, s.top + 3, s.right - 20, s.bottom - 3), 0.5f), 5) << "the value 42";

    // The list: titles over rows in the skin's alternating colours, the selected row in
    // its selection colour, the titles' text dark on the band.
    XRect const l = list->GetFrame();
    int32_t const pitch = list->GetContainer()->GetPitch();
    int32_t const rowsTop = l.top + list->GetHeaderHeight();
    EXPECT_EQ(Argb(SkinColor("listRowAltBack")), PixelAt(shot, l.left + 140, rowsTop + 1));
    EXPECT_EQ(Argb(SkinColor("listRowSelected")), PixelAt(shot, l.left + 140, rowsTop + pitch + pitch / 2));
    EXPECT_EQ(Argb(SkinColor("listRowAltBack")), PixelAt(shot, l.left + 140, rowsTop + 2 * pitch + 1));
    EXPECT_EQ(Argb(SkinColor("listRowBack")), PixelAt(shot, l.left + 140, rowsTop + 3 * pitch + 1));
    EXPECT_GT(DarkPixels(shot, XRect(l.left + 2, l.top + 3, l.left + 148, l.top + 17), 0.4f), 10) << "the title";
    EXPECT_GT(DarkPixels(shot, XRect(l.left + 2, rowsTop + 2, l.left + 80, rowsTop + pitch - 2), 0.4f), 10)
        << "the first row's title";
    // The scroll bar in the skin's one look, as its pictured bars are: a grey knob at the
    // top of a quiet track (the rows' start is in view), with arrows at both ends.
    XRect const b = bar->GetFrame();
    int const barX = l.left + b.left;
    juce::Colour const knob = shot.getPixelAt(barX + 10, l.top + 40);
    juce::Colour const track = shot.getPixelAt(barX + 10, l.bottom - 25);
    EXPECT_LT(knob.getBrightness() + 0.1f, track.getBrightness());
    EXPECT_NE(juce::Colours::black, shot.getPixelAt(barX, l.bottom - 25)) << "no black-edged track";
    EXPECT_GT(DarkPixels(shot, XRect(barX + 4, l.top + 4, barX + 16, l.top + 16), 0.3f), 3) << "the up arrow";
    EXPECT_GT(DarkPixels(shot, XRect(barX + 4, l.bottom - 16, barX + 16, l.bottom - 4), 0.3f), 3)
        << "the down arrow";
}

TEST_F(CombinedRendering, TheSameWindowShowsOnAVirtualDisplay)
{
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    juce::Image const expected = Shot();
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ChildProcess app(ORV_COMBINED_APP, {"20000"},
                     {"DISPLAY=" + display.Name(), "XDG_DATA_HOME=" + (folder / "data"),
                      "XDG_CONFIG_HOME=" + (folder / "config")},
                     folder / "output.txt");
    ASSERT_TRUE(app.Started());

    int left = 0, top = 0, right = 0, bottom = 0;
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < until) {
        std::string const out = app.Output();
        size_t const at = out.find("shown ");
        shown = at != std::string::npos
                && std::sscanf(out.c_str() + at, "shown %d %d %d %d", &left, &top, &right, &bottom) == 4;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown) << app.Output();
    EXPECT_EQ(kCombinedWidth, right - left);
    EXPECT_EQ(kCombinedHeight, bottom - top);

    juce::File const picture = juce::File(ORV_TEST_IMAGE_DIR).getChildFile("lists_combined_xvfb.png");
    picture.getParentDirectory().createDirectory();
    std::string const path = picture.getFullPathName().toStdString();
    ASSERT_EQ(std::string::npos, path.find('\'')) << "the picture's path is quoted for the shell";
    auto same = [&](juce::Image const& screen, Probe const& p) {
        return expected.getPixelAt(p.x, p.y).withAlpha(1.0f).getARGB()
               == screen.getPixelAt(left + p.x, top + p.y).withAlpha(1.0f).getARGB();
    };
    // The program paints on the toolkit's schedule, later under load: the screen is taken
    // again until it shows the window or the time is up.
    juce::Image screen;
    auto const lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (bool done = false; !done;) {
        picture.deleteFile();
        Capture("DISPLAY=" + display.Name() + " xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" + path
                + "' 2>/dev/null");
        screen = juce::ImageFileFormat::loadFrom(picture);
        done = std::chrono::steady_clock::now() >= lookUntil
               || (screen.isValid() && std::all_of(std::begin(kProbes), std::end(kProbes), [&](Probe const& p) {
                      return same(screen, p);
                  }));
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(app.Pid(), SIGTERM);
    EXPECT_TRUE(app.Wait(20000)) << app.Output();

    ASSERT_TRUE(screen.isValid()) << path;
    for (Probe const& p : kProbes) {
        EXPECT_TRUE(same(screen, p)) << p.what << ": expected " << expected.getPixelAt(p.x, p.y).toDisplayString(false)
                                     << ", shown " << screen.getPixelAt(left + p.x, top + p.y).toDisplayString(false);
    }
}
