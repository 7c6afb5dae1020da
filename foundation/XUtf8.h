#pragma once
// Our texts are 8-bit with no encoding, but the toolkit's text type reads UTF-8 and trusts
// it: it sizes its buffer from the decoded characters and then copies the raw bytes, so an
// overlong or otherwise malformed sequence writes past the buffer, and its own validity
// test lets overlong forms through. Every text that reaches the toolkit from outside our
// own code (files, messages, the driver, the environment) passes through here first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when bytes[0, length) is UTF-8 in its strict form: every character in its shortest
// encoding, no surrogate halves (U+D800 to U+DFFF), nothing past U+10FFFF and no sequence
// cut short.
bool XIsStrictUtf8(char const* bytes, size_t length);

// UTF-8 the toolkit can take: the bytes unchanged when they are strict UTF-8; otherwise each
// byte read as the 8-bit character of that code. A null text counts as empty.
std::string XToTrustedUtf8(char const* bytes, size_t length);
std::string XToTrustedUtf8(char const* text);

// Each byte read as the 8-bit character of that code, as UTF-8: for texts that must come
// back from the toolkit byte for byte, whatever they hold. A null text counts as empty.
std::string XEightBitToUtf8(char const* bytes, size_t length);
std::string XEightBitToUtf8(char const* text);

// The way back: each character below 256 as its byte; any other character, and any byte
// that is not part of a strict UTF-8 sequence, as '?'.
std::string XUtf8ToEightBit(char const* bytes, size_t length);

// Appends the character (at most U+10FFFF) as UTF-8.
void XAppendUtf8(std::string& out, uint32_t character);

// Where each character of bytes[0, length) starts, then `length`: a text that is strict
// UTF-8 has a character per sequence, any other one a character per byte (as the toolkit is
// handed it), so an edit never splits what is drawn as one character.
std::vector<size_t> XCharacterStarts(char const* bytes, size_t length);

// The character of an XML numeric reference, given what lies between '&' and ';' ("#233",
// "#xE9" or "#XE9", at most 8 digits); false for anything else. The code is not checked.
bool XReadCharReference(std::string const& entity, uint32_t& code);
