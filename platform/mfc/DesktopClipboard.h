#pragma once
// The desktop's clipboard, the X display's CLIPBOARD selection, as the edit boxes cut,
// copy and paste with it: one connection of its own to the display, read on the toolkit's
// message thread when another program asks for what this one copied; nothing polls.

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
    // The clipboard's text as UTF-8 (bytes that are not UTF-8 read a byte a character);
    // empty when nobody holds it, its holder offers no text, or does not answer within
    // kAnswerMs: the program waits for the answer, and no longer than that.
    std::string Get();

    static constexpr int kAnswerMs = 1000;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;  // shared with the loop's callbacks, which may outlive it
};
