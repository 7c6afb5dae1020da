#pragma once
// The drawing vocabulary of the framework's skin: its palette (read from the skin's own
// GlobalColors.dat), its fonts (the views' fonts) and the shapes its pictures are made of.
// Every picture of the skin is painted from these, so the pictures agree with each other
// and with what the views draw in code.

#include <juce_graphics/juce_graphics.h>

struct SkinPalette
{
    juce::Colour window;        // windowBackground
    juce::Colour titlebar;      // windowTitlebar
    juce::Colour text;          // windowTitleText
    juce::Colour label;         // label
    juce::Colour secondaryText; // quiet captions, as the version text
    juce::Colour accent;        // buttonLit
    juce::Colour accentText;    // buttonTextLit
    juce::Colour face;          // buttonDim
    juce::Colour faceText;      // buttonText
    juce::Colour card;          // listBack
    juce::Colour separator;     // listFore
    juce::Colour border;        // the window's outline
    juce::Colour close;         // closeButtonDim
    juce::Colour closeHit;      // closeButtonLit
    juce::Colour minimise;
};

// Reads the palette from a colour file; false when the file lacks a colour it needs.
bool LoadPalette(juce::File const& colours);
SkinPalette const& Palette();

// The skin's face at a framework size (pixel height size * 12 / 10).
juce::Font SkinFont(int size, bool bold);
// Frees the fonts the pictures were drawn with.
void ReleaseSkinFonts();

void DrawText(juce::Graphics& g, juce::String const& text, juce::Font const& font, juce::Colour colour,
              juce::Rectangle<float> area, juce::Justification justification);
// A white panel with a hairline border and a soft drop shadow.
void DrawCard(juce::Graphics& g, juce::Rectangle<float> area);

enum class Glyph { Cross, Bar };
// A round title-bar button: a filled disc with a darker rim and its glyph; the hit state
// shows the glyph in white.
void DrawRoundButton(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, Glyph glyph, bool hit);
// A rounded push button with a centred label: light face, or accent face when hit.
void DrawPushButton(juce::Graphics& g, juce::Rectangle<float> area, juce::String const& label, bool hit);

// A piece of a three-piece title bar: the left or right cap (its outer top corner rounded)
// or the middle band that runs between them; a soft top-to-bottom shade in the title-bar
// colour with the window's outline at the top and a separator at the bottom.
enum class TitleBarPiece { Left, Middle, Right };
void DrawTitleBarPiece(juce::Graphics& g, juce::Rectangle<float> area, TitleBarPiece piece);

enum class ToggleLook { Off, On, Pressed };
void DrawRadio(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look);
void DrawCheckBox(juce::Graphics& g, juce::Rectangle<float> area, ToggleLook look);
