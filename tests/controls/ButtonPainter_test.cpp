// The style's painting of buttons and boxes: the drawing rules checked call by call on a
// recording canvas, and the controls rendered off-screen through the toolkit's paint with
// the framework's skin, checked at known pixels and saved as pictures to look at
// (<build>/test-images/controls_*.png).

#include "gui/controls/ButtonPainter.h"

#include "ControlTestSupport.h"

#include "gui/controls/XCheckBox.h"
#include "gui/controls/XText.h"
#include "gui/controls/XWindowButtons.h"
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

TEST_F(ButtonPainting, LitAndPressedLookAlikeWithTheLabelMovedByOne)
{
    auto button = renderedButton("OK");
    std::vector<std::string> const lit = Painted(*button, XRect(0, 0, 80, 24), true, false);
    EXPECT_EQ(lit, Painted(*button, XRect(0, 0, 80, 24), false, true));
    EXPECT_EQ("FillRect 2,2,78,22 #ff6496fa", lit[2]);
    EXPECT_EQ("DrawString 1,1,81,25 'OK' f164 #ffffffff", lit.back());
    EXPECT_EQ("DrawString 0,0,80,24 'OK' f164 #ff000000", Painted(*button, XRect(0, 0, 80, 24), false, false).back());
}

TEST_F(ButtonPainting, DisabledLabelIsDimmed)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam disable(&info);
    struct Case
    {
        XRGB text;
        char const* drawn;
    } const cases[] = {{XRGB(0, 0, 0), "#ff505050"}, {XRGB(200, 100, 50), "#ff643219"}};
    for (Case const& c : cases) {
        auto button = renderedButton("Off");
        button->SetTextColor(c.text);
        button->SetDisableParam(&disable, 0.0);
        std::string const label = Painted(*button, XRect(0, 0, 80, 24), false, false).back();
        EXPECT_NE(std::string::npos, label.find(c.drawn)) << label;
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

// Every control of this layer in its states, drawn with the framework's skin, to look at.
TEST_F(ButtonPainting, ControlsSheet)
{
    XParamInfo const disableInfo = StepsRecord(0.0, 1.0, 1);
    FloatParam disable(&disableInfo);
    TestWindow window(XRect(0, 0, 520, 330), SkinColor("windowBackground"));
    std::vector<XQView*> views;
    auto add = [&](XQView* view) {
        window.AddChild(view);
        views.push_back(view);
        return view;
    };
    auto caption = [&](int x, int y, char const* text) {
        auto* label = new XText(XRect(x, y, x < 200 && y == 164 ? 230 : 510, y + 14), text, SkinColor("windowText"),
                                XStyle::GetFont("small", false), kXJustifyLeft);
        add(label);
    };

    caption(10, 8, "Push buttons: dim, lit, pressed, disabled");
    int x = 10;
    for (int state = 0; state < 4; ++state) {
        auto* button = new XButton(XRect(x, 26, x + 90, 52), "Apply");
        add(button);
        if (state == 1)
            button->SetValue(1);
        if (state == 2)
            button->MouseDown(XPoint(5, 5), kXMouseLeft);
        if (state == 3)
            button->SetDisableParam(&disable, 0.0);
        x += 100;
    }

    caption(10, 66, "Check boxes and radio buttons (skin images)");
    char const* names[] = {"Off", "On"};
    for (int i = 0; i < 2; ++i) {
        auto* check = new XCheckBox(XRect(10 + 110 * i, 84, 110 + 110 * i, 104), names[i], false);
        check->SetTemplateForeColor(SkinColor("label"));
        add(check)->setName("check");
        check->SetValue(static_cast<uint32_t>(i));
        auto* radio = new XCheckBox(XRect(240 + 110 * i, 84, 340 + 110 * i, 104), names[i], true);
        radio->SetTemplateForeColor(SkinColor("label"));
        add(radio);
        radio->SetValue(static_cast<uint32_t>(i));
    }

    caption(10, 116, "Drawn by hand (no images)");
    for (int i = 0; i < 2; ++i) {
        for (bool radio : {false, true}) {
            int const left = (radio ? 240 : 10) + 110 * i;
            auto* box = new HandDrawnBox(XRect(left, 134, left + 100, 150), names[i], radio);
            box->SetTemplateForeColor(SkinColor("label"));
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
    add(new XText(XRect(10, 238, 120, 256), "Clock Source", SkinColor("label"), kXJustifyLeft));
    auto* shadow = new XText(XRect(130, 238, 240, 256), "Shadowed", XRGB(47, 111, 219), kXJustifyLeft);
    shadow->SetDrawShadow(true);
    add(shadow);
    auto* dimmed = new XText(XRect(250, 238, 360, 256), "Disabled", SkinColor("label"), kXJustifyLeft);
    dimmed->SetDisableParam(&disable, 0.0);
    add(dimmed);
    auto* wrapped = new XText(XRect(370, 238, 500, 300), "", SkinColor("label"), kXJustifyLeft);
    wrapped->SetMultiline(true);
    add(wrapped);
    wrapped->SetLabelWrapped("The clock source applies to every connected card.");
    EXPECT_NE(-1, wrapped->GetLabel().IndexOf("\r\n"));

    juce::Image const sheet = window.Snapshot();
    SaveTestImage(sheet, "controls_sheet");
    // The rendered push button: black edge, 60 % ring, face.
    EXPECT_EQ(juce::Colours::black, sheet.getPixelAt(10, 26));
    EXPECT_EQ(toJUCEColour(GetMidColor(XRGB(0, 0, 0), SkinColor("buttonDim"), 0.6f)), sheet.getPixelAt(11, 27));
    EXPECT_EQ(toJUCEColour(SkinColor("buttonDim")), sheet.getPixelAt(14, 30));
    EXPECT_EQ(toJUCEColour(SkinColor("buttonLit")), sheet.getPixelAt(114, 30));
    // The close box's body in the skin's close colour.
    EXPECT_EQ(toJUCEColour(SkinColor("closeButtonDim")), sheet.getPixelAt(12, 184));

    for (XQView* view : views) {
        window.RemoveChild(view);
        delete view;
    }
}
