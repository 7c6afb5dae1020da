// Check boxes and radio buttons: the panel's clock-source pair on one parameter, toggling
// without a match value, no blinking, the default images of the skin and the frame's
// height.

#include "gui/controls/XCheckBox.h"

#include "ControlTestSupport.h"

#include "gui/controls/XSynchBlinker.h"
#include "gui/views/XImage.h"
#include "tests/views/ResourceFolder.h"

namespace {

class CheckBox : public SkinnedControlsTest
{
protected:
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        SkinnedControlsTest::TearDown();
    }
    XCheckBox* Add(XCheckBox* box)
    {
        window.AddChild(box);
        children.push_back(box);
        return box;
    }
    static void Click(XCheckBox& box)
    {
        box.MouseDown(XPoint(3, 3), kXMouseLeft);
        box.MouseUp(XPoint(3, 3), kXMouseLeft);
    }
    static bool Lit(XCheckBox& box) { return box.IsLit(box.GetValue()); }
    static XImage* Image(char const* name) { return XResourceMgr::Instance()->GetImage(XString(name)); }

    TestWindow window{XRect(0, 0, 557, 445)};
    std::vector<XQView*> children;
};

} // namespace

// The panel's clock-source pair, built the way the panel builds it.
TEST_F(CheckBox, RadioPairOnOneParameterSwapsItsLitStates)
{
    XParamInfo const info = ParamRecord(1, "SyncMode", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam syncMode(&info);
    InputEventLog log;
    log.Attach(syncMode);
    XCheckBox* internal = Add(new XCheckBox(XRect(228, 177, 318, 198), "Internal", &syncMode, true));
    XCheckBox* external = Add(new XCheckBox(XRect(228, 207, 318, 228), "External", &syncMode, true));
    for (XCheckBox* box : {internal, external}) {
        box->SetTemplateForeColor(SkinColor("label"));
        box->SetImages("btn_rad_dim.png", "btn_rad_lit.png", nullptr);
    }
    internal->SetMatchValue(0.0f);
    external->SetMatchValue(1.0f);
    EXPECT_TRUE(Lit(*internal));
    EXPECT_FALSE(Lit(*external));

    Click(*external);
    EXPECT_EQ((std::vector<int32_t>{kParamEventBegin, kParamEventValue, kParamEventEnd}), log.Types());
    EXPECT_FLOAT_EQ(1.0f, log.events[1].value);
    EXPECT_DOUBLE_EQ(1.0, syncMode.GetValue());
    EXPECT_FALSE(Lit(*internal));
    EXPECT_TRUE(Lit(*external));

    Click(*external);
    EXPECT_TRUE(Lit(*external)) << "the lit one clicked again stays lit";
    Click(*internal);
    EXPECT_DOUBLE_EQ(0.0, syncMode.GetValue());
    EXPECT_TRUE(Lit(*internal));
    EXPECT_FALSE(Lit(*external));

    syncMode.SetValue(1.0, true); // changed by the program: the pair follows
    EXPECT_TRUE(Lit(*external));
    EXPECT_FALSE(Lit(*internal));
}

TEST_F(CheckBox, WithoutMatchValueEachClickToggles)
{
    XParamInfo const info = ParamRecord(1, "flag", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam flag(&info);
    XCheckBox* box = Add(new XCheckBox(XRect(10, 10, 100, 30), "Flag", &flag, false));
    for (bool expected : {true, false, true}) {
        Click(*box);
        EXPECT_EQ(expected, Lit(*box));
        EXPECT_DOUBLE_EQ(expected ? 1.0 : 0.0, flag.GetValue());
    }
}

// A radio or check box pressed and let go off it changes nothing; while held it shows what
// a release there would do (the pressed image over it, the lit state it has off it).
TEST_F(CheckBox, APressLetGoElsewhereChangesNothing)
{
    XParamInfo const info = ParamRecord(1, "flag", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam mode(&info), flag(&info);
    XCheckBox* radio = Add(new XCheckBox(XRect(10, 10, 100, 30), "External", &mode, true));
    radio->SetMatchValue(1.0f);
    XCheckBox* box = Add(new XCheckBox(XRect(10, 40, 100, 60), "Flag", &flag, false));
    for (XCheckBox* control : {radio, box}) {
        control->MouseDown(XPoint(3, 3), kXMouseLeft);
        EXPECT_TRUE(control->IsPressedInside());
        control->MouseMove(XPoint(300, 300), kXMouseLeft);
        EXPECT_FALSE(control->IsPressedInside());
        control->MouseUp(XPoint(300, 300), kXMouseLeft);
        EXPECT_FALSE(Lit(*control)) << control->GetLabel().CStr();
    }
    EXPECT_DOUBLE_EQ(0.0, mode.GetValue());
    EXPECT_DOUBLE_EQ(0.0, flag.GetValue());
}

TEST_F(CheckBox, NeverBlinks)
{
    XParamInfo const info = StepsRecord(0.0, 3.0, 4);
    FloatParam param(&info);
    XCheckBox* box = Add(new XCheckBox(XRect(10, 10, 100, 30), "Three", &param, false));
    param.SetValue(2.0, true);
    EXPECT_FALSE(box->IsInThirdState());
    EXPECT_FALSE(GetSynchBlinker()->IsBlinking(box));
    EXPECT_TRUE(Lit(*box));
}

TEST_F(CheckBox, DefaultImagesFollowTheKindAtTheFirstAttaching)
{
    XCheckBox* radio = Add(new XCheckBox(XRect(0, 0, 80, 30), "Radio", true));
    XCheckBox* check = Add(new XCheckBox(XRect(0, 40, 80, 70), "Check", false));
    EXPECT_EQ(Image("widgets\\radioDim.png"), radio->GetImageDim());
    EXPECT_EQ(Image("widgets\\radioLit.png"), radio->GetImageLit());
    EXPECT_EQ(Image("widgets\\radioPressed.png"), radio->GetImagePressed());
    EXPECT_EQ(Image("widgets\\checkBoxDim.png"), check->GetImageDim());

    // Given images stay; without a pressed image the lit one stands in while pressed.
    auto* given = new XCheckBox(XRect(0, 80, 80, 100), "Given", true);
    given->SetImages("btn_rad_dim.png", "btn_rad_lit.png", nullptr);
    Add(given);
    EXPECT_EQ(Image("btn_rad_dim.png"), given->GetImageDim());
    EXPECT_EQ(Image("btn_rad_lit.png"), given->GetImagePressed());

    // "isRadio" chooses the images only before the first attaching.
    XMessage desc;
    desc.AddBool("isRadio", true);
    check->ParseDesc(desc);
    EXPECT_TRUE(check->IsRadio());
    window.RemoveChild(check);
    window.AddChild(check);
    EXPECT_EQ(Image("widgets\\checkBoxDim.png"), check->GetImageDim());
}

TEST_F(CheckBox, FontIsTheSkinsCheckboxFont)
{
    XCheckBox* box = Add(new XCheckBox(XRect(0, 0, 80, 20), "Font", false));
    EXPECT_EQ(XStyle::GetFont("checkbox", false), box->GetFont());
}

// The frame used to end one row short of the image, so the image's bottom row was cut off.
TEST_F(ControlsTest, CheckBoxFrameIsAsHighAsItsImageAndKeepsItsWidth)
{
    ResourceFolder folder;
    folder.AddPicture("Skins/Test/Images/widgets/checkBoxDim.png", juce::Colours::red, 16, 16);
    folder.Write(ResourceForm::Loose);
    XResourceMgr::Instance()->AddSkin("Test");
    XStyle style;
    XStyle::SetGlobalStyle(&style);
    TestWindow window(XRect(0, 0, 200, 100), XRGB(255, 255, 255));
    auto* box = new XCheckBox(XRect(20, 30, 140, 90), "Tall frame", false);
    window.AddChild(box);
    EXPECT_EQ(XRect(20, 30, 140, 46), box->GetFrame());
    box->SetLabel("Renamed", 0);
    EXPECT_EQ(XRect(20, 30, 140, 46), box->GetFrame());

    juce::Image const shot = window.Snapshot();
    for (int x = 20; x < 36; ++x)
        EXPECT_EQ(juce::Colours::red, shot.getPixelAt(x, 45)) << "bottom row at x " << x;
    EXPECT_EQ(juce::Colours::white, shot.getPixelAt(20, 46));
    window.RemoveChild(box);
    delete box;
    XStyle::SetGlobalStyle(nullptr);
}
