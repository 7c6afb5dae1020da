#pragma once
// What the panel's window shows, checked alike on a window rendered off-screen and on a
// screenshot of the running program: the skin's background where no control covers it,
// the close and minimise buttons, the radio pair, the audio set-up button and the version
// text, each at its place.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

// The window's content starts one pixel inside it.
constexpr int kPanelInset = 1;

// Pixels of the picture's opaque part that the image does not show at (x, y); its
// translucent edges blend with what lies behind and are not compared.
inline int PictureMismatches(juce::Image const& shown, juce::Image const& picture, int x, int y)
{
    int wrong = 0;
    for (int py = 0; py < picture.getHeight(); ++py)
        for (int px = 0; px < picture.getWidth(); ++px) {
            juce::Colour const want = picture.getPixelAt(px, py);
            if (want.getAlpha() == 255 && shown.getPixelAt(x + px, y + py).getARGB() != want.getARGB())
                ++wrong;
        }
    return wrong;
}

// Checks the image, whose window content starts at (left, top); `picture` gives the skin's
// picture of a name.
template <class Picture>
void ExpectPanelLook(juce::Image const& shown, int left, int top, Picture picture)
{
    juce::Image const background = picture("bg.png");
    ASSERT_TRUE(background.isValid());
    for (auto [x, y] : {std::pair{100, 100}, {278, 70}, {450, 400}, {20, 300}, {300, 360}})
        EXPECT_EQ(background.getPixelAt(x, y).getARGB(), shown.getPixelAt(left + x, top + y).getARGB())
            << x << "," << y;

    struct Piece
    {
        char const* picture;
        int x, y;
    } const pieces[] = {
        {"btn_x_lit.png", 25, 10},      {"btn_min_norm.png", 49, 10},     {"btn_rad_lit.png", 228, 177},
        {"btn_rad_dim.png", 228, 207}, {"btn_audi_norm.png", 170, 293},
    };
    for (Piece const& p : pieces) {
        juce::Image const image = picture(p.picture);
        ASSERT_TRUE(image.isValid()) << p.picture;
        EXPECT_EQ(0, PictureMismatches(shown, image, left + p.x, top + p.y)) << p.picture;
    }

    // The version text: dark grey glyphs inside its rectangle over the background.
    int glyphPixels = 0;
    for (int y = 430; y < 440; ++y)
        for (int x = 485; x < 537; ++x) {
            juce::Colour const c = shown.getPixelAt(left + x, top + y);
            if (c.getRed() < 180 && std::abs(c.getRed() - c.getBlue()) < 24)
                ++glyphPixels;
        }
    EXPECT_GT(glyphPixels, 20);
}
