// The style's painting of buttons and boxes: the drawing rules checked call by call on a
// recording canvas, and the controls rendered off-screen through the toolkit's paint with
// the framework's skin, checked at known pixels and saved as pictures to look at
// (<build>/test-images/controls_*.png).

#include "gui/controls/ButtonPainter.h"

#include "ControlTestSupport.h"

#include "gui/controls/XCheckBox.h"
#include "gui/controls/XText.h"
#include "gui/controls/XWindowButtons.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"
#include "model/StringParam.h"
#include "tests/views/RecordingCanvas.h"
#include "tests/views/TestImages.h"

namespace {

class ButtonPainting : public SkinnedControlsTest
{
protected:
    // The calls the style makes to paint the button over rect.
    std::vector<std::string> Painted(XButton& button, XRect const& rect, bool lit, bool pressed)
    {
        RecordingCanvas canvas(200, 100);
        canvas.SetFont(button.GetFont());
        m_Style->DrawButton(&button, rect, canvas, lit, pressed);
        return canvas.calls;
    }
    std::vector<std::string> PaintedBox(XCheckBox& box, XRect const& rect, bool lit, bool pressed,
                                        std::vector<std::string>* strings = nullptr)
    {
        RecordingCanvas canvas(200, 100);
        canvas.SetFont(box.GetFont());
        m_Style->DrawCheckBox(&box, rect, canvas, lit, pressed);
        if (strings != nullptr)
            *strings = canvas.CallsStartingWith("DrawString");
        return canvas.calls;
    }
};

// A check box that shows no images, so the style draws its box by hand.
class HandDrawnBox : public XCheckBox
{
public:
    using XCheckBox::XCheckBox;
    void DropImages() { SetImageFields(nullptr, nullptr, nullptr); }
};

// A plain button drawn by hand: no images, its own colours.
std::unique_ptr<XButton> renderedButton(char const* label)
{
    auto button = std::make_unique<XButton>(XRect(0, 0, 80, 24), label);
    button->SetDimColor(XRGB(200, 200, 200));
    button->SetLitColor(XRGB(100, 150, 250));
    button->SetTextColor(XRGB(0, 0, 0));
    button->SetLitTextColor(XRGB(255, 255, 255));
    button->SetTransparent(true);
    return button;
}

} // namespace

TEST_F(ButtonPainting, RenderedButtonShowsARingOnlyAbove20By20)
{
    auto button = renderedButton("");
    EXPECT_EQ((std::vector<std::string>{"FillRect 0,0,20,20 #ff000000", "FillRect 1,1,19,19 #ffc8c8c8"}),
              Painted(*button, XRect(0, 0, 20, 20), false, false));
    // 60 % of the way from black to the face.
    EXPECT_EQ((std::vector<std::string>{"FillRect 0,0,21,21 #ff000000", "FillRect 1,1,20,20 #ff787878",
                                        "FillRect 2,2,19,19 #ffc8c8c8"}),
              Painted(*button, XRect(0, 0, 21, 21), false, false));
}

TEST_F(ButtonPainting, PressedIsTheLitFaceDarkerAndBothMoveTheLabelByOne)
{
    auto button = renderedButton("OK");
    std::vector<std::string> const lit = Painted(*button, XRect(0, 0, 80, 24), true, false);
    std::vector<std::string> const pressed = Painted(*button, XRect(0, 0, 80, 24), false, true);
    EXPECT_EQ("FillRect 2,2,78,22 #ff6496fa", lit[2]);
    EXPECT_EQ("FillRect 2,2,78,22 #ff5078c8", pressed[2]) << "the lit colour a fifth of the way to black";
    EXPECT_EQ("DrawString 1,1,81,25 'OK' f164 #ffffffff", lit.back());
    EXPECT_EQ(lit.back(), pressed.back());
    EXPECT_EQ("DrawString 0,0,80,24 'OK' f164 #ff000000", Painted(*button, XRect(0, 0, 80, 24), false, false).back());
}

// Disabled, by its parameter or switched off, a button's label fades 60 % of the way to
// its face, and its edge and face toward its background.
TEST_F(ButtonPainting, DisabledButtonFadesTowardItsBackground)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam disable(&info);
    struct Case
    {
        XRGB text;
        bool byParameter;
        char const* label;
    } const cases[] = {
        {XRGB(0, 0, 0), true, "#ff787878"},
        {XRGB(200, 100, 50), true, "#ffc8a08c"},
        {XRGB(0, 0, 0), false, "#ff787878"},
    };
    for (Case const& c : cases) {
        auto button = renderedButton("Off");
        button->SetTextColor(c.text);
        button->SetTemplateBackColor(XRGB(240, 240, 240));
        if (c.byParameter)
            button->SetDisableParam(&disable, 0.0);
        else
            button->SetEnable(false);
        std::vector<std::string> const calls = Painted(*button, XRect(0, 0, 80, 24), false, false);
        EXPECT_NE(std::string::npos, calls.back().find(c.label)) << calls.back();
        EXPECT_EQ("FillRect 0,0,80,24 #ff909090", calls[0]) << "the black edge 60 % of the way to the background";
        EXPECT_EQ("FillRect 2,2,78,22 #ffe0e0e0", calls[2]) << "the face too";
    }
}

TEST_F(ButtonPainting, DrawnCheckBoxAndRadioGeometry)
{
    XCheckBox check(XRect(0, 0, 100, 14), "Check", false);
    std::vector<std::string> label;
    std::vector<std::string> const off = PaintedBox(check, XRect(0, 0, 100, 14), false, false, &label);
    EXPECT_EQ("FrameRect 1,1,13,13 #ff000000", off[0]) << "the box from x 1 to x 13";
    ASSERT_EQ(1u, label.size());
    EXPECT_EQ(0u, label[0].find("DrawString 21,0,100,14 'Check' f161")) << "the label starts at x 21";
    EXPECT_EQ(6u, PaintedBox(check, XRect(0, 0, 100, 14), true, false).size()) << "frame, a two-pixel cross, label";

    XCheckBox radio(XRect(0, 0, 100, 14), "", true);
    EXPECT_EQ((std::vector<std::string>{"DrawCircle 7,7 r6 #ff000000"}),
              PaintedBox(radio, XRect(0, 0, 100, 14), false, false))
        << "neither lit nor pressed: the outline only";
    EXPECT_EQ((std::vector<std::string>{"DrawCircle 7,7 r6 #ff000000", "FillCircle 7,7 r3 #ff000000"}),
              PaintedBox(radio, XRect(0, 0, 100, 14), false, true));
}

TEST_F(ButtonPainting, WindowButtonGlyphsFollowThePressedFace)
{
    XCloseBox close;
    close.SetTransparent(true);
    RecordingCanvas canvas;
    m_Style->DrawCloseBox(&close, XRect(0, 0, 20, 20), canvas, false, false);
    std::vector<std::string> const lines = canvas.CallsStartingWith("DrawLine");
    EXPECT_EQ((std::vector<std::string>{"DrawLine 4,5-16,15 #ff000000 w2", "DrawLine 4,15-16,5 #ff000000 w2"}), lines);
    RecordingCanvas pressed;
    m_Style->DrawCloseBox(&close, XRect(0, 0, 20, 20), pressed, true, true);
    EXPECT_EQ((std::vector<std::string>{"DrawLine 5,6-17,16 #ff000000 w2", "DrawLine 5,16-17,6 #ff000000 w2"}),
              pressed.CallsStartingWith("DrawLine"));
    EXPECT_EQ(1, pressed.GetPenWidth()) << "the pen width is put back";

    XMaximizeButton maximize;
    RecordingCanvas plus;
    m_Style->DrawMaximizeButton(&maximize, XRect(0, 0, 20, 20), plus, false, false);
    EXPECT_EQ((std::vector<std::string>{"DrawLine 10,4-10,16 #ff000000 w2", "DrawLine 4,10-16,10 #ff000000 w2"}),
              plus.CallsStartingWith("DrawLine"));
    XMinimizeButton minimize;
    RecordingCanvas bar;
    m_Style->DrawMinimizeButton(&minimize, XRect(0, 0, 20, 20), bar, false, false);
    EXPECT_EQ((std::vector<std::string>{"DrawLine 4,16-16,16 #ff000000 w2"}), bar.CallsStartingWith("DrawLine"));
}

// The panel's own pieces as its window composes them: the background, the title-bar
// image buttons, the clock-source pair on SyncMode, the audio set-up button and the
// version label.
TEST_F(ButtonPainting, PanelPiecesRenderAtTheirPlaces)
{
    XParamInfo const modeInfo = ParamRecord(1, "SyncMode", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam syncMode(&modeInfo);
    XParamInfo const versionInfo = ParamRecord(2, "VersionStr", kUnitsString, 0.0, 0.0, 0);
    StringParam version(&versionInfo);
    version.SetValue("1.00.a0", false);

    TestWindow window(XRect(0, 0, 557, 445), SkinColor("windowBackground"));
    window.setOpaque(false);
    auto* close = new XButton(XRect(25, 10, 26, 11), static_cast<XParam*>(nullptr), "btn_x_lit.png", "btn_x_hit.png",
                              nullptr);
    auto* minimize = new XButton(XRect(49, 10, 50, 11), static_cast<XParam*>(nullptr), "btn_min_norm.png",
                                 "btn_min_hit.png", nullptr);
    auto* internal = new XCheckBox(XRect(228, 177, 318, 198), "Internal", &syncMode, true);
    auto* external = new XCheckBox(XRect(228, 207, 318, 228), "External", &syncMode, true);
    for (XCheckBox* box : {internal, external}) {
        box->SetTemplateForeColor(SkinColor("label"));
        box->SetImages("btn_rad_dim.png", "btn_rad_lit.png", nullptr);
    }
    internal->SetMatchValue(0.0f);
    external->SetMatchValue(1.0f);
    auto* audio = new XButton(XRect(170, 293, 393, 327), static_cast<XParam*>(nullptr), "btn_audi_norm.png",
                              "btn_audio_hit.png", nullptr);
    auto* versionText = new XText(XRect(485, 430, 537, 440), &version, XRGB(99, 99, 99),
                                  XFont::GetFont("arial", 11, false, false, false), kXJustifyCenter);
    // The background first, as the panel adds it: every later child is drawn over it.
    struct Background : XQView
    {
        void Draw(XCanvas& canvas) override
        {
            canvas.DrawImage(XResourceMgr::Instance()->GetImage(XString("bg.png")), XRect(0, 0, 557, 445), kBlitCopy);
        }
    };
    auto* background = new Background;
    background->SetFrame(XRect(0, 0, 557, 445));
    std::vector<XQView*> const views{background, close, minimize, internal, external, audio, versionText};
    for (XQView* view : views)
        window.AddChild(view);

    EXPECT_EQ(XRect(25, 10, 43, 28), close->GetFrame());
    EXPECT_EQ(XRect(170, 293, 393, 327), audio->GetFrame());
    EXPECT_EQ(XRect(228, 177, 318, 195), internal->GetFrame()) << "as high as the 18-pixel radio image";
    juce::Image const dim = window.Snapshot();
    SaveTestImage(dim, "controls_panel_internal");

    external->MouseDown(XPoint(5, 5), kXMouseLeft);
    juce::Image const pressed = window.Snapshot();
    external->MouseUp(XPoint(5, 5), kXMouseLeft);
    audio->MouseDown(XPoint(5, 5), kXMouseLeft);
    juce::Image const external_ = window.Snapshot();
    audio->MouseUp(XPoint(5, 5), kXMouseLeft);
    SaveTestImage(external_, "controls_panel_external_audio_pressed");
    EXPECT_DOUBLE_EQ(1.0, syncMode.GetValue());

    // The radio images swap with the parameter, at the boxes' places.
    juce::Image const& litImage = XResourceMgr::Instance()->GetImage(XString("btn_rad_lit.png"))->GetJuceImage();
    juce::Image const& dimImage = XResourceMgr::Instance()->GetImage(XString("btn_rad_dim.png"))->GetJuceImage();
    EXPECT_EQ(litImage.getPixelAt(9, 9), dim.getPixelAt(228 + 9, 177 + 9));
    EXPECT_EQ(dimImage.getPixelAt(9, 9), dim.getPixelAt(228 + 9, 207 + 9));
    EXPECT_EQ(dimImage.getPixelAt(9, 9), external_.getPixelAt(228 + 9, 177 + 9));
    EXPECT_EQ(litImage.getPixelAt(9, 9), external_.getPixelAt(228 + 9, 207 + 9));
    EXPECT_EQ(litImage.getPixelAt(9, 9), pressed.getPixelAt(228 + 9, 207 + 9)) << "pressed shows the lit image";
    // The audio button shows its lit image while held, one pixel right and down.
    juce::Image const& hit = XResourceMgr::Instance()->GetImage(XString("btn_audio_hit.png"))->GetJuceImage();
    EXPECT_EQ(hit.getPixelAt(20, 17), external_.getPixelAt(170 + 21, 293 + 18));
    // The version text is drawn in its grey in its rectangle.
    int darkPixels = 0;
    for (int y = 430; y < 440; ++y)
        for (int x = 485; x < 537; ++x)
            darkPixels += dim.getPixelAt(x, y).getBrightness() < 0.6f ? 1 : 0;
    EXPECT_GT(darkPixels, 10);

    for (XQView* view : views) {
        window.RemoveChild(view);
        delete view;
    }
}

namespace {

// Every control of this layer in its states, to look at: drawn with the framework's light
// skin, and with no skin colours at all (the controls' own defaults).
class ControlsSheetTest : public ButtonPainting
{
protected:
    struct Sheet
    {
        juce::Image image;
        XButton* buttons[5];          // dim, lit, pressed, disabled (parameter), disabled (switched off)
        XButton* focused;             // has the keyboard focus
        XCheckBox* boxes[2];          // enabled, disabled
    };

    Sheet Render(char const* name, XRGB windowColour, XRGB textColour)
    {
        Sheet sheet{};
        TestWindow window(XRect(0, 0, 620, 330), windowColour);
        std::vector<XQView*> views;
        auto add = [&](XQView* view) {
            window.AddChild(view);
            views.push_back(view);
            return view;
        };
        auto caption = [&](int x, int y, char const* text) {
            auto* label = new XText(XRect(x, y, x < 200 && y == 164 ? 230 : 610, y + 14), text, textColour,
                                    XStyle::GetFont("small", false), kXJustifyLeft);
            add(label);
        };

        caption(10, 8, "Push buttons: dim, lit, pressed, disabled, switched off; then one with the focus");
        int x = 10;
        m_On.SetValue(1.0, false);
        for (int state = 0; state < 5; ++state) {
            // Lit: a button on a parameter that holds its value (a plain button is lit only
            // while it is held).
            auto* button = state == 1 ? new XButton(XRect(x, 26, x + 90, 52), "Apply", &m_On)
                                      : new XButton(XRect(x, 26, x + 90, 52), "Apply");
            add(button);
            if (state == 2)
                button->MouseDown(XPoint(5, 5), kXMouseLeft);
            if (state == 3)
                button->SetDisableParam(&m_Disable, 0.0);
            if (state == 4)
                button->SetEnable(false);
            sheet.buttons[state] = button;
            x += 100;
        }
        sheet.focused = new XButton(XRect(510, 26, 600, 52), "Focused");
        add(sheet.focused);

        caption(10, 66, "Check boxes and radio buttons (skin images); a disabled check box");
        char const* names[] = {"Off", "On"};
        for (int i = 0; i < 2; ++i) {
            auto* check = new XCheckBox(XRect(10 + 110 * i, 84, 110 + 110 * i, 104), names[i], false);
            check->SetTemplateForeColor(textColour);
            add(check)->setName("check");
            check->SetValue(static_cast<uint32_t>(i));
            sheet.boxes[0] = check;
            auto* radio = new XCheckBox(XRect(240 + 110 * i, 84, 340 + 110 * i, 104), names[i], true);
            radio->SetTemplateForeColor(textColour);
            add(radio);
            radio->SetValue(static_cast<uint32_t>(i));
        }
        auto* disabled = new XCheckBox(XRect(470, 84, 600, 104), "Disabled", false);
        disabled->SetTemplateForeColor(textColour);
        add(disabled);
        disabled->SetValue(1);
        disabled->SetEnable(false);
        sheet.boxes[1] = disabled;

        caption(10, 116, "Drawn by hand (no images)");
        for (int i = 0; i < 2; ++i) {
            for (bool radio : {false, true}) {
                int const left = (radio ? 240 : 10) + 110 * i;
                auto* box = new HandDrawnBox(XRect(left, 134, left + 100, 150), names[i], radio);
                box->SetTemplateForeColor(textColour);
                add(box);
                box->DropImages();
                box->SetValue(static_cast<uint32_t>(i));
            }
        }

        caption(10, 164, "Window buttons, then pressed");
        x = 10;
        for (int pressed = 0; pressed < 2; ++pressed) {
            XButton* buttons[] = {new XCloseBox, new XMaximizeButton, new XMinimizeButton};
            for (XButton* button : buttons) {
                button->SetFrame(XRect(x, 182, x + 20, 202));
                add(button);
                if (pressed != 0)
                    button->MouseDown(XPoint(5, 5), kXMouseLeft);
                x += 26;
            }
            x += 20;
        }
        caption(240, 164, "Toggle switch: off, on");
        for (int i = 0; i < 2; ++i) {
            auto* toggle = new XToggleSwitch;
            toggle->SetFrame(XRect(240 + 70 * i, 182, 300 + 70 * i, 206));
            toggle->SetLabel(names[i], 0);
            add(toggle);
            toggle->SetValue(static_cast<uint32_t>(i));
        }

        caption(10, 220, "Labels: plain, shadow, disabled, wrapped");
        add(new XText(XRect(10, 238, 120, 256), "Clock Source", textColour, kXJustifyLeft));
        auto* shadow = new XText(XRect(130, 238, 240, 256), "Shadowed", XRGB(47, 111, 219), kXJustifyLeft);
        shadow->SetDrawShadow(true);
        add(shadow);
        auto* dimmed = new XText(XRect(250, 238, 360, 256), "Disabled", textColour, kXJustifyLeft);
        dimmed->SetDisableParam(&m_Disable, 0.0);
        add(dimmed);
        auto* wrapped = new XText(XRect(370, 238, 500, 300), "", textColour, kXJustifyLeft);
        wrapped->SetMultiline(true);
        add(wrapped);
        wrapped->SetLabelWrapped("The clock source applies to every connected card.");
        EXPECT_NE(-1, wrapped->GetLabel().IndexOf("\r\n"));

        // Last: every press above took the focus in its turn.
        sheet.focused->MakeFocus(true);
        sheet.image = window.Snapshot();
        SaveTestImage(sheet.image, name);
        for (XQView* view : views) {
            window.RemoveChild(view);
            delete view;
        }
        return sheet;
    }

    // The darkest pixel's brightness in a part of the picture (a label's ink).
    static float Ink(juce::Image const& image, XRect const& r)
    {
        float darkest = 1.0f;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                darkest = std::min(darkest, image.getPixelAt(x, y).getBrightness());
        return darkest;
    }

    XParamInfo const m_DisableInfo = StepsRecord(0.0, 1.0, 1);
    FloatParam m_Disable{&m_DisableInfo};
    XParamInfo const m_OnInfo = ParamRecord(1, "onoff", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam m_On{&m_OnInfo};
};

} // namespace

TEST_F(ControlsSheetTest, LightSkin)
{
    Sheet const sheet = Render("controls_sheet", SkinColor("windowBackground"), SkinColor("label"));
    juce::Image const& image = sheet.image;
    // The rendered push button: black edge, 60 % ring, face.
    EXPECT_EQ(juce::Colours::black, image.getPixelAt(10, 26));
    EXPECT_EQ(toJUCEColour(GetMidColor(XRGB(0, 0, 0), SkinColor("buttonDim"), 0.6f)), image.getPixelAt(11, 27));
    EXPECT_EQ(toJUCEColour(SkinColor("buttonDim")), image.getPixelAt(14, 30));
    EXPECT_EQ(toJUCEColour(SkinColor("buttonLit")), image.getPixelAt(114, 30));
    // Held, the face is the lit colour a fifth darker: told apart from lit at a glance.
    EXPECT_EQ(toJUCEColour(GetMidColor(SkinColor("buttonLit"), XRGB(0, 0, 0), 0.2f)), image.getPixelAt(215, 31));
    // Disabled either way, the label fades toward the face: its ink is far lighter than an
    // enabled label's (halving the colour made it darker on this light skin).
    float const enabledInk = Ink(image, XRect(20, 30, 90, 48));
    for (int i : {3, 4}) {
        XRect const label(20 + 100 * i, 30, 90 + 100 * i, 48);
        EXPECT_GT(Ink(image, label), enabledInk + 0.3f) << "button " << i;
        EXPECT_NEAR(toJUCEColour(DisabledColor(SkinColor("buttonText"), SkinColor("buttonDim"))).getBrightness(),
                    Ink(image, label), 0.03f)
            << "button " << i;
    }
    EXPECT_GT(Ink(image, XRect(500, 86, 580, 102)), Ink(image, XRect(140, 86, 200, 102)) + 0.3f)
        << "the disabled check box's label fades too";
    // The focus mark: a dotted frame round the label, three pixels inside the button.
    juce::Colour const mark = toJUCEColour(SkinColor("focusMark"));
    EXPECT_EQ(mark, image.getPixelAt(513, 29));
    EXPECT_NE(mark, image.getPixelAt(514, 29));
    EXPECT_NE(mark, image.getPixelAt(413, 29)) << "only the focused one";
    // The close box's body in the skin's close colour.
    EXPECT_EQ(toJUCEColour(SkinColor("closeButtonDim")), image.getPixelAt(12, 184));
}

TEST_F(ControlsSheetTest, DefaultColours)
{
    // No skin colours: the style reads its colours afresh, the controls their defaults.
    XColorDictionary::s_GlobalColorDictionary.Clear();
    XStyle::ResetAll();
    XStyle::SetGlobalStyle(m_Style);
    Sheet const sheet = Render("controls_sheet_default", XRGB(236, 239, 243), XRGB(0, 0, 0));
    juce::Image const& image = sheet.image;
    EXPECT_EQ(toJUCEColour(XRGB(223, 224, 225)), image.getPixelAt(14, 30)) << "the button's own dim face";
    EXPECT_EQ(toJUCEColour(XRGB(255, 255, 100)), image.getPixelAt(114, 30));
    EXPECT_EQ(toJUCEColour(GetMidColor(XRGB(255, 255, 100), XRGB(0, 0, 0), 0.2f)), image.getPixelAt(215, 31));
    float const enabledInk = Ink(image, XRect(20, 30, 90, 48));
    for (int i : {3, 4})
        EXPECT_GT(Ink(image, XRect(20 + 100 * i, 30, 90 + 100 * i, 48)), enabledInk + 0.3f) << "button " << i;
    EXPECT_EQ(toJUCEColour(XRGB(0, 120, 215)), image.getPixelAt(513, 29)) << "the focus mark's own blue";
}
