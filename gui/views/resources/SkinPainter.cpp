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
#include "SkinPaintFileIcons.h"

#include "gui/views/resources/ResourcePack.h"
#include "runtime/XToolkitText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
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

// ---- Scroll bars and scaler bars -------------------------------------------------------
// One look for both: a quiet track, a rounded knob in the separator's grey, chevron
// arrows in the label colour; a pressed arrow sits on the accent with a white chevron.

enum class Towards { Up, Down, Left, Right };

void drawChevron(juce::Graphics& g, juce::Rectangle<float> r, Towards towards, juce::Colour colour)
{
    juce::Rectangle<float> const m = r.withSizeKeepingCentre(r.getWidth() * 0.36f, r.getHeight() * 0.36f);
    juce::Path path;
    switch (towards) {
    case Towards::Up:
        path.startNewSubPath(m.getX(), m.getBottom() - m.getHeight() * 0.2f);
        path.lineTo(m.getCentreX(), m.getY() + m.getHeight() * 0.2f);
        path.lineTo(m.getRight(), m.getBottom() - m.getHeight() * 0.2f);
        break;
    case Towards::Down:
        path.startNewSubPath(m.getX(), m.getY() + m.getHeight() * 0.2f);
        path.lineTo(m.getCentreX(), m.getBottom() - m.getHeight() * 0.2f);
        path.lineTo(m.getRight(), m.getY() + m.getHeight() * 0.2f);
        break;
    case Towards::Left:
        path.startNewSubPath(m.getRight() - m.getWidth() * 0.2f, m.getY());
        path.lineTo(m.getX() + m.getWidth() * 0.2f, m.getCentreY());
        path.lineTo(m.getRight() - m.getWidth() * 0.2f, m.getBottom());
        break;
    case Towards::Right:
        path.startNewSubPath(m.getX() + m.getWidth() * 0.2f, m.getY());
        path.lineTo(m.getRight() - m.getWidth() * 0.2f, m.getCentreY());
        path.lineTo(m.getX() + m.getWidth() * 0.2f, m.getBottom());
        break;
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Colour scrollTrack()
{
    return Palette().window.darker(0.04f);
}

void paintScrollArrow(juce::Graphics& g, juce::Rectangle<float> r, Towards towards, bool pressed)
{
    SkinPalette const& p = Palette();
    g.setColour(scrollTrack());
    g.fillRect(r);
    if (pressed) {
        g.setColour(p.accent);
        g.fillRoundedRectangle(r.reduced(1.5f), 3.0f);
    }
    drawChevron(g, r, towards, pressed ? p.accentText : p.label);
}

// The knob: a pill across the middle of the bar, inset from its long sides.
void paintScrollKnob(juce::Graphics& g, juce::Rectangle<float> r, bool horizontal)
{
    SkinPalette const& p = Palette();
    juce::Rectangle<float> const pill = horizontal ? r.reduced(1.0f, 3.5f) : r.reduced(3.5f, 1.0f);
    float const radius = (horizontal ? pill.getHeight() : pill.getWidth()) / 2.0f;
    g.setColour(p.separator.darker(0.18f));
    g.fillRoundedRectangle(pill, radius);
    g.setColour(p.separator.darker(0.40f));
    g.drawRoundedRectangle(pill.reduced(0.5f), radius, 1.0f);
}

void paintScrollTrack(juce::Graphics& g, juce::Rectangle<float> r, bool horizontal)
{
    g.setColour(scrollTrack());
    g.fillRect(r);
    g.setColour(Palette().separator.withAlpha(0.55f));
    if (horizontal)
        g.fillRect(r.withHeight(1.0f));
    else
        g.fillRect(r.withWidth(1.0f));
}

// A piece of the scaler's knob: both ends rounded off (start, end) or straight (middle),
// drawn over the track so the pieces join.
enum class NubPiece { Start, Middle, End };
void paintScalerNub(juce::Graphics& g, juce::Rectangle<float> r, bool horizontal, NubPiece piece)
{
    paintScrollTrack(g, r, horizontal);
    SkinPalette const& p = Palette();
    juce::Rectangle<float> pill = horizontal ? r.reduced(0.0f, 3.5f) : r.reduced(3.5f, 0.0f);
    float const radius = (horizontal ? pill.getHeight() : pill.getWidth()) / 2.0f;
    // Extend the straight side past the piece so only the far end rounds off.
    float const reach = radius + 2.0f;
    if (piece == NubPiece::Start)
        pill = horizontal ? pill.withWidth(pill.getWidth() + reach) : pill.withHeight(pill.getHeight() + reach);
    else if (piece == NubPiece::End)
        pill = horizontal ? pill.withX(pill.getX() - reach).withWidth(pill.getWidth() + reach)
                          : pill.withY(pill.getY() - reach).withHeight(pill.getHeight() + reach);
    else
        pill = horizontal ? pill.expanded(reach, 0.0f) : pill.expanded(0.0f, reach);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(r.toNearestInt());
    g.setColour(p.separator.darker(0.18f));
    g.fillRoundedRectangle(pill, radius);
    g.setColour(p.separator.darker(0.40f));
    g.drawRoundedRectangle(pill.reduced(0.5f), radius, 1.0f);
}

struct SkinImage
{
    char const* path; // below the system folder
    int width;
    int height;
    void (*paint)(juce::Graphics&, juce::Rectangle<float>);
};

// The ends of the spinner's picture layout: a dark cap with "-" on the left and "+" on
// the right, rounded on the outer side; lit while pressed.
void paintSpinnerEnd(juce::Graphics& g, juce::Rectangle<float> area, bool plus, bool lit)
{
    juce::Rectangle<float> const body = area.reduced(0.5f);
    juce::Path cap;
    cap.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), body.getHeight(), 5.0f, 5.0f, !plus, plus,
                            !plus, plus);
    juce::Colour const top = lit ? juce::Colour(96, 104, 108) : juce::Colour(70, 76, 79);
    juce::Colour const bottom = lit ? juce::Colour(60, 66, 69) : juce::Colour(30, 33, 35);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillPath(cap);
    g.setColour(juce::Colour(10, 10, 10));
    g.strokePath(cap, juce::PathStrokeType(1.0f));
    juce::Colour const glyph = lit ? juce::Colour(255, 214, 90) : juce::Colour(222, 226, 228);
    juce::Point<float> const c = body.getCentre();
    float const arm = std::min(body.getWidth(), body.getHeight()) * 0.22f;
    g.setColour(glyph);
    g.fillRect(juce::Rectangle<float>(c.x - arm, c.y - 1.0f, 2.0f * arm, 2.0f));
    if (plus)
        g.fillRect(juce::Rectangle<float>(c.x - 1.0f, c.y - arm, 2.0f, 2.0f * arm));
}

using Area = juce::Rectangle<float>;
juce::String audioLabel()
{
    return ToJuceString("Audio Setup\xe2\x80\xa6");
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
    // The spinner's picture ends.
    {"Skins/Skin1/Images/Widgets/plusMinusBox/plusMinusBoxLeft.png", 20, 24,
     [](juce::Graphics& g, Area r) { paintSpinnerEnd(g, r, false, false); }},
    {"Skins/Skin1/Images/Widgets/plusMinusBox/plusMinusBoxLeftLit.png", 20, 24,
     [](juce::Graphics& g, Area r) { paintSpinnerEnd(g, r, false, true); }},
    {"Skins/Skin1/Images/Widgets/plusMinusBox/plusMinusBoxRight.png", 20, 24,
     [](juce::Graphics& g, Area r) { paintSpinnerEnd(g, r, true, false); }},
    {"Skins/Skin1/Images/Widgets/plusMinusBox/plusMinusBoxRightLit.png", 20, 24,
     [](juce::Graphics& g, Area r) { paintSpinnerEnd(g, r, true, true); }},
    // The title bar of views that draw a window's decoration: two caps and a middle band
    // wide enough for any title bar, drawn unscaled between them.
    {"Skins/Skin1/Images/widgets/windowBg/titleBarLeft.png", 10, 22,
     [](juce::Graphics& g, Area r) { DrawTitleBarPiece(g, r, TitleBarPiece::Left); }},
    {"Skins/Skin1/Images/widgets/windowBg/titleBarRight.png", 12, 22,
     [](juce::Graphics& g, Area r) { DrawTitleBarPiece(g, r, TitleBarPiece::Right); }},
    {"Skins/Skin1/Images/widgets/windowBg/titleBarMid.png", 640, 22,
     [](juce::Graphics& g, Area r) { DrawTitleBarPiece(g, r, TitleBarPiece::Middle); }},
    // Scroll bars: the knob and the arrows, each arrow also pressed ("L").
    {"Skins/Skin1/Images/winframe/scrollthumb.bmp", 16, 40,
     [](juce::Graphics& g, Area r) { paintScrollKnob(g, r, false); }},
    {"Skins/Skin1/Images/winframe/scrollthumbh.bmp", 40, 16,
     [](juce::Graphics& g, Area r) { paintScrollKnob(g, r, true); }},
    {"Skins/Skin1/Images/winframe/scrollup.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Up, false); }},
    {"Skins/Skin1/Images/winframe/scrollupL.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Up, true); }},
    {"Skins/Skin1/Images/winframe/scrolldown.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Down, false); }},
    {"Skins/Skin1/Images/winframe/scrolldownL.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Down, true); }},
    {"Skins/Skin1/Images/winframe/scrollleft.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Left, false); }},
    {"Skins/Skin1/Images/winframe/scrollleftL.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Left, true); }},
    {"Skins/Skin1/Images/winframe/scrollright.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Right, false); }},
    {"Skins/Skin1/Images/winframe/scrollrightL.bmp", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Right, true); }},
    // Scaler bars drawn from pictures: arrows, the track tile and the knob's caps and tile.
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollRightArrow.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Right, false); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollRightArrowLit.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Right, true); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollLeftArrow.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Left, false); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollLeftArrowLit.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Left, true); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollMidTile.png", 8, 16,
     [](juce::Graphics& g, Area r) { paintScrollTrack(g, r, true); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollNubLeft.png", 8, 16,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, true, NubPiece::Start); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollNubRight.png", 8, 16,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, true, NubPiece::End); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/horizScroll/horizScrollNubMidTile.png", 4, 16,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, true, NubPiece::Middle); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollBtmArrow.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Down, false); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollBtmArrowLit.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Down, true); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollTopArrow.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Up, false); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollTopArrowLit.png", 16, 16,
     [](juce::Graphics& g, Area r) { paintScrollArrow(g, r, Towards::Up, true); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollMidTile.png", 16, 8,
     [](juce::Graphics& g, Area r) { paintScrollTrack(g, r, false); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollNubTop.png", 16, 8,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, false, NubPiece::Start); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollNubBtm.png", 16, 8,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, false, NubPiece::End); }},
    {"Skins/Skin1/Images/Widgets/scrollBars/vertScroll/vertScrollNubMidTile.png", 16, 4,
     [](juce::Graphics& g, Area r) { paintScalerNub(g, r, false, NubPiece::Middle); }},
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
    // Texts of the skin written by hand (the dialogs' templates) are packed as they stand.
    juce::File const skins = source.getChildFile("Skins");
    if (skins.isDirectory() && !skins.copyDirectoryTo(system.getChildFile("Skins")))
        return fail("cannot copy", skins.getFullPathName());
    if (!LoadPalette(system.getChildFile("GlobalColors.dat")))
        return fail("cannot read colours from", system.getChildFile("GlobalColors.dat").getFullPathName());
    for (SkinImage const& entry : kSkinImages)
        if (!writePicture(entry.path, entry.width, entry.height, entry.paint, system))
            return fail("cannot write", system.getChildFile(entry.path).getFullPathName());
    // Sliders, meters and pots come as a list: the pot's strip is many pictures.
    for (SkinPicture const& entry : SliderSkinPictures())
        if (!writePicture(entry.path, entry.width, entry.height, entry.paint, system))
            return fail("cannot write", system.getChildFile(entry.path).getFullPathName());
    // The file browser's row pictures.
    for (SkinPicture const& entry : FileIconSkinPictures())
        if (!writePicture(entry.path, entry.width, entry.height, entry.paint, system))
            return fail("cannot write", system.getChildFile(entry.path).getFullPathName());
    ReleaseSkinFonts();

    if (!PackResourceFolder(system, output.getChildFile("System.rsc")))
        return fail("cannot pack", output.getChildFile("System.rsc").getFullPathName());
    return 0;
}
