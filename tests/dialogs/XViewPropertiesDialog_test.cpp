// The view properties editor: opened by a window's Alt+F3, fed by mouse presses on views,
// its fields filled from what the active view publishes, Apply writing edited fields back
// into the view, the yellow frame around the active view, and the Options menu reading and
// writing the window's XML file in a temporary skin folder.

#include "gui/dialogs/XViewPropertiesDialog.h"

#include "BoxAnswerer.h"
#include "DialogTestSupport.h"
#include "TracksView.h"

#include "gui/controls/XButton.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XQMenu.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListView.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XTextEdit.h"
#include "gui/lists/XTextEditView.h"
#include "gui/lists/XTextEditor.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XKeys.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStandardChoosers.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XQViewFactory.h"
#include "tests/views/ResourceFolder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

juce::uint32 const kYellow = 0xFFE6E600;

// A press and release of the left button at a point of the view (its middle unless given),
// as the toolkit delivers them.
void Click(juce::Component& target, std::optional<juce::Point<int>> point = std::nullopt)
{
    juce::Point<float> const at = point.value_or(target.getLocalBounds().getCentre()).toFloat();
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    juce::Time const now = juce::Time::getCurrentTime();
    juce::MouseEvent const event(juce::Desktop::getInstance().getMainMouseSource(), at, left,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 now, at, now, 1, false);
    target.mouseDown(event);
    target.mouseUp(event);
}

// A view that publishes a text and an on/off attribute of its own besides its frame, and a
// third attribute of an element its state never holds.
class CaptionView : public XQView
{
public:
    explicit CaptionView(XRect const& frame) : XQView(frame) {}

    void Save(juce::XmlElement& element) override
    {
        XQView::Save(element);
        auto* text = element.createNewChildElement("text");
        text->setAttribute("caption", caption);
        text->setAttribute("on", on ? "1" : "0");
    }
    void Load(juce::XmlElement const& element) override
    {
        XQView::Load(element);
        if (juce::XmlElement const* text = element.getChildByName("text")) {
            caption = text->getStringAttribute("caption");
            on = text->getBoolAttribute("on");
        }
        ++loads;
    }
    void PopulateUIProperties(XViewPropertiesDialog* editor) override
    {
        XQView::PopulateUIProperties(editor);
        editor->PublishAttribute(XViewPropertiesDialog::kAttributeString, "text", "caption", "Caption");
        editor->PublishAttribute(XViewPropertiesDialog::kAttributeBoolean, "text", "on", "On");
        editor->PublishAttribute(XViewPropertiesDialog::kAttributeInteger, "missing", "n", "N");
    }

    juce::String caption = "Gain";
    bool on = true;
    int loads = 0;
};

// A window with the system's title bar (so it holds its views itself), named for its file,
// with one named view.
struct EditedWindow
{
    explicit EditedWindow(char const* name, XRect const& viewFrame, XRGB back = XRGB(236, 239, 243, 255))
        : window(nullptr, XRect(0, 0, 300, 200), name, 0)
    {
        window.SetName(name);
        window.SetDesktopWindowFlags(kXWindowDropShadow | kXWindowNativeTitle);
        window.SetTemplateBackColor(back);
        view = new XQView(viewFrame);
        view->SetName("fader");
        view->SetTemplateBackColor(XRGB(60, 110, 170, 255));
        window.AddChild(view);
        window.Show();
    }
    ~EditedWindow()
    {
        window.RemoveChild(view);
        delete view;
    }

    XQPopupWindow window;
    XQView* view;
};

// The window with a caption view beside its fader.
struct CaptionWindow : EditedWindow
{
    CaptionWindow() : EditedWindow("Mixer", XRect(40, 30, 140, 90)), caption(new CaptionView(XRect(150, 20, 250, 60)))
    {
        window.AddChild(caption);
    }
    ~CaptionWindow()
    {
        window.RemoveChild(caption);
        delete caption;
    }

    CaptionView* caption;
};

// A window built from the tracks description: a text field and a list of tracks.
struct ListWindow
{
    ListWindow() : window(nullptr, XRect(0, 0, 400, 260), "Tracks", 0)
    {
        // Descriptions make lists once the lists layer has registered the type, as a
        // program's start-up does.
        VelLists_Register();
        for (size_t i = 0; i < CountViewRows(); ++i)
            if (std::strcmp(GetViewRows()[i].name, "list") == 0)
                XQViewFactory::RegisterView("list", GetViewRows()[i].proc);
        window.SetName("Tracks");
        window.SetDesktopWindowFlags(kXWindowDropShadow | kXWindowNativeTitle);
        window.SetTemplateBackColor(XRGB(236, 239, 243, 255));
        TemplateParser("tracks").BuildTextIntoView(XString(TracksViewDescription()), &window, &window);
        window.Show();
        for (juce::Component* child : window.getChildren()) {
            if (auto* built = dynamic_cast<XTextEditView*>(child))
                field = built;
            if (auto* built = dynamic_cast<XListView*>(child))
                list = built;
        }
    }
    ~ListWindow()
    {
        for (XQView* view : {static_cast<XQView*>(field), static_cast<XQView*>(list)}) {
            if (view != nullptr) {
                window.RemoveChild(view);
                delete view;
            }
        }
    }

    XQPopupWindow window;
    XTextEditView* field = nullptr;
    XListView* list = nullptr;
};

// The menu runner's choice: the entry with this text.
std::string gMenuChoice;
int chooseByText(juce::PopupMenu const& menu, XPoint const&)
{
    juce::PopupMenu::MenuItemIterator items(menu);
    while (items.next())
        if (items.getItem().text == juce::String(gMenuChoice))
            return items.getItem().itemID;
    return 0;
}

// What the file chooser was asked, and what it answers (empty: cancelled).
std::vector<XChooserRequest> gChooserRequests;
std::string gChooserAnswer;
bool answerChooser(XChooserRequest const& request, XString& chosen)
{
    gChooserRequests.push_back(request);
    if (gChooserAnswer.empty())
        return false;
    chosen = gChooserAnswer.c_str();
    return true;
}

class PropertiesEditor : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        VelMenus_Register();
        // One screen of a known size, display or not.
        XDesktop::SetScreenSource([] { return std::vector<XRect>{XRect(0, 0, 1024, 768)}; });
        XQMenu::SetMenuRunner(chooseByText);
        SetChooserRunner(answerChooser);
        // A menu opened before the case chooses picks nothing (an earlier case's "Save"
        // would put up a message box that no one answers).
        gMenuChoice.clear();
        gChooserRequests.clear();
        gChooserAnswer.clear();
    }
    void TearDown() override
    {
        XViewPropertiesDialog::DestroyInstance();
        SetChooserRunner(nullptr);
        XQMenu::SetMenuRunner(nullptr);
        DialogTest::TearDown();
    }

    // Opens the editor as Alt+F3 in the window does.
    static XViewPropertiesDialog& OpenFrom(XQPopupWindow& window)
    {
        window.KeyDown(kXKeyF1 + 2, KeyModifier{KeyModifier::kAltMask});
        XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance();
        EXPECT_NE(nullptr, editor);
        return *editor;
    }

    static std::vector<std::string> FieldTexts(XViewPropertiesDialog const& editor)
    {
        std::vector<std::string> texts;
        for (auto const* pair : editor.GetAttributeEditors())
            texts.push_back(pair->editor->getText().toStdString());
        return texts;
    }
    static XTextEditor& Field(XViewPropertiesDialog const& editor, uint32_t index)
    {
        return *editor.GetAttributeEditors().GetItem(index)->editor;
    }
    static void Choose(XViewPropertiesDialog& editor, char const* item)
    {
        gMenuChoice = item;
        editor.GetOptionsMenu()->OpenMenu();
    }
};

} // namespace

TEST_F(PropertiesEditor, AltF3OpensOneEditorWhichLaterPressesShowAgain)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_STREQ("Properties", editor.GetWindowTitle().CStr());
    EXPECT_TRUE(editor.IsNativeTitleWindow());
    EXPECT_EQ(XRect(412, 234, 612, 534), editor.GetFrame()); // 200 by 300, centred on the screen
    EXPECT_EQ(XRect(3, 3, 123, 27), editor.GetOptionsMenu()->GetFrame());
    EXPECT_EQ(XRect(140, 3, 197, 25), editor.GetApplyButton()->GetFrame());
    std::vector<std::string> items;
    for (XMenuItem* item : editor.GetOptionsMenu()->GetContextMenu()->GetItems())
        items.push_back(item->GetMenuItemClass() == kMenuItemSpacer ? "-" : item->GetItemText().CStr());
    EXPECT_EQ((std::vector<std::string>{"Reload", "Open...", "-", "Save", "Save As..."}), items);

    editor.Hide();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(&editor, &OpenFrom(a.window));
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(PropertiesEditor, PressesOnViewsPickTheActiveViewAndItsFields)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    EditedWindow b("Strip", XRect(5, 6, 25, 106));
    Click(*a.view);
    EXPECT_EQ(nullptr, XViewPropertiesDialog::getActiveView()); // no editor yet

    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    EXPECT_EQ(a.view, XViewPropertiesDialog::getActiveView());
    EXPECT_EQ((std::vector<std::string>{"40", "30", "100", "60"}), FieldTexts(editor));
    int expectedTop = 35;
    for (auto const* pair : editor.GetAttributeEditors()) {
        EXPECT_EQ(juce::Rectangle<int>(60, expectedTop, 130, 15), pair->editor->getBounds());
        EXPECT_EQ(&editor, pair->editor->getParentComponent());
        expectedTop += 30;
    }

    // Another view replaces the fields, from the top again.
    Click(*b.view);
    EXPECT_EQ(b.view, XViewPropertiesDialog::getActiveView());
    EXPECT_EQ((std::vector<std::string>{"5", "6", "20", "100"}), FieldTexts(editor));
    EXPECT_EQ(35, Field(editor, 0).getY());
    EXPECT_EQ(4, editor.getNumChildComponents() - 2); // the menu, the button and four fields

    // A view that hands its press on to its parent is still the one pressed.
    auto* knob = new XQView(XRect(2, 2, 12, 12));
    b.view->AddChild(knob);
    Click(*knob);
    EXPECT_EQ(knob, XViewPropertiesDialog::getActiveView());
    b.view->RemoveChild(knob);
    delete knob;
    Click(*b.view);

    // The editor's own views are never edited.
    Click(*editor.GetOptionsMenu());
    Click(*editor.GetApplyButton());
    EXPECT_EQ(b.view, XViewPropertiesDialog::getActiveView());
}

TEST_F(PropertiesEditor, WhileShownAPressPicksTheViewAndDoesNothingElse)
{
    struct ClickCount : sigslot::has_slots<>
    {
        void Clicked() { ++clicks; }
        int clicks = 0;
    } counter;
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    auto* button = new XButton(XRect(150, 20, 250, 50), "Open");
    a.window.AddChild(button);
    button->clickSignal.connect(&counter, &ClickCount::Clicked);

    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*button);
    EXPECT_EQ(0, counter.clicks) << "the press was the editor's";
    EXPECT_EQ(button, XViewPropertiesDialog::getActiveView());
    EXPECT_FALSE(button->IsDown());

    // The editor's own button still acts, and once the editor is away the view acts again.
    Field(editor, 0).setText("160", true);
    Click(*editor.GetApplyButton());
    EXPECT_EQ(160, button->GetFrame().left);
    editor.Hide();
    Click(*button);
    EXPECT_EQ(1, counter.clicks);

    a.window.RemoveChild(button);
    delete button;
}

TEST_F(PropertiesEditor, AltF3AgainAndEscapePutTheEditorAway)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    KeyModifier const alt{KeyModifier::kAltMask};
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    struct Case
    {
        char const* what;
        std::function<void()> press;
    } const cases[] = {
        {"Alt+F3 in the edited window", [&] { a.window.KeyDown(kXKeyF1 + 2, alt); }},
        {"Escape in the edited window", [&] { a.window.KeyDown(kXKeyEscape, KeyModifier{}); }},
        {"Alt+F3 in the editor",
         [&] { editor.keyPressed(juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::altModifier, 0)); }},
        {"Escape in the editor", [&] { editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"Escape in a field",
         [&] {
             Field(editor, 0).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
             while (m_Host.Step(false)) {   // the field reports the key through the toolkit's queue
             }
         }},
        {"Alt+F3 in a field",
         [&] {
             // A key the field does not take goes on to its parents, as the toolkit hands it.
             juce::KeyPress const altF3(juce::KeyPress::F3Key, juce::ModifierKeys::altModifier, 0);
             for (juce::Component* c = &Field(editor, 1); c != nullptr && !c->keyPressed(altF3);)
                 c = c->getParentComponent();
         }},
    };
    for (Case const& c : cases) {
        XViewPropertiesDialog::openForGlobalEditing();
        ASSERT_TRUE(editor.isVisible()) << c.what;
        c.press();
        EXPECT_FALSE(editor.isVisible()) << c.what;
        EXPECT_TRUE(a.window.isVisible()) << c.what << ": the edited window stays";
    }
    // With the editor away, Escape is the window's own again.
    a.window.KeyDown(kXKeyEscape, KeyModifier{});
    EXPECT_FALSE(a.window.isVisible());
}

TEST_F(PropertiesEditor, AFieldClickedKeepsTheKeysWhenTheEditorsWindowGainsTheFocus)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    EditedWindow b("Strip", XRect(5, 6, 25, 106));
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    if (editor.getPeer() == nullptr)
        GTEST_SKIP() << "no display: no window focus to gain";
    for (EditedWindow* window : {&a, &b}) {
        // Working in another window, then clicking a field of the editor: the field takes
        // the keys, and the display reports the editor's window focused a moment later.
        Click(*window->view);
        XTextEditor& field = Field(editor, 0);
        field.grabKeyboardFocus();
        editor.getPeer()->handleFocusGain();
        EXPECT_TRUE(field.hasKeyboardFocus(false)) << window->window.GetName();
        field.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
        field.keyPressed(juce::KeyPress('7', {}, '7'));
        Click(*editor.GetApplyButton());
        EXPECT_EQ(field.getText().getIntValue(), window->view->GetFrame().left) << window->window.GetName();
    }
}

TEST_F(PropertiesEditor, ApplyPutsTheEditedFieldsIntoTheView)
{
    struct Case
    {
        char const* what;
        uint32_t field; // x, y, w, h
        char const* text;
        XRect frame;    // of the view afterwards
        char const* shown;
    } const cases[] = {
        {"x", 0, "55", XRect(55, 30, 155, 90), "55"},
        {"y", 1, "7", XRect(40, 7, 140, 67), "7"},
        {"width", 2, "20", XRect(40, 30, 60, 90), "20"},
        {"height, blanks around", 3, " 12 ", XRect(40, 30, 140, 42), " 12 "},
        {"negative x", 0, "-8", XRect(-8, 30, 92, 90), "-8"},
        {"no change", 0, "40", XRect(40, 30, 140, 90), "40"},
        // Refused texts leave the view alone and the field shows the value that applies.
        {"letters", 0, "4x", XRect(40, 30, 140, 90), "40"},
        {"a fraction", 1, "2.5", XRect(40, 30, 140, 90), "30"},
        {"nothing", 2, "", XRect(40, 30, 140, 90), "100"},
        {"out of range", 3, "99999999999", XRect(40, 30, 140, 90), "60"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EditedWindow a("Mixer", XRect(40, 30, 140, 90));
        XViewPropertiesDialog& editor = OpenFrom(a.window);
        Click(*a.view);
        Field(editor, c.field).setText(c.text, true);
        Click(*editor.GetApplyButton());
        EXPECT_EQ(c.frame, a.view->GetFrame());
        EXPECT_EQ(c.shown, Field(editor, c.field).getText().toStdString());
    }
}

TEST_F(PropertiesEditor, TextAndOnOffAttributesAreShownAndApplied)
{
    CaptionWindow a;
    CaptionView* view = a.caption;
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*view);
    // An element the state lacks leaves its field empty.
    EXPECT_EQ((std::vector<std::string>{"150", "20", "100", "40", "Gain", "1", ""}), FieldTexts(editor));

    Field(editor, 4).setText("Master", true);
    Field(editor, 5).setText("0", true);
    Click(*editor.GetApplyButton());
    EXPECT_EQ(juce::String("Master"), view->caption);
    EXPECT_FALSE(view->on);
    EXPECT_EQ(nullptr, editor.GetViewState().getChildByName("missing")); // untouched: not made up

    Field(editor, 5).setText("maybe", true); // refused
    Field(editor, 6).setText("3", true);     // an element the view does not read
    Click(*editor.GetApplyButton());
    EXPECT_FALSE(view->on);
    EXPECT_EQ("0", Field(editor, 5).getText().toStdString());
    EXPECT_EQ(3, editor.GetViewState().getChildByName("missing")->getIntAttribute("n"));
    EXPECT_EQ(XRect(150, 20, 250, 60), view->GetFrame());
}

TEST_F(PropertiesEditor, FrameOperationsSetTheStateOnlyForWholeNumbers)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    editor.xPosChanged("1"); // no active view, no state: nothing
    Click(*a.view);
    editor.xPosChanged("11");
    editor.yPosChanged("12");
    editor.widthChanged("13");
    editor.heightChanged("fourteen");
    editor.applyChanges();
    EXPECT_EQ(XRect(11, 12, 24, 72), a.view->GetFrame());
}

TEST_F(PropertiesEditor, TheActiveViewIsFramedInYellowOnlyInItsOwnWindow)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    EditedWindow b("Strip", XRect(5, 6, 25, 106));
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    juce::Image const framed = a.window.createComponentSnapshot(a.window.getLocalBounds());
    SaveTestImage(framed, "dialogs-view-properties-focus");
    // Three pixels wide around the view (40..139, 30..89), whose own face shows whole.
    juce::uint32 const face = 0xFF3C6EAA;
    struct Point
    {
        int x, y;
        juce::uint32 colour;   // 0: neither
    } const points[] = {
        {37, 60, kYellow}, {39, 60, kYellow}, {36, 60, 0},        {40, 60, face}, {90, 27, kYellow},
        {90, 29, kYellow}, {90, 30, face},    {139, 89, face},   {140, 89, kYellow}, {142, 92, kYellow},
        {143, 60, 0},
    };
    for (Point const& p : points) {
        juce::uint32 const shown = PixelAt(framed, p.x, p.y);
        if (p.colour == 0)
            EXPECT_TRUE(shown != kYellow && shown != face) << p.x << "," << p.y;
        else
            EXPECT_EQ(p.colour, shown) << p.x << "," << p.y;
    }
    EXPECT_NE(kYellow, PixelAt(b.window.createComponentSnapshot(b.window.getLocalBounds()), 4, 50));

    // The frame moves with the active view to the other window.
    Click(*b.view);
    EXPECT_NE(kYellow, PixelAt(a.window.createComponentSnapshot(a.window.getLocalBounds()), 39, 60));
    EXPECT_EQ(kYellow, PixelAt(b.window.createComponentSnapshot(b.window.getLocalBounds()), 4, 50));

    // And it follows an applied move.
    Field(editor, 0).setText("100", true);
    Click(*editor.GetApplyButton());
    EXPECT_EQ(kYellow, PixelAt(b.window.createComponentSnapshot(b.window.getLocalBounds()), 99, 50));

    editor.Hide();
    EXPECT_NE(kYellow, PixelAt(b.window.createComponentSnapshot(b.window.getLocalBounds()), 99, 50));
}

TEST_F(PropertiesEditor, ViewsFarLargerThanTheirWindowAreFramedAroundWhatShows)
{
    ListWindow a;
    ASSERT_NE(nullptr, a.field);
    ASSERT_NE(nullptr, a.list);
    OpenFrom(a.window);
    struct Case
    {
        char const* what;
        XQView* view;
    } const cases[] = {
        {"a column strip of the list, pressed on its second row", a.list->GetContainer()->GetColumn(1)},
        {"the text field's inner strip", a.field->GetEdit()},
    };
    int n = 0;
    for (Case const& c : cases) {
        ASSERT_NE(nullptr, c.view) << c.what;
        XRect const visible = c.view->GetVisBounds();
        juce::Rectangle<int> const shown = a.window.getLocalArea(
            c.view, juce::Rectangle<int>(visible.left, visible.top, visible.right - visible.left,
                                         visible.bottom - visible.top));
        ASSERT_FALSE(shown.isEmpty()) << c.what;
        Click(*c.view, juce::Point<int>(visible.left + 5, visible.top + std::min(25, shown.getHeight() / 2)));
        ASSERT_EQ(c.view, XViewPropertiesDialog::getActiveView()) << c.what;
        juce::Image const framed = a.window.createComponentSnapshot(a.window.getLocalBounds());
        SaveTestImage(framed, ("dialogs-view-properties-strip-" + std::to_string(++n)).c_str());
        // All four sides of the frame lie just outside the part the window shows.
        juce::Point<int> const sides[] = {{shown.getX() - 2, shown.getCentreY()},
                                          {shown.getRight() + 1, shown.getCentreY()},
                                          {shown.getCentreX(), shown.getY() - 2},
                                          {shown.getCentreX(), shown.getBottom() + 1}};
        for (juce::Point<int> const& p : sides)
            EXPECT_EQ(kYellow, PixelAt(framed, p.x, p.y)) << c.what << " at " << p.x << "," << p.y;
        EXPECT_NE(kYellow, PixelAt(framed, shown.getCentreX(), shown.getCentreY())) << c.what;
    }
}

TEST_F(PropertiesEditor, ADeletedActiveViewLeavesNothingToEdit)
{
    auto a = std::make_unique<EditedWindow>("Mixer", XRect(40, 30, 140, 90));
    XViewPropertiesDialog& editor = OpenFrom(a->window);
    Click(*a->view);
    a.reset();
    EXPECT_EQ(nullptr, XViewPropertiesDialog::getActiveView());
    editor.applyChanges();
    editor.SaveUIAs();
    EXPECT_TRUE(gChooserRequests.empty());
}

TEST_F(PropertiesEditor, LooksLikeAPropertiesPanel)
{
    CaptionWindow a;
    CaptionView* view = a.caption;
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*view);
    juce::Image const image = editor.createComponentSnapshot(editor.getLocalBounds());
    SaveTestImage(image, "dialogs-view-properties");
    // The skin's one light look below the fields, not a dark grey of its own.
    EXPECT_EQ(toJUCEColour(SkinColor("windowBackground")).getARGB(), PixelAt(image, 100, 280));
}

// ---- The window file ------------------------------------------------------------------------

class PropertiesEditorFiles : public PropertiesEditor
{
protected:
    void SetUp() override
    {
        PropertiesEditor::SetUp();
        // Window files go to a private skin folder, not beside the program.
        m_Folder = std::make_unique<ResourceFolder>();
        XResourceMgr::Instance()->ResetAll();
        XResourceMgr::Instance()->AddSkin("Skin1");
    }
    void TearDown() override
    {
        m_Folder.reset();
        PropertiesEditor::TearDown();
    }
    juce::File UIFile(char const* name) const
    {
        return juce::File(juce::String(m_Folder->System()) + "/Skins/Skin1/ui/" + name);
    }

    std::unique_ptr<ResourceFolder> m_Folder;
};

TEST_F(PropertiesEditorFiles, SaveAndReloadTheActiveViewsWindow)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    a.window.SetUIFileName("Mixer.xml");
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    Choose(editor, "Save");
    ASSERT_TRUE(UIFile("mixer.xml").existsAsFile());

    a.view->SetFrame(XRect(0, 0, 10, 10));
    Choose(editor, "Reload");
    EXPECT_EQ(XRect(40, 30, 140, 90), a.view->GetFrame());

    // A reload renews the kept state, so Apply does not put back what was there before.
    Field(editor, 1).setText("44", true);
    Click(*editor.GetApplyButton());
    EXPECT_EQ(XRect(40, 44, 140, 104), a.view->GetFrame());
    Choose(editor, "Reload");
    EXPECT_EQ(XRect(40, 30, 140, 90), a.view->GetFrame());
    EXPECT_EQ("30", Field(editor, 1).getText().toStdString());
    Click(*editor.GetApplyButton());
    EXPECT_EQ(XRect(40, 30, 140, 90), a.view->GetFrame());
}

TEST_F(PropertiesEditorFiles, ApplySaveAndReloadLeaveLabelsAsTheyAre)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    a.window.SetUIFileName("Mixer.xml");
    a.view->SetLabel("Bus %2 of %1"); // numbered once: "Bus %2 of 0"
    std::string const label = a.view->GetLabel().CStr();
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    for (char const* step : {"Apply", "Apply", "Save", "Reload", "Reload"}) {
        if (std::string(step) == "Apply")
            Click(*editor.GetApplyButton());
        else
            Choose(editor, step);
        EXPECT_EQ(label, a.view->GetLabel().CStr()) << step;
    }
}

TEST_F(PropertiesEditorFiles, SaveAsAndOpenTakeTheChosenFilesName)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    a.window.SetUIFileName("Mixer.xml");
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);

    // Cancelled: the name stays and nothing is written.
    Choose(editor, "Save As...");
    ASSERT_EQ(1u, gChooserRequests.size());
    EXPECT_EQ(XChooserKind::SaveFile, gChooserRequests[0].kind);
    EXPECT_STREQ("Save UI As...", gChooserRequests[0].title.CStr());
    EXPECT_EQ(UIFile("mixer.xml").getFullPathName().toStdString(), gChooserRequests[0].path.CStr());
    EXPECT_STREQ("Mixer.xml", a.window.GetUIFileName().CStr());
    EXPECT_FALSE(UIFile("mixer.xml").existsAsFile());

    // A file picked in another folder is stored under its name in the skin's folder.
    gChooserAnswer = m_Folder->System() + "/elsewhere/Strip Layout.xml";
    Choose(editor, "Save As...");
    EXPECT_STREQ("Strip Layout.xml", a.window.GetUIFileName().CStr());
    EXPECT_TRUE(UIFile("strip layout.xml").existsAsFile());
    EXPECT_FALSE(juce::File(gChooserAnswer).exists());

    a.view->SetFrame(XRect(0, 0, 10, 10));
    a.window.SetUIFileName("Other.xml");
    gChooserAnswer = "/somewhere/else/Strip Layout.xml";
    Choose(editor, "Open...");
    ASSERT_EQ(3u, gChooserRequests.size());
    EXPECT_EQ(XChooserKind::OpenFile, gChooserRequests[2].kind);
    EXPECT_STREQ("Load UI File...", gChooserRequests[2].title.CStr());
    EXPECT_STREQ("Strip Layout.xml", a.window.GetUIFileName().CStr());
    EXPECT_EQ(XRect(40, 30, 140, 90), a.view->GetFrame());
}

TEST_F(PropertiesEditorFiles, SaveForAWindowWithoutAFileSaysSo)
{
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    XViewPropertiesDialog& editor = OpenFrom(a.window);
    Click(*a.view);
    BoxAnswerer answers;
    Choose(editor, "Save");
    EXPECT_EQ((std::vector<std::string>{"This window has no window file to be saved in. Choose one with "
                                        "\"Save As...\"."}),
              answers.texts);
    EXPECT_FALSE(juce::File(juce::String(m_Folder->System()) + "/Skins/Skin1/ui").exists());
}

TEST_F(PropertiesEditorFiles, CommandsWithoutAWindowToWorkOnDoNothing)
{
    TestWindow plain(XRect(0, 0, 100, 100)); // a top-level view that is no window
    auto* view = new XQView(XRect(10, 10, 50, 50));
    plain.AddChild(view);
    EditedWindow a("Mixer", XRect(40, 30, 140, 90));
    a.window.SetUIFileName("Mixer.xml");
    gChooserAnswer = m_Folder->System() + "/x.xml";
    XViewPropertiesDialog& editor = OpenFrom(a.window);

    for (int pass = 0; pass < 2; ++pass) { // no active view, then one outside any window
        for (char const* item : {"Reload", "Open...", "Save", "Save As..."})
            Choose(editor, item);
        editor.applyChanges();
        EXPECT_TRUE(gChooserRequests.empty());
        EXPECT_FALSE(UIFile("mixer.xml").existsAsFile());
        EXPECT_FALSE(UIFile("x.xml").existsAsFile());
        Click(*view);
        EXPECT_EQ(view, XViewPropertiesDialog::getActiveView());
    }
    plain.RemoveChild(view);
    delete view;
}
