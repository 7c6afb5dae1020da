#pragma once
// The fonts the toolkit finds. A font path (JUCE_FONT_PATH) names the only folders it scans;
// one that holds no font is said once, on standard error and in the log when there is one,
// as soon as a program first asks for the toolkit's fonts (with none in any of them the
// toolkit scans the system's folders instead, so that text is drawn at all). Both panels call
// this before their first text.

// Scans the toolkit's fonts if that has not happened yet, and says each folder of the font
// path in which none was found; the second and later calls say nothing.
void XSayFontFoldersWithoutFonts();
