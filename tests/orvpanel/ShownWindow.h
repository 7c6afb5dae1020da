#pragma once
// Finds a program's shown window on an X display by its title. The X headers behind it
// (XUser.h) declare XImage and XPoint of their own, which clash with the framework's, so
// test files that use the framework reach them only through this.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XUser;

class ShownWindowFinder
{
public:
    struct Place
    {
        bool found = false;
        int x = 0, y = 0, width = 0, height = 0; // on the screen
    };

    explicit ShownWindowFinder(std::string const& display);
    ~ShownWindowFinder();
    // False where libX11 or libXtst is missing.
    bool Usable() const;
    // The shown window of that title, waiting at most ms for it.
    Place WaitFor(std::string const& title, int ms);
    // Whether no shown window has that title within ms.
    bool WaitUntilGone(std::string const& title, int ms);
    // Another program's window over that part of the screen, raised above the rest.
    void Cover(int x, int y, int width, int height);
    // Whether the shown window of that title stands above the last cover, within ms.
    bool WaitUntilAboveCover(std::string const& title, int ms);
    // Moves the shown window of that title, as a window manager does when the user drags
    // it; false when there is none.
    bool Move(std::string const& title, int x, int y);
    // A left click at that point of the screen, as the user's mouse makes it.
    void Click(int x, int y);
    // The colours (0xRRGGBB) of a part of the screen, row by row, as shown now.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height);
    // Gives the shown window of that title the keyboard, as a click on it or a window manager
    // does; false when there is none.
    bool Focus(std::string const& title);
    // Presses Alt+F3, Escape or the up arrow, through X to the window that has the keyboard.
    void PressAltF3();
    void PressEscape();
    void PressUp();
    // Presses and lets go of the key (an X keysym), with Shift held when asked.
    void PressKey(unsigned long keysym, bool shift = false);
    // Gives the keyboard to another program's window for a moment, then back to the shown
    // window of that title, as Alt+Tab there and back does: the keys of letGo (X keysyms)
    // are pressed where the keyboard is and let go there, those of pressed are pressed there
    // and still held on the way back (LetGoOf lets go of them). False when the keyboard did
    // not come back.
    bool AwayAndBack(std::string const& title, std::vector<unsigned long> const& letGo,
                     std::vector<unsigned long> const& pressed = {});
    void LetGoOf(unsigned long keysym);
    // Moves the pointer to that point of the screen, as the user's mouse does.
    void MovePointer(int x, int y);
    // Makes the window manager's close-request atoms (before a program starts), then asks
    // the window of that title to close as a window manager's close box does.
    void PrepareCloseRequests();
    bool RequestClose(std::string const& title, int ms);

    // Starts listening on the screen for a window's request to be minimised (before the
    // click that asks it); then whether the window of that title asked within ms. Without a
    // window manager nobody minimises the window, so the request is what a test sees.
    bool WatchMinimiseRequests();
    bool WaitForMinimiseRequest(std::string const& title, int ms);

private:
    class RootWatch;
    std::unique_ptr<XUser> m_User;
    std::unique_ptr<RootWatch> m_RootWatch;
    std::string m_Display;
    unsigned long m_Cover = 0;
};
