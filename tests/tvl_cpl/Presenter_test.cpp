// The windows as the presenter draws and handles them, headless: the device list's
// columns resize from their header edges, the control with the keys carries a focus
// mark, a page that changes nothing asks for no drawing, and the page, a message box and
// the rename dialog render in the light look (their pictures are saved in the build
// folder to be looked at).

#include "KeyboardUser.h"
#include "PageFixture.h"
#include "ToolkitEnvironment.h"

#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Theme.h"

namespace {

// Every test starts the page with the default simulated driver. TearDown detaches the window
// observer so that none registered by a test outlives it.
class PresenterTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        StartWith(SimDriverSetup::Default());
    }
    void TearDown() override
    {
        winuser::SetWindowObserver(nullptr);
        PageFixture::TearDown();
    }

    // The image matches the window's outer size and starts cleared. The Graphics is scoped so that
    // painting finishes before the picture is written. The file is deleted first because a JUCE
    // FileOutputStream appends to a file that already exists.
    static juce::Image Render(HWND window, const char* savedAs = nullptr)
    {
        RECT r{};
        GetWindowRect(window, &r);
        juce::Image image(juce::Image::RGB, r.right - r.left, r.bottom - r.top, true);
        {
            juce::Graphics g(image);
            AfxPaintWindow(g, window, image.getBounds());
        }
        if (savedAs) {
            juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(savedAs);
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        return image;
    }
    // The area is clipped to the image and pixels must match the colour exactly, alpha included.
    static int CountColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        area = area.getIntersection(image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt(x, y).getPixelARGB().getNativeARGB() == colour.getPixelARGB().getNativeARGB();
        return count;
    }
    // The share of `area`'s pixels at least as bright as `brightness`.
    static double LightShare(const juce::Image& image, juce::Rectangle<int> area, float brightness = 0.85f)
    {
        int light = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                light += image.getPixelAt(x, y).getPerceivedBrightness() >= brightness;
        return double(light) / std::max(1, area.getWidth() * area.getHeight());
    }
    // Column 0's width counts first, so the edge returned is the right edge of `column`. For
    // example, column 0 at 205 wide gives the list's left plus 205, at half the header's height.
    juce::Point<int> HeaderEdgeOf(int column)
    {
        const juce::Rectangle<int> list = AfxAreaInTopLevel(List().m_hWnd);
        int x = list.getX();
        for (int c = 0; c <= column; ++c)
            x += List().GetColumnWidth(c);
        return {x, list.getY() + AfxListViewModel::kHeaderHeight / 2};
    }
};

TEST_F(PresenterTest, DraggingAHeaderEdgeResizesItsColumn)
{
    const HWND frame = Frame()->m_hWnd;
    struct Case {
        const char* name;
        // The cases run in order on one list, and each edge is measured after the earlier resizes.
        // Column 0 grows from 205 to 245 and column 1 shrinks from 85 to 55. Column 2 stops at the
        // minimum width, and a press 20 pixels left of column 3's edge leaves its width at 135.
        int column, grabOffset, drag, width;
    } const cases[] = {
        {"wider", 0, 0, 40, 245},        {"narrower", 1, -2, -30, 55},
        {"not below the least", 2, 3, -500, kAfxMinimumColumnWidth},
        {"a press off the edge is no grab", 3, -20, 50, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const juce::Point<int> at = HeaderEdgeOf(c.column).translated(c.grabOffset, 0);
        AfxPointerEvent(frame, at, AfxPointerAction::Press);
        // A halfway drag comes before the final one, so the resize is followed across more than
        // one move.
        AfxPointerEvent(frame, at.translated(c.drag / 2, 0), AfxPointerAction::Drag);
        AfxPointerEvent(frame, at.translated(c.drag, 0), AfxPointerAction::Drag);
        AfxPointerEvent(frame, at.translated(c.drag, 0), AfxPointerAction::Release);
        EXPECT_EQ(List().GetColumnWidth(c.column), c.width);
    }
    // The rows follow their columns: a row's label ends where column 0 now ends.
    RECT label{};
    List().GetItemRect(0, &label, LVIR_LABEL);
    // 245 is column 0's width after the "wider" case.
    EXPECT_EQ(label.right - label.left, 245);
}

TEST_F(PresenterTest, ControlWithTheKeysCarriesAFocusMark)
{
    // Areas are taken in top-level coordinates so they index the frame's rendered image directly.
    const juce::Rectangle<int> slider = AfxAreaInTopLevel(Item(IDC_ASIO_SLIDER));
    const juce::Rectangle<int> apply = AfxAreaInTopLevel(Item(IDC_APPLY_WDM));
    SetFocus(Item(IDC_DEVICE_LIST));
    const juce::Image before = Render(Frame()->m_hWnd);
    PressKey(Frame()->m_hWnd, VK_TAB, winuser::kShiftKey);  // round to the WDM slider...
    AfxUserMoveTrackbar(Item(IDC_WDM_SLIDER), 25);            // ...whose Apply is now on
    SetFocus(Item(IDC_ASIO_SLIDER));
    const juce::Image onSlider = Render(Frame()->m_hWnd);
    SetFocus(Item(IDC_APPLY_WDM));
    const juce::Image onButton = Render(Frame()->m_hWnd, "tvl_cpl_focus.png");
    const juce::Colour mark = afx_theme::kAccent;
    // Focus must add more than 20 accent-coloured pixels within the slider's area, and then within
    // the Apply button's area.
    EXPECT_GT(CountColour(onSlider, slider, mark), CountColour(before, slider, mark) + 20);
    EXPECT_GT(CountColour(onButton, apply, mark), CountColour(onSlider, apply, mark) + 20);
}

// The presenter draws only what it is told changed: every change of a control that shows
// on the page asks for that control to be drawn, whoever makes it.
TEST_F(PresenterTest, EveryChangeThatShowsAsksForItsControlToBeDrawn)
{
    struct Watch : winuser::WindowObserver {
        std::vector<HWND> changed;
        void WindowChanged(HWND window) override { changed.push_back(window); }
    } watch;
    auto slider = [this](UINT id) { return static_cast<CSliderCtrl*>(CWnd::FromHandle(Item(id))); };
    // Compares pixel by pixel and assumes both images are the same size, which holds for two
    // renders of one frame.
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    struct Case {
        const char* name;
        UINT id;
        std::function<void()> change;
    } const cases[] = {
        {"a card chosen by the user", IDC_DEVICE_LIST, [&] { AfxUserSelectListItem(Item(IDC_DEVICE_LIST), 1); }},
        {"a row's state set", IDC_DEVICE_LIST,
         [&] { AfxListSetItemState(Item(IDC_DEVICE_LIST), 0, LVIS_SELECTED, LVIS_SELECTED); }},
        {"a slider moved by the user", IDC_ASIO_SLIDER, [&] { AfxUserMoveTrackbar(Item(IDC_ASIO_SLIDER), 30); }},
        {"a slider's range, no redraw asked", IDC_ASIO_SLIDER, [&] { slider(IDC_ASIO_SLIDER)->SetRangeMax(40, FALSE); }},
        {"a slider's ticks", IDC_WDM_SLIDER, [&] { slider(IDC_WDM_SLIDER)->SetTicFreq(5); }},
        {"a rate chosen by the user", IDC_RATE, [&] { AfxUserSelectComboItem(Item(IDC_RATE), 3); }},
        {"a radio checked", IDC_SYNC_EXTERNAL, [&] { AfxSetButtonCheck(Item(IDC_SYNC_EXTERNAL), BST_CHECKED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const juce::Image before = Render(Frame()->m_hWnd);
        watch.changed.clear();
        winuser::SetWindowObserver(&watch);
        c.change();
        // The observer is detached before rendering, so only requests made by the change itself
        // are recorded.
        winuser::SetWindowObserver(nullptr);
        // The change must be visible first; otherwise a missing drawing request would prove
        // nothing.
        ASSERT_FALSE(same(before, Render(Frame()->m_hWnd))) << "the change does not show";
        EXPECT_NE(std::find(watch.changed.begin(), watch.changed.end(), Item(c.id)), watch.changed.end())
            << "the control was not asked to be drawn";
    }
}

// Once a second the page looks at the driver; when nothing changed, nothing is drawn.
TEST_F(PresenterTest, TicksThatChangeNothingAskForNoDrawing)
{
    struct Counter : winuser::WindowObserver {
        int changes = 0;
        void WindowChanged(HWND) override { ++changes; }
    } counter;
    // Two ticks first let any changes from starting the page settle before counting begins.
    Tick(2);
    winuser::SetWindowObserver(&counter);
    Tick(5);
    EXPECT_EQ(counter.changes, 0);
    // A new dropout count shows on the page, so the next tick must ask for drawing.
    Driver().SetDropouts(3);
    Tick(1);
    EXPECT_GE(counter.changes, 1) << "a change is drawn";
}

TEST_F(PresenterTest, PageMessageBoxAndRenameDialogAreDrawnLight)
{
    const juce::Image page = Render(Frame()->m_hWnd, "tvl_cpl_page.png");
    // The strip from the list's bottom to the page's bottom must be more than 90% light pixels.
    const juce::Rectangle<int> below = page.getBounds().withTrimmedTop(AfxAreaInTopLevel(List().m_hWnd).getBottom());
    EXPECT_GT(LightShare(page, below), 0.9);

    // Routing message boxes through AfxShowMessageBox makes the box a dialog, which the modal-loop
    // hook receives. The hook renders it and then closes it with Escape.
    winuser::SetMessageBoxHandler(&AfxShowMessageBox);
    juce::Image box;
    AfxSetModalLoop([&](CDialog& dialog) {
        box = Render(dialog.m_hWnd, "tvl_cpl_message_box.png");
        PressKey(dialog.m_hWnd, VK_ESCAPE);
    });
    AfxMessageBox("You are about to downgrade the device's firmware. Do you want to continue?",
                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    ASSERT_TRUE(box.isValid());
    EXPECT_GT(LightShare(box, box.getBounds()), 0.85);

    juce::Image rename;
    AfxSetModalLoop([&](CDialog& dialog) {
        rename = Render(dialog.m_hWnd, "tvl_cpl_rename.png");
        PressKey(dialog.m_hWnd, VK_ESCAPE);
    });
    RECT r{};
    List().GetItemRect(0, &r, LVIR_LABEL);
    // A double click on the first row's label opens the rename dialog, which the second hook
    // captures.
    AfxUserDoubleClick(List().m_hWnd, POINT{r.left + 5, r.top + 5});
    ASSERT_TRUE(rename.isValid());
    EXPECT_GT(LightShare(rename, rename.getBounds()), 0.85);
}

TEST(Theme, ToolkitPiecesTakeTheLightLook)
{
    afx_theme::LookAndFeel look;
    // Each of these backgrounds must be brighter than 0.9, while popup menu text must stay darker
    // than 0.2.
    const int light[] = {juce::PopupMenu::backgroundColourId, juce::ResizableWindow::backgroundColourId,
                         juce::ListBox::backgroundColourId, juce::TextEditor::backgroundColourId,
                         juce::AlertWindow::backgroundColourId};
    for (int id : light)
        EXPECT_GT(look.findColour(id).getPerceivedBrightness(), 0.9f) << std::hex << id;
    EXPECT_LT(look.findColour(juce::PopupMenu::textColourId).getPerceivedBrightness(), 0.2f);
}

}  // namespace
