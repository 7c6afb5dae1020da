// Paints the framework's own skin: every picture of the skin "Skin1" and of the widgets,
// drawn here in code so that the look stays easy to change, then packed with the colour
// and font files into "System.rsc".
//
//   orv_skin_painter <folder with GlobalColors.dat and GlobalFonts.dat> <output folder>
//
// writes <output>/System/... (the loose files) and <output>/System.rsc (the archive).
// The pictures take their colours from GlobalColors.dat and their text from the fonts
// the views use, so pictures, colours and fonts stay one skin.
//
// To add a picture: add one row to kSkinImages (its path below the system folder, its
// size and how to paint it, usually with the shapes of SkinPaint.h; add a shape there when
// a new kind of control needs one). Sliders, scroll bars and frames join the same way.

#include "SkinPaint.h"
#include "SkinPaintSliders.h"

#include "gui/views/resources/ResourcePack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>

namespace {

// ---- The panel window ----------------------------------------------------------------

constexpr int kPanelWidth = 557;
constexpr int kPanelHeight = 445;
constexpr float kPanelHeader = 38.0f;

void paintPanelBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const body = area.reduced(0.5f);
    float const radius = 12.0f;

    // Body: a quiet vertical gradient, the window's own colour in the middle.
    g.setGradientFill(juce::ColourGradient(p.window.brighter(0.35f), 0.0f, 0.0f, p.window.darker(0.04f), 0.0f,
                                           area.getBottom(), false));
    g.fillRoundedRectangle(body, radius);

    // Header band with the title.
    {
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), kPanelHeader, radius, radius, true,
                                 true, false, false);
        g.reduceClipRegion(clip);
        g.setColour(p.titlebar);
        g.fillRect(body.withHeight(kPanelHeader));
    }
    g.setColour(p.separator);
    g.fillRect(juce::Rectangle<float>(body.getX() + 1.0f, kPanelHeader, body.getWidth() - 2.0f, 1.0f));
    DrawText(g, "ORV Control Panel", SkinFont(13, true), p.text, {0.0f, 0.0f, area.getWidth(), kPanelHeader},
             juce::Justification::centred);

    // The card's brand.
    DrawText(g, "ORV", SkinFont(26, true), p.accent, {0.0f, 52.0f, area.getWidth(), 36.0f},
             juce::Justification::centred);
    DrawText(g, "FireWire audio interface", SkinFont(11, false), p.secondaryText, {0.0f, 88.0f, area.getWidth(), 16.0f},
             juce::Justification::centred);

    // Clock source: the radio pair sits at x 228, y 177 and 207.
    juce::Rectangle<float> const clock(138.0f, 120.0f, 281.0f, 125.0f);
    DrawCard(g, clock);
    DrawText(g, "Clock Source", SkinFont(12, true), p.text, clock.withHeight(36.0f), juce::Justification::centred);
    g.setColour(p.separator);
    g.fillRect(juce::Rectangle<float>(clock.getX() + 16.0f, clock.getY() + 36.0f, clock.getWidth() - 32.0f, 1.0f));

    // Audio set-up: the button sits at x 170, y 293, 223 x 34.
    juce::Rectangle<float> const audio(138.0f, 258.0f, 281.0f, 86.0f);
    DrawCard(g, audio);
    DrawText(g, "Audio and MIDI devices of the system", SkinFont(11, false), p.secondaryText,
             audio.withHeight(30.0f).translated(0.0f, 2.0f), juce::Justification::centred);

    DrawText(g, "The clock source applies to every connected card.", SkinFont(11, false), p.secondaryText,
             {0.0f, 364.0f, area.getWidth(), 18.0f}, juce::Justification::centred);

    // Footer; the version text is drawn by the program at the bottom right.
    g.setColour(p.separator);
    g.fillRect(juce::Rectangle<float>(body.getX() + 16.0f, 420.0f, body.getWidth() - 32.0f, 1.0f));

    g.setColour(p.border);
    g.drawRoundedRectangle(body, radius, 1.0f);
}

struct SkinImage
{
    char const* path; // below the system folder
    int width;
    int height;
    void (*paint)(juce::Graphics&, juce::Rectangle<float>);
};

using Area = juce::Rectangle<float>;
juce::String audioLabel()
{
    return juce::String::fromUTF8("Audio Setup\xe2\x80\xa6");
}

SkinImage const kSkinImages[] = {
    // The panel's window.
    {"Skins/Skin1/Images/bg.png", kPanelWidth, kPanelHeight, paintPanelBackground},
    {"Skins/Skin1/Images/btn_x_lit.png", 18, 18,
     [](juce::Graphics& g, Area r) { DrawRoundButton(g, r, Palette().close, Glyph::Cross, false); }},
    {"Skins/Skin1/Images/btn_x_hit.png", 18, 18,
     [](juce::Graphics& g, Area r) { DrawRoundButton(g, r, Palette().closeHit, Glyph::Cross, true); }},
    {"Skins/Skin1/Images/btn_min_norm.png", 18, 18,
     [](juce::Graphics& g, Area r) { DrawRoundButton(g, r, Palette().minimise, Glyph::Bar, false); }},
    {"Skins/Skin1/Images/btn_min_hit.png", 18, 18,
     [](juce::Graphics& g, Area r) { DrawRoundButton(g, r, Palette().minimise.darker(0.25f), Glyph::Bar, true); }},
    {"Skins/Skin1/Images/btn_rad_dim.png", 18, 18, [](juce::Graphics& g, Area r) { DrawRadio(g, r, ToggleLook::Off); }},
    {"Skins/Skin1/Images/btn_rad_lit.png", 18, 18, [](juce::Graphics& g, Area r) { DrawRadio(g, r, ToggleLook::On); }},
    {"Skins/Skin1/Images/btn_audi_norm.png", 223, 34,
     [](juce::Graphics& g, Area r) { DrawPushButton(g, r, audioLabel(), false); }},
    {"Skins/Skin1/Images/btn_audio_hit.png", 223, 34,
     [](juce::Graphics& g, Area r) { DrawPushButton(g, r, audioLabel(), true); }},
    // The framework's check boxes and radio buttons.
    {"Skins/Skin1/Images/widgets/radioDim.png", 16, 16, [](juce::Graphics& g, Area r) { DrawRadio(g, r, ToggleLook::Off); }},
    {"Skins/Skin1/Images/widgets/radioLit.png", 16, 16, [](juce::Graphics& g, Area r) { DrawRadio(g, r, ToggleLook::On); }},
    {"Skins/Skin1/Images/widgets/radioPressed.png", 16, 16,
     [](juce::Graphics& g, Area r) { DrawRadio(g, r, ToggleLook::Pressed); }},
    {"Skins/Skin1/Images/widgets/checkBoxDim.png", 16, 16,
     [](juce::Graphics& g, Area r) { DrawCheckBox(g, r, ToggleLook::Off); }},
    {"Skins/Skin1/Images/widgets/checkBoxLit.png", 16, 16,
     [](juce::Graphics& g, Area r) { DrawCheckBox(g, r, ToggleLook::On); }},
    {"Skins/Skin1/Images/widgets/checkBoxPressed.png", 16, 16,
     [](juce::Graphics& g, Area r) { DrawCheckBox(g, r, ToggleLook::Pressed); }},
};

bool writePicture(juce::String const& path, int width, int height,
                  std::function<void(juce::Graphics&, juce::Rectangle<float>)> const& paint, juce::File const& system)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(image);
        paint(g, image.getBounds().toFloat());
    }
    juce::File const file = system.getChildFile(path);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

int fail(char const* what, juce::String const& detail)
{
    std::fprintf(stderr, "orv_skin_painter: %s %s\n", what, detail.toRawUTF8());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage:", "orv_skin_painter <source folder> <output folder>");
    juce::ScopedJuceInitialiser_GUI toolkit;
    juce::File const source = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    juce::File const output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    juce::File const system = output.getChildFile("System");
    system.deleteRecursively();
    if (!system.createDirectory())
        return fail("cannot make", system.getFullPathName());

    for (char const* name : {"GlobalColors.dat", "GlobalFonts.dat"}) {
        if (!source.getChildFile(name).copyFileTo(system.getChildFile(name)))
            return fail("cannot copy", source.getChildFile(name).getFullPathName());
    }
    if (!LoadPalette(system.getChildFile("GlobalColors.dat")))
        return fail("cannot read colours from", system.getChildFile("GlobalColors.dat").getFullPathName());
    for (SkinImage const& entry : kSkinImages)
        if (!writePicture(entry.path, entry.width, entry.height, entry.paint, system))
            return fail("cannot write", system.getChildFile(entry.path).getFullPathName());
    // Sliders, meters and pots come as a list: the pot's strip is many pictures.
    for (SkinPicture const& entry : SliderSkinPictures())
        if (!writePicture(entry.path, entry.width, entry.height, entry.paint, system))
            return fail("cannot write", system.getChildFile(entry.path).getFullPathName());
    ReleaseSkinFonts();

    if (!PackResourceFolder(system, output.getChildFile("System.rsc")))
        return fail("cannot pack", output.getChildFile("System.rsc").getFullPathName());
    return 0;
}
