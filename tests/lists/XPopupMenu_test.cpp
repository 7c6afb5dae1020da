// The popup-menu control as the user meets it: a click opens its parameter's menu under
// it, a choice changes the parameter and the shown text, a dismissal changes nothing; the
// text follows the parameter when it changes on another thread; and what it draws, from
// its pictures or through the style (recorded call by call, and rendered to
// <build>/test-images/lists_popup*.png).

#include "gui/lists/XPopupMenu.h"

#include "MenuTestSupport.h"

#include "gui/lists/PopupPainter.h"
#include "gui/views/XImage.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include <atomic>
#include <thread>

namespace {

// Records what the control's own item-selected signal reports.
class ControlSignalLog : public XTrackable
{
public:
    // Connects in the constructor so every item the control reports after creation is logged, each
    // pointer in arrival order.
    explicit ControlSignalLog(XPopupMenu& popup) { popup.ItemSelectedSignal().connect(this, &ControlSignalLog::Heard); }
    void Heard(XMenuItem* item) { items.push_back(item); }
    std::vector<XMenuItem*> items;
};

class PopupMenus : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // Runs any pending posted messages before the parameter is made, so notices left by an
        // earlier test are not delivered to this one.
        Turn();
        param = std::make_unique<FloatParam>(&info);
        // The starting value 2 is what the first shown menu marks with " *" and what the dismissal
        // test expects to remain.
        param->SetValue(2.0, false);
    }
    void TearDown() override
    {
        // Delivers notices still queued by the test before the base fixture tears down.
        Turn();
        MenusTest::TearDown();
    }

    // A popup on the parameter in the window, made by code or from a description.
    XPopupMenu* Add(XMessage* desc = nullptr)
    {
        auto* popup = new XPopupMenu;
        popup->SetFrame(XRect(20, 10, 120, 30));
        if (desc != nullptr) {
            // The parameter is handed through the description so the description path, not
            // SetParam, is what attaches it.
            desc->AddPointer("param", param.get());
            popup->ParseDesc(*desc);
        } else {
            popup->SetParam(param.get());
        }
        // The popup is positioned at (20, 10) in the window, so its global coordinates differ from
        // its local ones.
        window.AddChild(popup);
        return popup;
    }
    // Expected texts come from the parameter's own formatting, so the tests do not depend on how
    // whole units are formatted.
    std::string Text(double value) { return param->GetDisplayStr(value); }

    // A 0..4 range in 5 whole steps gives menu entries "0" to "4".
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 4.0, 5);
    std::unique_ptr<FloatParam> param;
    TestWindow window{XRect(0, 0, 200, 100)};
};

} // namespace

TEST_F(PopupMenus, AClickOpensTheMenuUnderTheControlAndAChoiceSetsTheParameter)
{
    XPopupMenu* popup = Add();
    ControlSignalLog log(*popup);
    EXPECT_EQ(Text(2.0), popup->GetDisplayText().CStr());

    // The scripted user will pick the entry whose text is that of value 3 when the menu is shown.
    User().Pick({Text(3.0)});
    User().whileShown = [popup] { EXPECT_TRUE(popup->IsMenuOpen()); };
    XRect const b = popup->GetBounds(true);
    // The press lands exactly on the bottom-right bound, which must still open the menu.
    popup->MouseDown(XPoint(b.right, b.bottom), kXMouseLeft); // the edges count as inside
    ASSERT_EQ(1u, User().shown.size());
    XPoint corner(b.left, b.bottom);
    // The menu is shown at the control's bottom-left corner in global coordinates, so the local
    // corner is converted before comparing.
    popup->ConvertToGlobal(corner);
    EXPECT_EQ(corner.x, User().shown[0].at.x);
    EXPECT_EQ(corner.y, User().shown[0].at.y);
    // The current value 2 is the one marked with " *".
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2 *", "3", "4"}), User().shown[0].entries);

    EXPECT_EQ(3.0, param->GetValue());
    EXPECT_EQ(Text(3.0), popup->GetDisplayText().CStr());
    ASSERT_EQ(1u, log.items.size());
    // The reported item is a parameter item whose match value is the chosen 3.
    EXPECT_EQ(3.0f, static_cast<XParamItem*>(log.items[0])->GetMatchValue());
    // The menu has already closed by the time the press returns, so the open flag is down before
    // the release.
    EXPECT_FALSE(popup->IsMenuOpen());
    // The release clears the clicked flag that the press set.
    popup->MouseUp(XPoint(b.right, b.bottom), kXMouseLeft);
    EXPECT_FALSE(popup->IsClicked());
    delete popup;
}

TEST_F(PopupMenus, DismissingChangesNothingAndClearsBothFlags)
{
    XPopupMenu* popup = Add();
    ControlSignalLog log(*popup);
    // No pick is scripted, so the menu is shown and closed without a choice.
    popup->OpenMenu();
    EXPECT_EQ(1u, User().shown.size());
    EXPECT_EQ(2.0, param->GetValue());
    EXPECT_TRUE(log.items.empty());
    EXPECT_FALSE(popup->IsMenuOpen());
    EXPECT_FALSE(popup->IsClicked());
    delete popup;
}

TEST_F(PopupMenus, AMenuGivenUpWhileItShowsGoesWhenItClosesAndRunsNothing)
{
    FloatParam other(&info);
    struct Case
    {
        char const* what;
        bool deletesControl;
    } const cases[] = {{"the control's parameter is replaced", false}, {"the control is deleted", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The count of all live views before the control exists is the baseline the end of each
        // case returns to, so the abandoned menu must not outlive the case.
        auto const viewsBefore = XQView::AllViews().GetCount();
        XPopupMenu* popup = Add();
        // The menu that will be on screen when it is given up, kept to check that the control
        // later holds a different one.
        XQMenu* const shown = popup->GetMenu();
        User().Reset();
        User().Pick({Text(3.0)}); // the user still picks from the menu on the screen
        // While the menu is up, the control either loses it by taking another parameter or is
        // deleted; popup is nulled so the checks below skip a deleted control.
        User().whileShown = [&] {
            if (c.deletesControl) {
                delete popup;
                popup = nullptr;
            } else {
                popup->SetParam(&other);
            }
        };
        popup->OpenMenu();
        EXPECT_EQ(2.0, param->GetValue()) << "nothing of the given-up menu runs";
        // The replacement parameter starts at 0 and must stay there, so the pick of 3 reached
        // neither parameter.
        EXPECT_EQ(0.0, other.GetValue());
        if (popup != nullptr) {
            EXPECT_NE(shown, popup->GetMenu());
            EXPECT_FALSE(popup->IsMenuOpen()) << "its closed signal still reached the control";
            EXPECT_FALSE(popup->IsClicked());
            delete popup;
        }
        EXPECT_EQ(viewsBefore, XQView::AllViews().GetCount()) << "the given-up menu is gone too";
    }
}

TEST_F(PopupMenus, DynamicDescriptionFollowsTheRangeAtEachOpening)
{
    struct Case
    {
        char const* what;
        bool describe, dynamicKey;
        size_t itemsAfterGrowth;
    } const cases[] = {
        {"made in code: dynamic", false, false, 7},
        {"description with dynamic", true, true, 7},
        {"description without dynamic: made once", true, false, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the 0..4 range, so the first opening always shows 5 entries.
        param->SetMax(4.0);
        XMessage desc;
        if (c.dynamicKey)
            desc.AddBool("dynamic", true);
        XPopupMenu* popup = Add(c.describe ? &desc : nullptr);
        popup->OpenMenu();
        EXPECT_EQ(5u, LastShown().size());
        // Raising the maximum to 6 gives 0..6, 7 entries, for a menu that is rebuilt at each
        // opening.
        param->SetMax(6.0);
        popup->OpenMenu();
        EXPECT_EQ(c.itemsAfterGrowth, LastShown().size());
        delete popup;
    }
    // Restores the range the fixture started with.
    param->SetMax(4.0);
}

TEST_F(PopupMenus, ADisabledControlOpensItsMenuOnlyThroughTheContextMenuRequest)
{
    XPopupMenu* popup = Add();
    popup->SetEnable(false);
    // A left press on a disabled control opens nothing.
    popup->MouseDown(XPoint(25, 5), kXMouseLeft);
    EXPECT_TRUE(User().shown.empty());

    User().Pick({Text(1.0)});
    // The right button is treated as the context menu request, which opens the menu even while
    // disabled.
    popup->MouseDown(XPoint(25, 5), kXMouseRight);
    ASSERT_EQ(1u, User().shown.size());
    XPoint at(25, 5);
    popup->ConvertToGlobal(at);
    // Only x is compared: the menu appears at the click point rather than under the control.
    EXPECT_EQ(at.x, User().shown[0].at.x) << "at the click point";
    EXPECT_EQ(1.0, param->GetValue()) << "the chosen item still runs";
    delete popup;
}

TEST_F(PopupMenus, AControlWithoutParameterShowsItsLabelAndOpensNothing)
{
    // Built with no parameter through the constructor, so the label is all it has to show.
    auto* popup = new XPopupMenu(XRect(0, 0, 80, 20), nullptr, nullptr);
    popup->SetLabel("Choose");
    window.AddChild(popup);
    EXPECT_STREQ("Choose", popup->GetDisplayText().CStr());
    popup->OpenMenu();
    EXPECT_TRUE(User().shown.empty());
    // OpenMenu shows nothing without a parameter but still sets the clicked flag, which only the
    // release clears.
    EXPECT_TRUE(popup->IsClicked());
    popup->MouseUp(XPoint(1, 1), kXMouseLeft);
    EXPECT_FALSE(popup->IsClicked());
    delete popup;
}

TEST_F(PopupMenus, AHiddenControlFormatsItsTextOnlyWhenDrawn)
{
    XPopupMenu* popup = Add();
    popup->Hide();
    // The change notice is posted, and Turn delivers it while the control is hidden.
    param->SetValue(4.0, true);
    Turn();
    // A hidden control leaves its text unformatted, so it is still empty after the notice.
    EXPECT_EQ("", std::string(popup->GetDisplayText().CStr()));
    popup->Show();
    RecordingCanvas canvas(200, 100);
    // Drawing formats the text from the current value, 4.
    popup->Draw(canvas);
    EXPECT_EQ(Text(4.0), popup->GetDisplayText().CStr());
    delete popup;
}

TEST_F(PopupMenus, TheTextFollowsChangesMadeOnAnotherThread)
{
    XPopupMenu* popup = Add();
    std::atomic<bool> done{false};
    // The worker writes the parameter from outside the main thread, ending on 1 so the final text
    // is known.
    std::thread worker([this, &done] {
        for (int i = 0; i < 200; ++i)
            param->SetValue(static_cast<double>(i % 5), true);
        param->SetValue(1.0, true);
        done.store(true);
    });
    // The notices arrive as posted messages while the main thread keeps turning.
    while (!done.load())
        Turn();
    // After the join a last Turn delivers notices posted after the loop's final check.
    worker.join();
    Turn();
    EXPECT_EQ(Text(1.0), popup->GetDisplayText().CStr());
    popup->OpenMenu();
    // The menu's mark follows the value the text shows, 1.
    EXPECT_EQ((std::vector<std::string>{"0", "1 *", "2", "3", "4"}), LastShown());
    delete popup;
}

TEST_F(PopupMenus, TheFactoryMakesAPopupFromItsDescription)
{
    XQViewCreateProc make = nullptr;
    // Scans the registered view table for the lowercase name "popupmenu" and keeps its creation
    // function; the last match wins.
    for (size_t i = 0; i < CountViewRows(); ++i)
        if (std::string(GetViewRows()[i].name) == "popupmenu")
            make = GetViewRows()[i].proc;
    ASSERT_NE(nullptr, make);
    XQView* made = make();
    EXPECT_NE(nullptr, dynamic_cast<XPopupMenu*>(made));
    delete made;
}

// ---- Drawing --------------------------------------------------------------------------------

namespace {

class PopupDrawing : public SkinnedControlsTest
{
protected:
    void SetUp() override
    {
        SkinnedControlsTest::SetUp();
        // Registers the menu views and routes every menu show to the scripted user, so opening a
        // menu never blocks.
        VelMenus_Register();
        XQMenu::SetMenuRunner(ScriptedUser::Run);
    }
    void TearDown() override
    {
        // The runner is cleared and pending messages run before the base fixture is torn down.
        XQMenu::SetMenuRunner(nullptr);
        Turn();
        SkinnedControlsTest::TearDown();
    }

    static std::vector<std::string> Strings(XPopupMenu& popup)
    {
        RecordingCanvas canvas(200, 100);
        popup.Draw(canvas);
        // Only the text calls are kept, each recorded as rectangle, text, font and colour.
        return canvas.CallsStartingWith("DrawString");
    }
};

// An image of the size in one colour.
juce::Image plain(int w, int h, juce::Colour colour)
{
    // The last argument clears the image on creation before it is filled.
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), colour);
    return image;
}

} // namespace

TEST_F(PopupDrawing, PicturesAndTheTextOverThem)
{
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 4.0, 5);
    FloatParam param(&info);
    FloatParam disable;
    XImage narrow(plain(80, 20, juce::Colours::grey));
    TestWindow window(XRect(0, 0, 200, 100));

    auto* popup = new XPopupMenu;
    // The same picture is given for both the normal and the clicked state.
    popup->SetImages(&narrow, &narrow);
    popup->SetTextColors(XRGB(200, 100, 51), XRGB(255, 255, 255));
    popup->SetParam(&param);
    window.AddChild(popup);
    // The frame is set after attachment to 100 wide while the picture is 80, so drawing must
    // stretch it.
    popup->SetFrame(XRect(0, 0, 100, 20)); // wider than the picture

    // Disabling is driven by this separate parameter and the value given with it, which
    // SetDisableParamVal changes per case below.
    popup->SetDisableParam(&disable, 1.0);
    RecordingCanvas canvas(200, 100);
    popup->Draw(canvas);
    // The whole 80 by 20 picture is stretched onto the 100 by 20 frame.
    EXPECT_EQ(1u, canvas.CallsStartingWith("StretchBlitImage 0,0,80,20 -> 0,0,100,20").size()) << "stretched";

    struct Case
    {
        char const* what;
        XRect label;
        bool disabled;
        char const* expected;
    } const cases[] = {
        {"label rectangle", XRect(10, 0, 50, 20), false, "DrawString 10,0,50,20 '0' f164 #ffc86433"},
        {"empty label rectangle: the computed one", XRect(10, 0, 10, 20), false, nullptr},
        {"disabled: faded toward its black back colour", XRect(10, 0, 50, 20), true,
         "DrawString 10,0,50,20 '0' f164 #ff502815"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XMessage desc;
        desc.AddRect("labelRect", c.label);
        // Parsing an image name that cannot be found leaves the control with no pictures, which is
        // why they are set again straight after.
        desc.AddString("imagename", "none-such"); // leaves no picture: set them again below
        popup->ParseDesc(desc);
        popup->SetImages(&narrow, &narrow);
        popup->SetTextColors(XRGB(200, 100, 51), XRGB(255, 255, 255));
        // With the disable parameter's value set to 0 the control draws disabled, and 1 draws it
        // enabled.
        popup->SetDisableParamVal(c.disabled ? 0 : 1);
        std::vector<std::string> const strings = Strings(*popup);
        ASSERT_EQ(1u, strings.size());
        if (c.expected != nullptr) {
            EXPECT_EQ(c.expected, strings[0]);
        } else {
            EXPECT_EQ(0u, strings[0].find("DrawString 0,")) << strings[0];
        }
    }
    delete popup;
}

// An open popup used to take its own back colour as its highlight when the description set
// none: the skin's light highlight text on a white face could not be seen.
TEST_F(PopupDrawing, AnOpenPopupCanBeReadWithoutAHighlightOfItsOwn)
{
    TestWindow window(XRect(0, 0, 200, 100));
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 4.0, 5);
    FloatParam param(&info);
    struct Case
    {
        char const* what;
        bool skinColours;
        bool yellowInCode; // given the built-in yellow highlight by code, as a program may
        XRGB back, text;   // of the open control
    } const cases[] = {
        {"described without a highlight: the skin's pair", true, false, SkinColor("popupBackgroundHighlight"),
         SkinColor("popupTextHighlight")},
        {"the skin's white text on a yellow given in code: drawn black", true, true, XRGB(255, 255, 100),
         XRGB(0, 0, 0)},
        {"no skin colours: yellow with black", false, false, XRGB(255, 255, 100), XRGB(0, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the global colour dictionary removes the skin colours, so the control falls
        // back to the built-in yellow and black.
        if (!c.skinColours)
            XColorDictionary::s_GlobalColorDictionary.Clear();
        auto* popup = new XPopupMenu;
        XMessage desc;
        desc.AddRect("frame", XRect(0, 0, 100, 20));
        // The face is white, which is the back colour the open control must not take as its
        // highlight.
        desc.AddColor("backcolor", XRGB(255, 255, 255));
        desc.AddPointer("param", &param);
        popup->ParseDesc(desc);
        if (c.yellowInCode)
            popup->SetBackColors(XRGB(223, 224, 225), XRGB(255, 255, 100));
        window.AddChild(popup);
        std::vector<std::string> drawn;
        ScriptedUser::Get().Reset();
        // Draws the control while the menu is shown, which is when it is in its open state, and
        // keeps every recorded call.
        ScriptedUser::Get().whileShown = [&] {
            RecordingCanvas canvas(200, 100);
            popup->Draw(canvas);
            drawn = canvas.calls;
        };
        popup->MouseDown(XPoint(5, 5), kXMouseLeft);
        popup->MouseUp(XPoint(5, 5), kXMouseLeft);
        ScriptedUser::Get().Reset();
        ASSERT_FALSE(drawn.empty()) << "drawn while the menu was open";
        // The first call erases the whole frame in the open back colour.
        EXPECT_EQ("EraseRect 0,0,100,20 " + RecordingCanvas::Colour(c.back), drawn.front());
        std::vector<std::string> strings;
        for (std::string const& call : drawn)
            if (call.rfind("DrawString", 0) == 0)
                strings.push_back(call);
        ASSERT_EQ(1u, strings.size());
        EXPECT_NE(std::string::npos, strings[0].find(RecordingCanvas::Colour(c.text))) << strings[0];
        // Removed from the window before deleting, so the window no longer refers to it.
        window.RemoveChild(popup);
        delete popup;
    }
}

TEST_F(PopupDrawing, ImageNameGivenOnceServesBothPictures)
{
    XPopupMenu popup;
    XMessage desc;
    desc.AddString("imagename", "knob");
    // A single image name fills both the normal and the clicked picture.
    popup.ParseDesc(desc);
    EXPECT_EQ(popup.GetImage(), popup.GetClickedImage());
}

TEST_F(PopupDrawing, TheStylePaintsBoxArrowAndText)
{
    TestWindow window(XRect(0, 0, 200, 100));
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 4.0, 5);
    FloatParam param(&info);
    auto* popup = new XPopupMenu;
    popup->SetParam(&param);
    window.AddChild(popup);
    popup->SetFrame(XRect(0, 0, 100, 20));
    // Formats the text now, since the style is called directly below and does not go through the
    // control's Draw.
    popup->UpdateDisplayText();

    struct Case
    {
        char const* what;
        bool open, disabled;
        char const* text;
    } const cases[] = {
        {"closed", false, false, "DrawString 0,0,81,20 '0' f164 #ff646464"},
        {"open: moved by one", true, false, "DrawString 1,1,82,21 '0' f164 #ff646464"},
        {"disabled: faded toward the canvas's black back colour", false, true,
         "DrawString 0,0,81,20 '0' f164 #ff282828"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCanvas canvas(200, 100);
        canvas.SetFont(popup->GetFont());
        // The style takes the text colour from the canvas's fore colour, set here to 100,100,100.
        canvas.SetForeColor(XRGB(100, 100, 100));
        m_Style->DrawPopup(popup, XRect(0, 0, 100, 20), canvas, c.open, c.disabled);
        ASSERT_FALSE(canvas.calls.empty());
        // The box is erased first and framed last, so the frame draws over everything else.
        EXPECT_EQ(0u, canvas.calls.front().find("EraseRect 0,0,100,20"));
        std::vector<std::string> const strings = canvas.CallsStartingWith("DrawString");
        ASSERT_EQ(1u, strings.size());
        EXPECT_EQ(c.text, strings[0]);
        EXPECT_EQ(0u, canvas.calls.back().find("FrameRect 0,0,100,20"));
    }
    delete popup;
}

TEST_F(PopupDrawing, RenderedPopups)
{
    TestWindow window(XRect(0, 0, 240, 142), XRGB(236, 239, 243));
    XParamInfo const info = ParamRecord(1, "count", kUnitsWhole, 0.0, 4.0, 5);
    FloatParam param(&info);
    param.SetValue(3.0, false);
    FloatParam disable;
    std::vector<XPopupMenu*> popups;
    for (int i = 0; i < 3; ++i) {
        auto* popup = new XPopupMenu;
        popup->SetParam(&param);
        // As a description with "hiliteforecolor" would: the skin's highlight under its
        // highlight text.
        popup->SetBackColors(XRGB(223, 224, 225), SkinColor("popupBackgroundHighlight"));
        popup->SetTemplateForeColor(SkinColor("popupText"));
        window.AddChild(popup);
        // Rows 22 high at y 10, 42 and 74, so (25, 14) falls in the first and (25, 46) in the
        // second.
        popup->SetFrame(XRect(20, 10 + i * 32, 160, 32 + i * 32));
        popups.push_back(popup);
    }
    // Shown as pressed without opening a menu.
    popups[1]->SetIsClicked(true);
    popups[2]->SetDisableParam(&disable, 0.0);
    // Described with no highlight of its own, open: the skin's highlight pair, readable.
    auto* described = new XPopupMenu;
    XMessage desc;
    // Placed at y 106..128, so the pixel at (25, 110) falls inside it.
    desc.AddRect("frame", XRect(20, 106, 160, 128));
    desc.AddColor("backcolor", XRGB(255, 255, 255));
    desc.AddPointer("param", &param);
    described->ParseDesc(desc);
    window.AddChild(described);
    described->SetIsClicked(true);
    popups.push_back(described);

    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "lists_popups");
    // The frame in the fore colour, the pressed one in the highlight back colour.
    XRGB const fore = SkinColor("popupText");
    XRGB const lit = SkinColor("popupBackgroundHighlight");
    // (20, 20) is on the first control's left edge, where its frame is drawn in the fore colour.
    EXPECT_EQ(juce::Colour(fore.r, fore.g, fore.b).getARGB(), PixelAt(shot, 20, 20));
    // Just inside the first control, the face shows its 223,224,225 back colour.
    EXPECT_EQ(juce::Colour(223, 224, 225).getARGB(), PixelAt(shot, 25, 14));
    EXPECT_EQ(juce::Colour(lit.r, lit.g, lit.b).getARGB(), PixelAt(shot, 25, 46));
    // The described control is clicked with no highlight of its own, so it shows the skin's
    // highlight rather than its white.
    EXPECT_EQ(juce::Colour(lit.r, lit.g, lit.b).getARGB(), PixelAt(shot, 25, 110)) << "not its white back colour";
    for (XPopupMenu* popup : popups)
        delete popup;
}
