#pragma once
// The desktop's clipboard, the X display's CLIPBOARD selection, as the edit boxes cut,
// copy and paste with it: one connection of its own to the display, read on the toolkit's
// message thread when another program asks for what this one copied; nothing polls.

#include <cstddef>
#include <memory>
#include <string>

class DesktopClipboard {
public:
    DesktopClipboard();
    ~DesktopClipboard();
    DesktopClipboard(const DesktopClipboard&) = delete;
    DesktopClipboard& operator=(const DesktopClipboard&) = delete;

    // Takes the clipboard with `text` (UTF-8): other programs get it as UTF8_STRING, or as
    // STRING (Latin-1, '?' for what that lacks), until one of them takes the clipboard.
    void Put(const std::string& text);
    // What a paste of the clipboard's text gives a single-line edit box with room for
    // `most` - 1 bytes (AfxPastedLine): no more of the text is read than that needs.
    // Empty when nobody holds the clipboard, its holder offers no text, or does not answer
    // within kAnswerMs: the program waits for the answer, and no longer than that. A
    // holder that did not answer in time is not asked again (the paste gives nothing at
    // once) while it holds the clipboard, until a late answer shows it answers again.
    std::string Get(size_t most);

    static constexpr int kAnswerMs = 1000;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;  // shared with the loop's callbacks, which may outlive it
};
