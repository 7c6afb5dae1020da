#pragma once
// The one door from our texts to the toolkit's text type. Our texts are 8-bit with no
// encoding: what is not strict UTF-8 is read as 8-bit text here, not left to the toolkit,
// whose plain char constructor reads every byte as ASCII (and asserts on the rest), and
// whose UTF-8 reading, as shipped, sized its buffer from the decoded characters and copied
// the raw bytes (the build patches that; see juce/patches). So no text of ours reaches juce::String any other way than through here;
// scripts/check-toolkit-text.sh fails the build's checks when code does.

#include <cstddef>

namespace juce { class String; }

// Strict UTF-8 is read as UTF-8, anything else byte for byte (each byte the character of
// that code). A null text counts as empty.
juce::String ToJuceString(char const* text);
juce::String ToJuceString(char const* text, size_t length);

// Each byte as the character of that code, whatever the bytes are: for texts that must come
// back from the toolkit byte for byte (stored settings). A null text counts as empty.
juce::String EightBitToJuceString(char const* text);
