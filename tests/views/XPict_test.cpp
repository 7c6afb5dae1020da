// The picture view: which images a description gives it (missing names skipped, "%d"
// replaced as text and never read as a format, numbered arrays only as a fallback), how a
// parameter picks among them, how tiles and stretching draw, and that the view and its
// parameter let go of each other whichever goes first.

#include "gui/views/XPict.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "ResourceFolder.h"
#include "TestImages.h"
#include "ViewTestApp.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"
#include "model/FloatParam.h"
#include "model/XParamInfo.h"
#include "runtime/XMessage.h"

namespace {

// Each picture in SetUp is filled with one of these colours, so blits and pixels show which image
// was used. kClearCyan has alpha 0x80, about half, which lets the window's red show through
// clear.png.
juce::Colour const kRed(0xffff0000);
juce::Colour const kGreen(0xff00ff00);
juce::Colour const kBlue(0xff0000ff);
juce::Colour const kClearCyan(0x8000ffff);
// Folder of the "Test" skin that SetUp fills. Descriptions and image() name pictures without this
// prefix, so lookups go through the skin added at the end of SetUp.
char const* const kImages = "Skins/Test/Images/";

// A picture with no alpha channel at all.
std::string opaquePng(juce::Colour colour, int w, int h)
{
    // RGB has no alpha channel, so the PNG written has none either and solid.png is reported
    // opaque. The last argument leaves clearing to the next line.
    juce::Image image(juce::Image::RGB, w, h, false);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    // The stream's bytes become the file's contents for ResourceFolder::AddText, which takes them
    // as a string.
    return std::string(static_cast<char const*>(out.getData()), out.getDataSize());
}

// A number parameter wide enough that values below 0 and past the last image reach the view
// unclamped.
std::unique_ptr<FloatParam> selectorParam()
{
    XParamInfo info;
    info.Init();
    info.pid = 1;
    // Copied with a bound through "%s", so the name cannot run past the fixed name field.
    std::snprintf(info.name, sizeof info.name, "%s", "face");
    info.min = -10.0;
    info.max = 10.0;
    info.numSteps = 21;
    return std::make_unique<FloatParam>(&info);
}

class PictureView : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        // Sizes differ per picture so frames and blits reveal which image was used: red is 10x8,
        // green and solid 6x6, blue 12x4 and clear 4x4.
        m_Folder.AddPicture(kImages + std::string("red.png"), kRed, 10, 8);
        m_Folder.AddPicture(kImages + std::string("green.png"), kGreen, 6, 6);
        m_Folder.AddText(kImages + std::string("solid.png"), opaquePng(kGreen, 6, 6));
        m_Folder.AddPicture(kImages + std::string("blue.png"), kBlue, 12, 4);
        m_Folder.AddPicture(kImages + std::string("clear.png"), kClearCyan, 4, 4);
        // knob3.png and a file literally named knob%d.png both exist, so a lookup shows whether
        // "%d" was replaced. "%s%n%x1.png" is a real file name. dial1 and dial2 serve the numbered
        // array, which counts from 1.
        m_Folder.AddPicture(kImages + std::string("knob3.png"), kGreen);
        m_Folder.AddPicture(kImages + std::string("knob%d.png"), kBlue);
        m_Folder.AddPicture(kImages + std::string("%s%n%x1.png"), kRed);
        m_Folder.AddPicture(kImages + std::string("dial1.png"), kRed);
        m_Folder.AddPicture(kImages + std::string("dial2.png"), kGreen);
        // The files are written before LoadResources reads them, and the skin is added afterwards
        // so its images can be found by bare name.
        m_Folder.Write(ResourceForm::Loose);
        XResourceMgr::Instance()->LoadResources();
        XResourceMgr::Instance()->AddSkin("Test");
    }

    // Tests compare this pointer with the view's, so a match means the view holds the resource
    // manager's own image for that name.
    static XImage* image(char const* name) { return XResourceMgr::Instance()->GetImage(XString(name), false); }

    // The drawing calls of one paint of the view. A tile is drawn as the image's part of the
// view's size (the canvas cuts it to the picture) at each tile's offset.
    static std::vector<std::string> drawn(XPict& view)
    {
        RecordingCanvas canvas;
        view.Draw(canvas);
        return canvas.calls;
    }

    ResourceFolder m_Folder;
};

} // namespace

TEST_F(PictureView, MissingNamesAreSkippedAndTheParameterPicksAmongTheImagesFound)
{
    auto param = selectorParam();
    XPict view;
    XMessage desc(0);
    desc.AddString("imagename", "red.png");
    desc.AddString("imagename", "nothing.png");
    desc.AddString("imagename", "blue.png");
    desc.AddPointer("param", param.get());
    view.ParseDesc(desc);

    // nothing.png is dropped rather than kept as an empty slot, so blue.png, the third entry,
    // moves to index 1.
    ASSERT_EQ(2, view.CountImages());
    EXPECT_EQ(image("red.png"), view.GetImageAt(0));
    EXPECT_EQ(image("blue.png"), view.GetImageAt(1));
    EXPECT_EQ(XRect(0, 0, 10, 8), view.GetBounds()); // sized to the first image
    // Two images were found, so the parameter is bound. With only one it would not be, as
    // OneImageBindsNoParameter shows.
    EXPECT_EQ(param.get(), view.GetBoundParam());

    struct Step
    {
        double value;
        int32_t index;
    } const steps[] = {
        {1.0, 1},  // the third entry's image
        {0.0, 0},
        {1.999, 1},
        {-0.5, 1}, // outside the images: ignored
        {2.0, 1},
    };
    // The steps run in order, and an ignored value keeps the previous choice. 1.999 picks 1
    // because the fraction is dropped, not rounded up to 2. Then -0.5 and 2.0, both outside 0..1,
    // leave the index at 1.
    for (Step const& s : steps) {
        param->SetValue(s.value, true);
        EXPECT_EQ(s.index, view.GetFrameIndex()) << s.value;
    }
}

TEST_F(PictureView, ImageNamesAreTextNeverFormats)
{
    struct Case
    {
        char const* name;
        int32_t index; // -1: no "currentArrayIndex"
        char const* found;
    } const cases[] = {
        {"knob%d.png", 3, "knob3.png"},
        {"knob%d.png", -1, "knob%d.png"}, // looked up as written
        {"%s%n%x%d.png", 1, "%s%n%x1.png"},
        {"%s%n%x1.png", 7, "%s%n%x1.png"}, // no "%d": the index is not used
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        XPict view;
        XMessage desc(0);
        // The name goes in as written. Only "%d" is replaced, by the decimal index, so "%s", "%n"
        // and "%x" stay literal characters of the file name.
        desc.AddString("imagename", c.name);
        // Without this entry "%d" is not replaced at all, and the name is looked up as it stands.
        if (c.index >= 0)
            desc.AddInt32("currentArrayIndex", c.index);
        view.ParseDesc(desc);
        ASSERT_EQ(1, view.CountImages());
        EXPECT_EQ(image(c.found), view.GetImageAt(0));
    }
}

TEST_F(PictureView, NumberedArrayIsReadOnlyWhenNoNamedImageWasFound)
{
    XPict named;
    XMessage both(0);
    both.AddString("imagename", "green.png");
    both.AddString("imageArrayBase", "dial");
    both.AddInt32("imageCount", 2);
    // green.png is found, so the array keys are never read: the view has one image, not three.
    named.ParseDesc(both);
    ASSERT_EQ(1, named.CountImages());
    EXPECT_EQ(image("green.png"), named.GetImageAt(0));

    XPict numbered;
    XMessage fallback(0);
    fallback.AddString("imagename", "nothing.png");
    fallback.AddString("imageArrayBase", "dial");
    fallback.AddInt32("imageCount", 2);
    // nothing.png is missing, so the view falls back to the base "dial" with 2 images numbered
    // from 1: dial1.png and dial2.png.
    numbered.ParseDesc(fallback);
    ASSERT_EQ(2, numbered.CountImages());
    EXPECT_EQ(image("dial1.png"), numbered.GetImageAt(0));
    EXPECT_EQ(image("dial2.png"), numbered.GetImageAt(1));
}

TEST_F(PictureView, OneImageBindsNoParameter)
{
    auto param = selectorParam();
    XPict view;
    XMessage desc(0);
    desc.AddString("imagename", "red.png");
    desc.AddPointer("param", param.get());
    view.ParseDesc(desc);
    // A single image leaves nothing to choose, so the parameter is neither bound nor watched.
    EXPECT_EQ(nullptr, view.GetBoundParam());
    EXPECT_EQ(0, param->CountWatchers());
}

TEST_F(PictureView, TilesRepeatOneImageAtItsOwnSize)
{
    struct Case
    {
        char const* direction; // null: none given
        XRect frame;
        std::vector<std::string> blits;
    } const cases[] = {
        {nullptr, XRect(0, 0, 40, 8),
         {"BlitImage 0,0,40,8 -> 0,0,40,8 m0", "BlitImage 0,0,40,8 -> 10,0,50,8 m0",
          "BlitImage 0,0,40,8 -> 20,0,60,8 m0", "BlitImage 0,0,40,8 -> 30,0,70,8 m0"}},
        {"vert", XRect(0, 0, 10, 32),
         {"BlitImage 0,0,10,32 -> 0,0,10,32 m0", "BlitImage 0,0,10,32 -> 0,8,10,40 m0",
          "BlitImage 0,0,10,32 -> 0,16,10,48 m0", "BlitImage 0,0,10,32 -> 0,24,10,56 m0"}},
        {"Vertical", XRect(0, 0, 40, 8), {}}, // letter case counts: still horizontal
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.direction ? c.direction : "none");
        XPict view;
        XMessage desc(0);
        desc.AddString("imagename", "red.png");
        // Four copies of red.png, which is 10x8. Tiled horizontally the frame grows to 4 x 10 = 40
        // by 8; tiled vertically it grows to 10 by 4 x 8 = 32.
        desc.AddInt32("tilecount", 4);
        if (c.direction)
            desc.AddString("tileDirection", c.direction);
        view.ParseDesc(desc);
        EXPECT_EQ(c.frame, view.GetFrame());
        // The "Vertical" case checks only its frame, which stays 40 by 8.
        if (!c.blits.empty()) {
            // Each blit copies the view-sized source rectangle to an origin stepped by one image:
            // 0, 10, 20, 30 across, or 0, 8, 16, 24 down. Right and bottom edges such as 70 = 30 +
            // 40 run past the view, and the canvas cuts them.
            EXPECT_EQ(c.blits, drawn(view));
        }
    }
}

TEST_F(PictureView, DrawingCopiesScalesOrPaintsWhite)
{
    XPict exact(XRect(0, 0, 1, 1), "blue.png", true);
    // The 1x1 frame given does not limit the draw: blue.png's whole 12x4 is copied one to one.
    EXPECT_EQ(std::vector<std::string>{"BlitImage 0,0,12,4 -> 0,0,12,4 m0"}, drawn(exact));

    XPict scaled(XRect(0, 0, 24, 8), "blue.png", false);
    // The 24x8 frame stays, and the 12x4 picture is stretched to it, twice its size each way.
    EXPECT_EQ(std::vector<std::string>{"StretchBlitImage 0,0,12,4 -> 0,0,24,8 m0"}, drawn(scaled));

    XPict stretched;
    XMessage desc(0);
    desc.AddRect("frame", XRect(0, 0, 30, 30));
    desc.AddBool("stretch", true);
    desc.AddString("imagename", "green.png");
    stretched.ParseDesc(desc);
    // The "stretch" key does the same from a description: green.png's 6x6 grows to the 30x30
    // frame.
    EXPECT_EQ(std::vector<std::string>{"StretchBlitImage 0,0,6,6 -> 0,0,30,30 m0"}, drawn(stretched));

    XPict missing(XRect(0, 0, 20, 10), "nothing.png", true);
    EXPECT_EQ(0, missing.CountImages());
    // No image was found, so the 20x10 frame is filled with opaque white instead.
    EXPECT_EQ(std::vector<std::string>{"FillRect 0,0,20,10 #ffffffff"}, drawn(missing));
}

TEST_F(PictureView, PictureWithAlphaShowsWhatLiesBehindIt)
{
    XQView window(XRect(0, 0, 40, 20));
    window.SetTemplateBackColor(XRGB{200, 0, 0, 255});
    // Each picture takes its image's size. clear.png covers 0..4 by 0..4, so (1,1) lies on it.
    // solid.png covers 10..16 by 0..6, so (12,2) lies on it.
    auto* clear = new XPict(XRect(0, 0, 1, 1), "clear.png", true);
    auto* opaque = new XPict(XRect(10, 0, 1, 1), "solid.png", true);
    window.AddChild(clear);
    window.AddChild(opaque);
    EXPECT_TRUE(clear->IsTransparent());
    EXPECT_FALSE(opaque->IsTransparent());

    juce::Image const picture = window.createComponentSnapshot(window.getLocalBounds());
    SaveTestImage(picture, "pict_alpha_over_red");
    juce::Colour const blended = picture.getPixelAt(1, 1);
    EXPECT_GT(blended.getRed(), 50);   // the window's red shows through
    EXPECT_GT(blended.getGreen(), 50); // under the half-clear cyan
    // Here the pixel is exact opaque green, with none of the window's red blended in.
    EXPECT_EQ(0xff00ff00u, PixelAt(picture, 12, 2));
    // Both were created with new and are deleted by the test, so they are taken out of the window
    // first.
    window.RemoveChild(clear);
    window.RemoveChild(opaque);
    delete clear;
    delete opaque;
}

TEST_F(PictureView, ViewAndParameterLetGoOfEachOtherWhicheverGoesFirst)
{
    // Two images, because a single one binds no parameter.
    auto describe = [](XPict& view, XParam* param) {
        XMessage desc(0);
        desc.AddString("imagename", "red.png");
        desc.AddString("imagename", "blue.png");
        desc.AddPointer("param", param);
        view.ParseDesc(desc);
    };

    auto param = selectorParam();
    auto view = std::make_unique<XPict>();
    describe(*view, param.get());
    EXPECT_EQ(1, param->CountWatchers());
    // Destroying the view first must remove its watcher from the parameter.
    view.reset();
    EXPECT_EQ(0, param->CountWatchers()); // no notice reaches a view that is gone
    // Setting a value afterwards sends a notice to no one; it must not reach the destroyed view.
    param->SetValue(1.0, true);

    view = std::make_unique<XPict>();
    describe(*view, param.get());
    param.reset(); // the going-away notice drops the binding
    EXPECT_EQ(nullptr, view->GetBoundParam());
    view.reset();

    // A rebinding leaves the first parameter's watchers.
    auto first = selectorParam();
    auto second = selectorParam();
    XPict rebound;
    describe(rebound, first.get());
    // Describing the view again with another parameter moves its one watcher from first to second.
    describe(rebound, second.get());
    EXPECT_EQ(0, first->CountWatchers());
    EXPECT_EQ(1, second->CountWatchers());
}

TEST_F(PictureView, FactoryMakesPicturesAndGrowThumbsStickToTheCorner)
{
    XQViewFactory::RegisterView("pict", CreatePictView);
    // Registered as "pict" and asked for as "Pict": the factory's name lookup ignores letter case.
    std::unique_ptr<XQView> made(XQViewFactory::CreateView("Pict"));
    EXPECT_NE(nullptr, dynamic_cast<XPict*>(made.get()));

    XRect frame(50, 60, 51, 61);
    XGrowThumb thumb(frame);
    // A grow thumb follows the right and bottom edges, so it stays in the parent's bottom-right
    // corner as the parent resizes.
    EXPECT_EQ(kXResizeRight | kXResizeBottom, thumb.GetResizeMask());
}
