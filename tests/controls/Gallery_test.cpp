// The gallery: one view of every type the view factory makes, placed by a text template in
// a window of the framework's own skin, rendered off-screen and checked at known points,
// then saved as an XML window file and read back into a second gallery whose views were
// moved and recoloured, which must come back to the same frames and colours.
//
// A new view type joins by adding one row to kGallery: its type name, a place and the
// template lines it needs.

#include "ControlTestSupport.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

#include "gui/controls/XControl.h"
#include "gui/controls/XLCDView.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XImage.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XUIParser.h"

#include <set>
#include <string>
#include <typeinfo>

namespace {

struct GalleryPart
{
    char const* type;  // the factory's type name
    XRect frame;       // in the window's content
    char const* lines; // more template lines, each ending in a line break
};

// Views carry colours over from one description to the next: every row names its own.
GalleryPart const kGallery[] = {
    {"basic", XRect(10, 10, 70, 40), "backcolor:200,220,240\nforecolor:0,0,0\n"},
    {"pict", XRect(80, 17, 96, 33), "imagename:widgets\\radioLit.png\n"},
    {"fill", XRect(110, 10, 170, 40), "forecolor:210,40,40\nbackcolor:255,255,255\n"},
    {"circle", XRect(180, 8, 214, 42), "forecolor:40,90,200\nlinewidth:2\n"},
    {"frame", XRect(230, 6, 350, 44), "label:Frame\nforecolor:60,60,60\nbackcolor:236,239,243\ntextcolor:43,48,56\n"},
    {"line", XRect(0, 0, 0, 0), "location:360,25\nlocation:440,25\nforecolor:47,111,219\nbackcolor:236,239,243\n"},
    {"windowframe", XRect(10, 55, 170, 125), "label:Window frame\nforecolor:60,66,76\n"},
    {"titlebar", XRect(180, 55, 440, 80), "label:Title bar\nforecolor:60,66,76\n"},
    {"text", XRect(180, 90, 300, 108), "label:A text label\n"},
    {"button", XRect(350, 88, 440, 114), "label:Button\n"},
    {"switch", XRect(10, 140, 90, 166), "label:Switch\n"},
    {"checkbox", XRect(100, 143, 200, 161), "label:Check box\n"},
    {"closebox", XRect(210, 143, 228, 161), ""},
    {"toggleSwitch", XRect(240, 140, 300, 166), "label:Toggle\n"},
    {"colorpicker", XRect(400, 140, 440, 166), "forecolor:47,111,219\n"},
    {"lcdview", XRect(10, 180, 210, 230), "numRows:2\nnumCols:16\nforecolor:0,230,0\nbackcolor:10,20,10\n"},
    {"matrix", XRect(230, 180, 440, 246),
     "numRows:3\nnumCols:4\nrowHeaderWidth:26\ncolHeaderHeight:18\nforecolor:150,158,170\nbackcolor:222,226,232\n"},
    // The value controls: each bound to a parameter of its own, so its knob, bar or
    // needle stands where the value puts it.
    {"slider", XRect(10, 258, 34, 398),
     "imagename:widgets\\sliderTrack.png\nimagename:widgets\\sliderKnob.png\nimagename:widgets\\sliderKnobLit.png\n"
     "param:gallery\\slider\nforecolor:223,224,225\nbackcolor:80,80,80\n"},
    {"faderbar", XRect(50, 258, 74, 398),
     "effect:sunken\neffectcolor:255,255,255\nparam:gallery\\fader\nforecolor:47,111,219\nbackcolor:222,226,232\n"},
    {"meterstick", XRect(90, 267, 104, 389),
     "imagename:widgets\\meterOff.png\nimagename:widgets\\meterOn.png\nparam:gallery\\meter\n"
     "forecolor:52,199,89\nbackcolor:40,44,52\n"},
    {"pot", XRect(124, 298, 184, 358),
     "param:gallery\\pot\nforecolor:120,128,140\nbackcolor:236,239,243\ntextcolor:255,255,255\n"},
    {"scrollbar", XRect(230, 382, 440, 398),
     "horizontal:true\nmin:0\nmax:100\nforecolor:60,66,76\nbackcolor:222,226,232\n"},
    // The pane's content is larger than the pane both ways, so both of its scaler bars show.
    {"scrollpane", XRect(230, 258, 440, 356),
     "drawFrame:true\nforecolor:150,158,170\nbackcolor:255,255,255\n\npushparent:\n\n"
     "view:frame\nname:gPaneContent\nframe:8,8,300,200\nlabel:Pane content\n"
     "forecolor:60,60,60\nbackcolor:246,248,250\ntextcolor:43,48,56\n\npopparent:\n"},
    // The splitter moves the boundary between the pane above it and the scroll bar below.
    {"sizer", XRect(230, 366, 440, 371),
     "addtopleft:g22_scrollpane\naddbottomright:g21_scrollbar\nforecolor:150,158,170\nbackcolor:236,239,243\n"},
};

char const* const kPaneContent = "gPaneContent";

// The parameters the value controls of the gallery are bound to, and where they stand.
struct GalleryValue
{
    char const* path;
    double value; // of 0 ... 100
};

GalleryValue const kValues[] = {
    {"gallery\\slider", 70.0}, {"gallery\\fader", 60.0}, {"gallery\\meter", 65.0}, {"gallery\\pot", 50.0}};

// Known points of the value controls (rows 17 on): the colour a control must have there,
// or the pixel of the skin picture that must show there.
struct Probe
{
    size_t index; // the row
    int x, y;     // in the part
    XRGB colour;
    char const* image; // instead of the colour: this picture's pixel (ix, iy)
    int ix, iy;
    char const* why;
};

XRGB const kNone;
Probe const kValueProbes[] = {
    {17, 12, 46, kNone, "widgets\\sliderKnob.png", 12, 8,
     "70 % of the slider's travel (a 140-high track less a 16-high knob) puts the knob's middle here"},
    {17, 12, 100, kNone, "widgets\\sliderTrack.png", 12, 100, "the slider's track shows below its knob"},
    {18, 12, 100, XRGB(47, 111, 219, 255), nullptr, 0, 0,
     "the sunken fader bar lights 60 % of the 132 pixels inside its border, from the bottom"},
    {18, 12, 40, XRGB(222, 226, 232, 255), nullptr, 0, 0, "the fader bar is unlit above its value"},
    {19, 7, 110, kNone, "widgets\\meterOn.png", 7, 110, "the meter shows its lit picture over its lower 65 %"},
    {19, 7, 10, kNone, "widgets\\meterOff.png", 7, 10, "the meter shows its dark picture above"},
    {20, 30, 15, XRGB(255, 255, 255, 255), nullptr, 0, 0,
     "the pot at mid-range points straight up, in its text colour"},
    {20, 15, 30, XRGB(120, 128, 140, 255), nullptr, 0, 0, "the pot's face beside its pointer"},
    {21, 8, 8, kNone, "winframe\\scrollleft.bmp", 8, 8, "the scroll bar's left arrow"},
    {21, 37, 8, kNone, "winframe\\scrollthumbh.bmp", 20, 8, "at its minimum the scroll knob starts the track"},
    {22, 4, 4, XRGB(255, 255, 255, 255), nullptr, 0, 0,
     "the pane's viewport shows the pane's colour round the content"},
    {22, 9, 80, XRGB(60, 60, 60, 255), nullptr, 0, 0,
     "the content's left edge: 8 into the viewport, which is a pixel in from the pane's edge"},
    {22, 100, 80, XRGB(246, 248, 250, 255), nullptr, 0, 0, "inside the pane's content"},
    {23, 100, 0, XRGB(236, 239, 243, 255), nullptr, 0, 0, "the splitter's back colour along its edge"},
    {23, 100, 2, XRGB(150, 158, 170, 255), nullptr, 0, 0, "the splitter's fore colour inside"},
};

std::string NameOf(size_t index)
{
    return std::string("g") + std::to_string(index) + "_" + kGallery[index].type;
}

std::string GalleryTemplate()
{
    // The first part describes the window itself.
    std::string text = "view:popupwindow\nname:Gallery\nlabel:Gallery\n\n";
    for (size_t i = 0; i < sizeof kGallery / sizeof kGallery[0]; ++i) {
        GalleryPart const& p = kGallery[i];
        text += "view:" + std::string(p.type) + "\nname:" + NameOf(i) + "\n";
        if (p.frame.right != p.frame.left)
            text += "frame:" + RecordingCanvas::Rect(p.frame) + "\n";
        text += p.lines;
        text += "\n";
    }
    return text;
}

class Gallery : public SkinnedControlsTest
{
protected:
    void SetUp() override
    {
        SkinnedControlsTest::SetUp();
        VelGui_Init();
        XQView::s_LastTemplateFont = nullptr;
        for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
            m_Params.push_back(std::make_unique<FloatParam>(&m_Info));
            ASSERT_TRUE(m_Params.back()->Register(kValues[i].path));
            m_Params.back()->ReadValue(kValues[i].value, false);
        }
    }
    void TearDown() override
    {
        for (auto& window : m_Windows)
            deleteViews(*window);
        m_Windows.clear();
        for (auto& param : m_Params)
            param->UnRegister();
        m_Params.clear();
        XQView::s_LastTemplateFont = nullptr;
        SkinnedControlsTest::TearDown();
    }

    XQPopupWindow& Build()
    {
        auto window = std::make_unique<XQPopupWindow>(nullptr, XRect(0, 0, 460, 440), "Gallery", 0);
        window->SetName("Gallery");
        window->Initialize();
        TemplateParser parser("gallery");
        parser.BuildTextIntoView(XString(GalleryTemplate().c_str()), window.get(), window.get());
        if (auto* lcd = dynamic_cast<XLCDView*>(Part(*window, 15)))
            lcd->SetRow("CH 1  Vocal", 0);
        m_Windows.push_back(std::move(window));
        return *m_Windows.back();
    }

    static XQView* Part(XQPopupWindow& window, size_t index)
    {
        return window.FindChild(NameOf(index).c_str(), true);
    }

    // The window's pixel at a point of the part.
    static juce::uint32 At(juce::Image const& shot, XQPopupWindow& window, XQView* part, int x, int y)
    {
        juce::Point<int> const p = window.getLocalPoint(part, juce::Point<int>(x, y));
        return PixelAt(shot, p.x, p.y);
    }

    static juce::uint32 Argb(XRGB const& c) { return toJUCEColour(c).getARGB(); }

    // A pixel of one of the skin's pictures.
    static juce::uint32 ImageAt(char const* name, int x, int y)
    {
        XImage* image = XResourceMgr::Instance()->GetImage(XString(name), false);
        EXPECT_NE(nullptr, image) << name;
        return image == nullptr ? 0u : PixelAt(image->GetJuceImage(), x, y);
    }

private:
    // The template's views are not deleted with their window (its own buttons and content
    // view are).
    static void deleteViews(XQPopupWindow& window)
    {
        // The scroll pane's content is not the pane's to delete.
        if (XQView* content = window.FindChild(kPaneContent, true)) {
            content->GetParent()->RemoveChild(content);
            delete content;
        }
        for (size_t i = sizeof kGallery / sizeof kGallery[0]; i-- > 0;) {
            XQView* part = Part(window, i);
            if (part == nullptr)
                continue;
            if (XQView* parent = part->GetParent())
                parent->RemoveChild(part);
            delete part;
        }
    }

    XParamInfo const m_Info = StepsRecord(0.0, 100.0, 101);
    std::vector<std::unique_ptr<FloatParam>> m_Params;
    std::vector<std::unique_ptr<XQPopupWindow>> m_Windows;
};

} // namespace

TEST_F(Gallery, HasARowForEveryTypeTheViewsAndControlsMake)
{
    // The window the gallery stands in is the one type without a row of its own.
    std::set<std::string> shown{"popupwindow"};
    for (GalleryPart const& part : kGallery)
        shown.insert(part.type);
    XViewRow const* rows = GetViewRows();
    for (size_t i = 0; i < CountViewRows(); ++i) {
        if (rows[i].proc != nullptr) {
            EXPECT_EQ(1u, shown.count(rows[i].name)) << rows[i].name;
        }
    }
}

TEST_F(Gallery, EveryViewTypeRendersWhereItsTemplatePutsIt)
{
    XQPopupWindow& window = Build();
    for (size_t i = 0; i < sizeof kGallery / sizeof kGallery[0]; ++i) {
        XQView* part = Part(window, i);
        ASSERT_NE(nullptr, part) << NameOf(i);
        // A type the factory does not know would have made a plain view.
        if (std::string(kGallery[i].type) != "basic") {
            EXPECT_NE(typeid(XQView), typeid(*part)) << NameOf(i);
        }
    }
    juce::Image const shot = window.createComponentSnapshot(window.getLocalBounds());
    SaveTestImage(shot, "gallery");

    // The window's own close box, at the top right of its title bar (the controls give a
    // window that draws its frame its title-bar buttons).
    ASSERT_NE(nullptr, window.GetCloseButton());
    EXPECT_EQ(Argb(SkinColor("closeButtonDim")), PixelAt(shot, 441, 6));
    EXPECT_EQ(Argb(XRGB(200, 220, 240, 255)), At(shot, window, Part(window, 0), 30, 15)); // basic: its back colour
    EXPECT_EQ(Argb(SkinColor("buttonLit")), At(shot, window, Part(window, 1), 3, 8));    // the radio picture's ring
    EXPECT_EQ(Argb(XRGB(210, 40, 40, 255)), At(shot, window, Part(window, 2), 30, 15));  // fill
    EXPECT_EQ(Argb(XRGB(60, 60, 60, 255)), At(shot, window, Part(window, 4), 0, 30));    // the frame's left edge
    EXPECT_EQ(Argb(XRGB(47, 111, 219, 255)), At(shot, window, Part(window, 5), 40, 0));  // line
    EXPECT_EQ(0xff000000u, At(shot, window, Part(window, 6), 0, 40));                     // window frame outline
    XQView* picker = Part(window, 14);
    EXPECT_EQ(Argb(picker->GetTemplateForeColor()), At(shot, window, picker, 20, 13));
    EXPECT_EQ(0xff000000u, At(shot, window, picker, 0, 13));
    EXPECT_EQ(Argb(XRGB(10, 20, 10, 255)), At(shot, window, Part(window, 15), 195, 45)); // the LCD's glass
    EXPECT_EQ(Argb(XRGB(150, 158, 170, 255)), At(shot, window, Part(window, 16), 0, 30)); // the grid's outline

    // The value controls, at points their values decide.
    for (Probe const& p : kValueProbes) {
        SCOPED_TRACE(p.why);
        juce::uint32 const expected = p.image != nullptr ? ImageAt(p.image, p.ix, p.iy) : Argb(p.colour);
        EXPECT_EQ(expected, At(shot, window, Part(window, p.index), p.x, p.y)) << NameOf(p.index);
    }
    // The splitter pulled the pane above it down to meet it.
    XQView* const sizer = Part(window, 23);
    XQView* const pane = Part(window, 22);
    EXPECT_EQ(sizer->GetFrame().top, pane->GetFrame().bottom);
}

TEST_F(Gallery, SavedAsAWindowFileAndLoadedBackItKeepsFramesAndColours)
{
    XQPopupWindow& original = Build();
    XUIParser parser;
    parser.SaveWindow(&original, "Gallery.xml");
    juce::File const file(juce::String(m_System) + "/Skins/Skin1/ui/gallery.xml");
    ASSERT_TRUE(file.existsAsFile());

    XQPopupWindow& copy = Build();
    size_t const count = sizeof kGallery / sizeof kGallery[0];
    for (size_t i = 0; i < count; ++i) {
        XQView* part = Part(copy, i);
        part->SetFrame(XRect(1, 1, 3, 3));
        part->SetTemplateForeColor(XRGB(1, 2, 3, 255));
        part->SetTemplateBackColor(XRGB(4, 5, 6, 255));
    }
    parser.LoadWindow(&copy, "Gallery.xml");
    file.deleteFile();

    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(NameOf(i));
        XQView* was = Part(original, i);
        XQView* now = Part(copy, i);
        EXPECT_EQ(was->GetFrame(), now->GetFrame());
        EXPECT_EQ(was->GetTemplateForeColor(), now->GetTemplateForeColor());
        EXPECT_EQ(was->GetTemplateBackColor(), now->GetTemplateBackColor());
    }
    juce::Image const before = original.createComponentSnapshot(original.getLocalBounds());
    juce::Image const after = copy.createComponentSnapshot(copy.getLocalBounds());
    SaveTestImage(after, "gallery_reloaded");
    for (size_t i : {size_t(0), size_t(2), size_t(4), size_t(15), size_t(16)}) {
        XQView* part = Part(original, i);
        EXPECT_EQ(At(before, original, part, 5, 5), At(after, copy, Part(copy, i), 5, 5)) << NameOf(i);
    }
    for (Probe const& p : kValueProbes) {
        EXPECT_EQ(At(before, original, Part(original, p.index), p.x, p.y),
                  At(after, copy, Part(copy, p.index), p.x, p.y))
            << NameOf(p.index) << ": " << p.why;
    }
}

// Every control of the gallery, switched off by a disable parameter (as descriptions do it),
// must look unlike itself switched on: a disabled control that looks enabled invites clicks
// that do nothing.
TEST_F(Gallery, EveryDisabledControlLooksDisabled)
{
    XQPopupWindow& window = Build();
    juce::Image const on = window.createComponentSnapshot(window.getLocalBounds());
    XParamInfo const switchInfo = StepsRecord(0.0, 1.0, 2);
    FloatParam disabler(&switchInfo);
    disabler.ReadValue(1.0, false);
    std::vector<XControl*> controls;
    for (size_t i = 0; i < sizeof kGallery / sizeof kGallery[0]; ++i) {
        if (auto* control = dynamic_cast<XControl*>(Part(window, i))) {
            control->SetDisableParam(&disabler, 1.0);
            controls.push_back(control);
        }
    }
    ASSERT_FALSE(controls.empty());
    juce::Image const off = window.createComponentSnapshot(window.getLocalBounds());
    SaveTestImage(off, "gallery_disabled");
    for (XControl* control : controls) {
        juce::Rectangle<int> const area = window.getLocalArea(control, control->getLocalBounds());
        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += PixelAt(on, x, y) != PixelAt(off, x, y) ? 1 : 0;
        // A tenth of its pixels: a faded label or face, not a stray pixel.
        EXPECT_GE(changed * 10, area.getWidth() * area.getHeight())
            << control->GetName() << ": " << changed << " of " << area.getWidth() * area.getHeight()
            << " pixels differ";
    }
}

// A part that names no colours takes those the parts before it named, never the defaults a
// part of another type gives itself.
TEST_F(Gallery, OnePartsOwnDefaultsDoNotColourTheNext)
{
    for (char const* type : {"slider", "text", "windowframe"}) {
        SCOPED_TRACE(type);
        XQPopupWindow window(nullptr, XRect(0, 0, 200, 200), "Defaults", 0);
        window.GetWindowStyle().saveWindowPos = false;
        window.Initialize();
        // The first part describes the window itself.
        std::string const text = std::string("view:popupwindow\nname:Defaults\n\nview:basic\nname:before\nframe:0,0,20,20\n"
                                             "forecolor:10,20,30\nbackcolor:200,220,240\n\n")
                                 + "view:" + type + "\nname:middle\nframe:30,0,90,20\n\n"
                                 + "view:basic\nname:after\nframe:100,0,120,20\n\n";
        TemplateParser parser("defaults");
        parser.BuildTextIntoView(XString(text.c_str()), &window, &window);
        XQView* after = window.FindChild("after", true);
        ASSERT_NE(nullptr, after);
        EXPECT_EQ(XRGB(10, 20, 30, 255), after->GetTemplateForeColor());
        EXPECT_EQ(XRGB(10, 20, 30, 255), after->GetTemplateTextColor());
        EXPECT_EQ(XRGB(200, 220, 240, 255), after->GetTemplateBackColor());
        for (char const* name : {"after", "middle", "before"}) {
            XQView* part = window.FindChild(name, true);
            ASSERT_NE(nullptr, part) << name;
            part->GetParent()->RemoveChild(part);
            delete part;
        }
    }
}
