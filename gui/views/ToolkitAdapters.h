#pragma once
// The places where the views' drawing meets a toolkit that differs from the one they were
// first written for: one function per difference, so each rule lives once.
//  - Text: the framework's texts are 8-bit; the toolkit wants Unicode. ToJuceString
//    (runtime/XToolkitText.h) reads valid UTF-8 as such, anything else byte for byte.
//  - Justification: a flags word carries framework bits above the toolkit's seven.
//  - Lines: the toolkit's lines are anti-aliased and centred on the coordinate; the
//    framework's one-pixel lines cover whole pixels, end points included.
//  - Images: the toolkit draws a source part through its 8-number drawImage; pictures are
//    decoded by content (PNG, JPEG), so a ".bmp" name holding a PNG still loads.

#include "foundation/XString.h"
#include "runtime/XToolkitText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>

XString FromJuceString(juce::String const& text);

// Only the toolkit's own bits (left 1 ... horizontally justified 64) of a flags word.
juce::Justification ToJustification(int32_t flags);

// A crisp line one pixel wide from (x1, y1) to (x2, y2), both ends included, in the
// context's current colour.
void FillPixelLine(juce::Graphics& g, int x1, int y1, int x2, int y2);

// Copies the source part of the image into the destination area, scaled when the sizes
// differ.
void DrawImagePart(juce::Graphics& g, juce::Image const& image,
                   juce::Rectangle<int> const& source, juce::Rectangle<int> const& dest);

// A picture from PNG or JPEG bytes, told by content; invalid for anything else, and when its
// header says it is larger than kMaxPictureSide either way.
juce::Image DecodeImage(void const* data, size_t size);
juce::Image DecodeImageFile(juce::File const& file);

// The largest picture on each side that is decoded at all: a skin's largest picture is a
// window's background, well inside it. The header says the size before anything is decoded,
// and a few hundred bytes of PNG can claim a gigabyte of pixels.
constexpr int64_t kMaxPictureSide = 4096;

// The size a picture's header gives, read without decoding (PNG, JPEG); false when the bytes
// start no such header. The stream is put back
// where it was.
bool ReadPictureSize(juce::InputStream& in, int64_t& width, int64_t& height);
bool ReadPictureSize(void const* data, size_t size, int64_t& width, int64_t& height);

// Caches that live for the whole program hold toolkit objects (fonts, images, cursors),
// which must be gone before the toolkit shuts down and checks for leaks. The release
// function runs once when the toolkit shuts down; registering it again is harmless.
void ReleaseAtToolkitShutdown(void (*release)());
