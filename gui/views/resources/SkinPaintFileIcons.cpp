/*
 * Builds the 16 by 16 pictures of the file browser's rows as SkinPicture entries: a path below
 * "Skins/Skin1/Images/FileDialog/" and a lambda that calls one of three painters, for a page, a
 * folder or a volume. No painting happens when the list is built; each lambda runs later, when the
 * picture is written. The pages share kPaper and kInk and differ only in their tag colour, their
 * count of text lines and the note mark.
 */
#include "SkinPaintFileIcons.h"

#include "SkinPaint.h"
#include "runtime/XToolkitText.h"

namespace {

using Area = juce::Rectangle<float>;

// Paper fill and ink outline shared by the pages and the volume boxes, so the icons of different
// kinds match.
juce::Colour const kPaper(0xfff7f8fa);
juce::Colour const kInk(0xff5a6470);

// A page with a folded corner; mark paints what the page shows.
void paintPage(juce::Graphics& g, Area r, juce::Colour tag, int lines, bool note)
{
    // On a 16 by 16 area this gives an 11 by 15 page at (2.5, 0.5), so the folded corner spans x
    // 9.5 to 13.5.
    Area const page = r.reduced(2.5f, 0.5f);
    float const fold = 4.0f;
    juce::Path outline;
    outline.startNewSubPath(page.getX(), page.getY());
    outline.lineTo(page.getRight() - fold, page.getY());
    outline.lineTo(page.getRight(), page.getY() + fold);
    outline.lineTo(page.getRight(), page.getBottom());
    outline.lineTo(page.getX(), page.getBottom());
    outline.closeSubPath();
    g.setColour(kPaper);
    g.fillPath(outline);
    g.setColour(kInk);
    g.strokePath(outline, juce::PathStrokeType(1.0f));
    // These two strokes draw the fold's crease inside the cut corner.
    g.drawLine(page.getRight() - fold, page.getY(), page.getRight() - fold, page.getY() + fold, 1.0f);
    g.drawLine(page.getRight() - fold, page.getY() + fold, page.getRight(), page.getY() + fold, 1.0f);
    g.setColour(kInk.withAlpha(0.6f));
    for (int i = 0; i < lines; ++i) {
        // Lines start 6 below the page top, 2 apart: with 4 lines they fall at y 6.5, 8.5, 10.5
        // and 12.5, leaving 1-pixel gaps.
        float const y = page.getY() + 6.0f + 2.0f * static_cast<float>(i);
        g.drawLine(page.getX() + 2.0f, y, page.getRight() - 2.0f, y, 1.0f);
    }
    // A note head near the bottom left, a stem up to 5 below the top, then a short flag to the
    // right.
    if (note) {
        g.setColour(juce::Colour(0xff2f6fc0));
        g.fillEllipse(page.getX() + 2.0f, page.getBottom() - 5.0f, 4.0f, 3.0f);
        g.drawLine(page.getX() + 5.5f, page.getBottom() - 3.5f, page.getX() + 5.5f, page.getY() + 5.0f, 1.2f);
        g.drawLine(page.getX() + 5.5f, page.getY() + 5.0f, page.getX() + 8.5f, page.getY() + 6.5f, 1.2f);
    }
    // A transparent tag, as the plain pages pass, skips the band. Otherwise the band covers y 10.5
    // to 14, below the two lines (6.5 and 8.5) that the tagged pages draw.
    if (!tag.isTransparent()) {
        g.setColour(tag);
        g.fillRect(page.getX() + 1.5f, page.getBottom() - 5.0f, page.getWidth() - 3.0f, 3.5f);
    }
}

void paintFolder(juce::Graphics& g, Area r)
{
    // On 16 by 16 the body is 15 by 9 at (0.5, 4.5). The darker tab starts 2 above it and is drawn
    // first, so the body hides its lower half.
    Area const body = r.reduced(0.5f, 2.5f).withTrimmedTop(2.0f);
    juce::Colour const manila(0xffe9b949);
    g.setColour(manila.darker(0.15f));
    g.fillRoundedRectangle(body.getX(), body.getY() - 2.0f, 6.0f, 4.0f, 1.0f);
    g.setColour(manila);
    g.fillRoundedRectangle(body, 1.5f);
    g.setColour(manila.darker(0.45f));
    g.drawRoundedRectangle(body, 1.5f, 1.0f);
}

// A box standing for a volume, with a mark for its kind.
enum class Volume { Disk, Network, Disc, Floppy, Usb };

void paintVolume(juce::Graphics& g, Area r, Volume kind)
{
    // Ink is set first because the network case sets no colour of its own.
    g.setColour(kInk);
    switch (kind) {
    case Volume::Disk: {
        Area const box = r.reduced(0.5f, 4.0f);
        g.setColour(juce::Colour(0xffb8c0c8));
        g.fillRoundedRectangle(box, 1.5f);
        g.setColour(kInk);
        g.drawRoundedRectangle(box, 1.5f, 1.0f);
        g.setColour(juce::Colour(0xff3fb950));
        g.fillEllipse(box.getRight() - 4.0f, box.getCentreY() - 1.0f, 2.0f, 2.0f);
        break;
    }
    case Volume::Network:
        // The screen box is 10 by 8 at (3, 1.5), so it ends at y 9.5, where the stem starts. The
        // stem drops to a base line at y 13.5.
        g.drawRect(r.reduced(3.0f, 1.5f).withHeight(8.0f), 1.0f);
        g.drawLine(r.getCentreX(), 9.5f, r.getCentreX(), 13.5f, 1.0f);
        g.drawLine(2.0f, 13.5f, r.getRight() - 2.0f, 13.5f, 1.0f);
        break;
    case Volume::Disc: {
        Area const disc = r.reduced(1.0f);
        g.setColour(juce::Colour(0xffd9dee4));
        g.fillEllipse(disc);
        g.setColour(kInk);
        g.drawEllipse(disc, 1.0f);
        // The disc's 4 by 4 centre hole.
        g.drawEllipse(disc.withSizeKeepingCentre(4.0f, 4.0f), 1.0f);
        break;
    }
    case Volume::Floppy: {
        Area const body = r.reduced(1.5f);
        g.setColour(juce::Colour(0xff4a5a70));
        g.fillRect(body);
        g.setColour(kPaper);
        // Two paper cut-outs on the dark body: the shutter at the top and the label at the bottom.
        g.fillRect(body.getX() + 3.0f, body.getY(), body.getWidth() - 6.0f, 4.5f);
        g.fillRect(body.getX() + 2.0f, body.getBottom() - 5.0f, body.getWidth() - 4.0f, 5.0f);
        break;
    }
    case Volume::Usb: {
        // The stick is 8 wide at x 4, from y 4.5 down. The connector starts at y 0.5 and is 4
        // high, so it meets the stick's top.
        Area const stick = r.reduced(4.0f, 0.5f).withTrimmedTop(4.0f);
        g.setColour(juce::Colour(0xff2f6fc0));
        g.fillRoundedRectangle(stick, 1.5f);
        g.setColour(kInk);
        g.drawRect(stick.getX() + 1.5f, r.getY() + 0.5f, stick.getWidth() - 3.0f, 4.0f, 1.0f);
        break;
    }
    }
}

// Every file icon is 16 by 16; only its name below the FileDialog folder varies.
SkinPicture icon(char const* name, std::function<void(juce::Graphics&, Area)> paint)
{
    return {"Skins/Skin1/Images/FileDialog/" + ToJuceString(name), 16, 16, std::move(paint)};
}

} // namespace

std::vector<SkinPicture> FileIconSkinPictures()
{
    // Transparent black is the value paintPage tests to leave out the tag band.
    juce::Colour const none = juce::Colours::transparentBlack;
    return {
        icon("genericFileSmall2.png", [none](juce::Graphics& g, Area r) { paintPage(g, r, none, 4, false); }),
        icon("genericFileSmall3.png", [none](juce::Graphics& g, Area r) { paintPage(g, r, none, 0, false); }),
        icon("genericqzm.png", [](juce::Graphics& g, Area r) { paintPage(g, r, juce::Colour(0xffc0392b), 2, false); }),
        icon("qzmSession.png", [](juce::Graphics& g, Area r) { paintPage(g, r, juce::Colour(0xff8e44ad), 2, false); }),
        icon("q6mSession.png", [](juce::Graphics& g, Area r) { paintPage(g, r, juce::Colour(0xff16a085), 2, false); }),
        icon("session.png", [](juce::Graphics& g, Area r) { paintPage(g, r, juce::Colour(0xffd35400), 2, false); }),
        icon("media.png", [none](juce::Graphics& g, Area r) { paintPage(g, r, none, 0, true); }),
        icon("folderSmall.png", [](juce::Graphics& g, Area r) { paintFolder(g, r); }),
        icon("hd.png", [](juce::Graphics& g, Area r) { paintVolume(g, r, Volume::Disk); }),
        icon("network.png", [](juce::Graphics& g, Area r) { paintVolume(g, r, Volume::Network); }),
        icon("cd.png", [](juce::Graphics& g, Area r) { paintVolume(g, r, Volume::Disc); }),
        icon("floppy.png", [](juce::Graphics& g, Area r) { paintVolume(g, r, Volume::Floppy); }),
        icon("usb.png", [](juce::Graphics& g, Area r) { paintVolume(g, r, Volume::Usb); }),
    };
}
