// Lists as the toolkit paints them: a list in the framework's skin rendered off-screen,
// checked at known pixels and saved as a picture to look at
// (<build>/test-images/lists_*.png); a long list that paints only the rows in view; and
// the translucent picture of a dragged row.

#include "ListTestSupport.h"

#include "gui/lists/XRowDrag.h"
#include "tests/views/TestImages.h"

namespace {

using ListRendering = WithLists<SkinnedControlsTest>;

struct Track
{
    char const* title;
    char const* length;
    char const* kind;
};

Track const kTracks[] = {
    {"Overture", "3:12", "Stereo"},   {"Morning Light", "4:05", "Mono"}, {"Crossing", "2:58", "Stereo"},
    {"Night Shift", "5:40", "Stereo"}, {"Tide", "3:33", "Mono"},         {"Lanterns", "4:47", "Stereo"},
    {"Harbour", "6:02", "Stereo"},     {"Finale", "3:21", "Mono"},
};

} // namespace

TEST_F(ListRendering, ASkinnedListShowsTitlesRowsAndTheSelection)
{
    TestWindow window(XRect(0, 0, 360, 240), SkinColor("windowBackground"));
    auto list = std::make_unique<XListView>(XRect(20, 20, 340, 220), "tracks", 1);
    list->SetFont(XFont::GetFont("arial", 11, false, false, false));
    window.AddChild(list.get());
    list->InsertColumn("Title", 150, kXJustifyLeft, -1, -1);
    list->InsertColumn("Length", 70, kXJustifyLeft, -1, -1);
    list->InsertColumn("Kind", 80, kXJustifyLeft, -1, -1);
    RowStore rows;
    for (Track const& t : kTracks)
        list->InsertRow(rows.Make({t.title, t.length, t.kind}), true);
    list->Sort(0, true); // titles descending
    list->Select(2, true);
    list->UpdateContents();

    juce::Image const image = window.Snapshot();
    SaveTestImage(image, "lists_tracks");

    int32_t const pitch = list->GetContainer()->GetPitch();
    int32_t const top = 20 + list->GetHeaderHeight();
    auto rowPixel = [&](int32_t position, int32_t x) { return PixelAt(image, 20 + x, top + position * pitch + 1); };
    auto argb = [](XRGB c) { return juce::uint32(0xff000000u | (c.r << 16) | (c.g << 8) | c.b); };
    // Plain rows alternate between the skin's two row colours; the selected row's band is
    // its selection colour in the middle.
    EXPECT_EQ(argb(SkinColor("listRowAltBack")), rowPixel(0, 140));
    EXPECT_EQ(argb(SkinColor("listRowBack")), rowPixel(1, 140));
    EXPECT_EQ(argb(SkinColor("listRowSelected")),
              PixelAt(image, 20 + 140, top + 2 * pitch + pitch / 2));
    // Below the last row the positions are painted empty, still alternating.
    EXPECT_EQ(argb(SkinColor("listRowAltBack")), rowPixel(8, 140));
    // Right of the last column the title band is flat and darker than the titles.
    EXPECT_NE(PixelAt(image, 20 + 100, 30), PixelAt(image, 20 + 310, 30));
    std::vector<std::string> const order = FirstFields(*list);
    EXPECT_EQ(std::vector<std::string>({"Tide", "Overture", "Night Shift"}),
              std::vector<std::string>(order.begin(), order.begin() + 3));
}

TEST_F(ListRendering, OnlyTheRowsInViewArePainted)
{
    CountingStyle counting;
    XStyle::SetGlobalStyle(&counting);
    TestWindow window(XRect(0, 0, 300, 200));
    auto list = std::make_unique<XListView>(XRect(0, 0, 300, 200), "long", 1);
    window.AddChild(list.get());
    list->InsertColumn("Name", 150, kXJustifyLeft, -1, -1);
    list->InsertColumn("Size", 100, kXJustifyLeft, -1, -1);
    std::vector<std::unique_ptr<XListStringRow>> rows;
    for (int i = 0; i < 100000; ++i) {
        rows.push_back(std::make_unique<XListStringRow>());
        rows.back()->AppendString(std::to_string(i).c_str(), XListRow::kText);
        list->InsertRow(rows.back().get(), false);
    }
    list->UpdateContents();
    XListContainer& area = *list->GetContainer();
    int32_t const fit = (area.Height() + area.GetPitch() - 1) / area.GetPitch() + 1;

    (void)window.Snapshot();
    EXPECT_GT(counting.rowCells, 0);
    EXPECT_LE(counting.rowCells, 2 * fit);
    EXPECT_EQ(rows[0].get(), counting.rows.front());

    counting.rowCells = 0;
    counting.rows.clear();
    area.SetScrollValue(50000.0 * area.GetPitch());
    (void)window.Snapshot();
    EXPECT_LE(counting.rowCells, 2 * fit);
    ASSERT_FALSE(counting.rows.empty());
    EXPECT_EQ(rows[50000].get(), counting.rows.front()) << "painting starts at the first row in view";
    XStyle::SetGlobalStyle(m_Style);
}

TEST_F(ListRendering, ADraggedRowShowsItsFieldsSelectedAt70Percent)
{
    XListStringRow row;
    row.AppendString("Harbour", XListRow::kText);
    row.AppendString("6:02", XListRow::kText);
    std::vector<int32_t> const widths{120, 0, 60};
    juce::Image const picture = MakeRowDragImage(&row, m_Style, widths, XRect(0, 0, 180, 18));
    ASSERT_TRUE(picture.isValid());
    SaveTestImage(picture, "lists_drag_row");
    juce::Colour const middle = picture.getPixelAt(100, 9);
    EXPECT_NEAR(0.7 * 255, middle.getAlpha(), 2);
    juce::Colour const selected = toJUCEColour(SkinColor("listRowSelected"));
    EXPECT_NEAR(selected.getRed(), middle.getRed(), 3);
    EXPECT_NEAR(selected.getBlue(), middle.getBlue(), 3);
}
