// A description holding a text field, a spinner and a time-code field, built from a
// template by type name and rendered off-screen: the pictures are kept in the build
// folder's test-images to look at.

#include "TextEditTestSupport.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/lists/XSpinner.h"
#include "gui/lists/XTimeView.h"
#include "gui/views/TemplateParser.h"
#include "model/TimeParam.h"
#include "tests/views/TestImages.h"

namespace {

using TextFieldsRendering = DescribedViewsTest;

} // namespace

TEST_F(TextFieldsRendering, TextSpinnerAndTimeCodeFieldsDrawFromADescription)
{
    XParamInfo const gainInfo = ParamRecord(1, "gain", kUnitsWhole, 0.0, 100.0, 101);
    FloatParam gain(&gainInfo);
    ASSERT_TRUE(gain.Register("render\\gain"));
    gain.SetValue(42.0, true);
    TimeParam locate(XTime("01:23:45:12", kTimeFormatSMPTE).GetSMPTE());
    ASSERT_TRUE(locate.Register("render\\locate"));

    window.SetTemplateBackColor(SkinColor("windowBackground"));
    m_Panel.SetFrame(XRect(0, 0, 400, 300));
    m_Panel.SetTemplateBackColor(SkinColor("windowBackground"));
    window.AddChild(&m_Panel);
    std::string const description =
        "view:basic\nname:root\n\n"
        "view:text\nname:nameLabel\nframe:20,20,110,40\nlabel:Name\nforecolor:windowText\n\n"
        "view:edittext\nname:name\nframe:110,18,300,42\ntext:Caf\xC3\xA9 \xE2\x82\xAC" "5 Studio\n"
        "forecolor:editTextFore\nbackcolor:editTextBack\nhilitebackcolor:editTextHighlightBack\n\n"
        "view:text\nname:gainLabel\nframe:20,60,110,80\nlabel:Gain\nforecolor:windowText\n\n"
        "view:spinner\nname:gainSpinner\nframe:110,58,200,82\nparam:render\\gain\nstyle:numeric\nbuttonwidth:18\n"
        "forecolor:editTextBack\ntextcolor:editTextFore\nhilitebackcolor:editTextHighlightBack\n"
        "color1:buttonDim\ncolor2:buttonLit\ncolor3:windowText\ncolor4:windowText\n\n"
        "view:text\nname:locateLabel\nframe:20,100,110,120\nlabel:Locate\nforecolor:windowText\n\n"
        "view:timeedit\nname:locate\nframe:110,98,230,122\nparam:render\\locate\ntimeformat:smpte\n"
        "textjustify:center\nforecolor:editTextFore\nbackcolor:editTextBack\n\n"
        "view:spinner\nname:fancy\nframe:110,140,260,160\nstyle:fancyRender\nparam:render\\gain\n"
        "textcolor:222,226,228\n";
    TemplateParser parser("render");
    parser.BuildTextIntoView(XString(description.c_str()), &m_Panel, &window);

    auto* name = Built<XTextEditView>("name");
    auto* spinner = Built<XSpinner>("gainSpinner");
    auto* time = Built<XTimeView>("locate");
    auto* fancy = Built<XSpinner>("fancy");
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, spinner);
    ASSERT_NE(nullptr, time);
    ASSERT_NE(nullptr, fancy);
    EXPECT_EQ(XString("01:23:45:12"), time->GetEdit()->GetText());
    EXPECT_TRUE(fancy->IsFancyRender());

    // The name field with part of its text selected, as while editing.
    name->MakeFocus(true);
    name->GetEdit()->SetSelectionRange(XPoint(0, 0), XPoint(4, 0), true);
    juce::Image const shot = window.Snapshot();
    SaveTestImage(shot, "lists_text_fields");
    juce::Image const fields = shot.getClippedImage({100, 10, 180, 160});
    SaveTestImage(fields.rescaled(fields.getWidth() * 3, fields.getHeight() * 3, juce::Graphics::lowResamplingQuality),
                  "lists_text_fields_zoomed");

    // The field's inside is the skin's field colour, with the text dark on it.
    XRect const nameFrame = name->GetFrame();
    juce::Colour const fieldBack = toJUCEColour(SkinColor("editTextBack"));
    EXPECT_EQ(fieldBack, shot.getPixelAt(nameFrame.right - 4, nameFrame.bottom - 4));
    EXPECT_GT(DarkPixels(shot, XRect(nameFrame.left + 60, nameFrame.top + 2, nameFrame.right - 2, nameFrame.bottom - 2),
                         0.5f),
              20);
    // The selection lies over the first four characters in the highlight colour, half
    // covering the white field.
    juce::Colour const selected = shot.getPixelAt(nameFrame.left + 6, nameFrame.bottom - 4);
    juce::Colour const highlight = toJUCEColour(SkinColor("editTextHighlightBack"));
    EXPECT_NEAR(int(selected.getBlue()), (int(highlight.getBlue()) + 255) / 2, 2);
    EXPECT_NEAR(int(selected.getRed()), (int(highlight.getRed()) + 255) / 2, 2);
    // The spinner's buttons are drawn at the right of its field.
    XRect const spin = spinner->GetFrame();
    XRect const up = spinner->GetUpButton()->GetFrame();
    EXPECT_NE(shot.getPixelAt(spin.left + up.left + 3, spin.top + up.top + 3), fieldBack);
    // The time field draws a frame and its text centred.
    XRect const t = time->GetFrame();
    EXPECT_GT(DarkPixels(shot, XRect(t.left + 10, t.top + 3, t.right - 10, t.bottom - 3), 0.5f), 20);
    EXPECT_EQ(toJUCEColour(SkinColor("editTextFore")), shot.getPixelAt(t.left, t.top + 10));
    // The picture spinner's dark text area between its two end pictures.
    XRect const f = fancy->GetFrame();
    EXPECT_LT(shot.getPixelAt(f.left + 24, f.top + 1).getBrightness(), 0.3f);

    // The text keeps clear of the frame: three pixels of the field's colour inside it.
    for (int x = nameFrame.left + 1; x <= nameFrame.left + 3; ++x)
        EXPECT_EQ(fieldBack, shot.getPixelAt(x, (nameFrame.top + nameFrame.bottom) / 2)) << x;
    // A label beside a field is centred on the field's text: their ink shares its middle.
    auto inkMiddle = [&shot](XRect const& r) {
        int top = -1;
        int bottom = -1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (shot.getPixelAt(x, y).getBrightness() < 0.5f) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        return (top + bottom) / 2.0;
    };
    XRect const label = Built<XText>("nameLabel")->GetFrame();
    double const labelMiddle = inkMiddle(XRect(label.left, nameFrame.top + 1, label.right, nameFrame.bottom - 1));
    double const fieldMiddle = inkMiddle(XRect(nameFrame.left + 60, nameFrame.top + 2, nameFrame.right - 2,
                                               nameFrame.bottom - 2));
    EXPECT_NEAR(labelMiddle, fieldMiddle, 1.0);
    // The spinner's buttons are as high as the spinner.
    EXPECT_EQ(spin.bottom - spin.top, up.bottom - up.top);
    EXPECT_EQ(spin.bottom - spin.top, spinner->GetDownButton()->Height());

    // The field paints the ring around its clipping child itself: its frame, in the focus
    // colour while the field has the keys (the time field beside it has not).
    EXPECT_EQ(toJUCEColour(SkinColor("focusMark")), shot.getPixelAt(nameFrame.left, nameFrame.top + 10));
    // The spinner's own children are described in code: their centred text does not carry
    // over into the label that follows the spinner in the description.
    auto* locateLabel = Built<XText>("locateLabel");
    ASSERT_NE(nullptr, locateLabel);
    EXPECT_EQ(int(kXJustifyLeft), int(locateLabel->GetTextJustification()));
    name->MakeFocus(false);
}
