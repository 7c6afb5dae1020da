#pragma once
// Finds a program's shown window on an X display by its title. The X headers behind it
// (XUser.h) declare XImage and XPoint of their own, which clash with the framework's, so
// test files that use the framework reach them only through this.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WindowManager;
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
    // Presses the key with the modifier (both X keysyms) held, as Ctrl+Q is typed.
    void PressChord(unsigned long modifier, unsigned long keysym);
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

    // Takes what is at (x, y) with the mouse, moves it to (toX, toY) and lets go.
    void Drag(int x, int y, int toX, int toY);

    // ---- Under a window manager ----------------------------------------------------------
    // Whether openbox is installed (cases that need it fail without it).
    static bool WindowManagerAvailable();
    // Starts openbox on the display, with its settings and output in `folder`; whether it
    // took the screen within ms. It ends with this object, before the display.
    bool StartWindowManager(std::string const& folder, int ms);
    std::string WindowManagerOutput() const;
    // The shown window of that title (its X id), waiting at most ms; 0 when none. Kept by a
    // test for the time its window is minimised, when no search by title finds it.
    unsigned long WindowOf(std::string const& title, int ms);
    // As the window manager keeps the window: shown (its state normal, on the screen, not
    // hidden) or minimised (its state iconic, off the screen, hidden).
    bool Shown(unsigned long window);
    bool Minimised(unsigned long window);
    // The names of the atoms a list property of the window holds (_NET_WM_STATE,
    // _NET_WM_ALLOWED_ACTIONS, _NET_WM_WINDOW_TYPE); its 32-bit values (WM_NORMAL_HINTS,
    // _NET_FRAME_EXTENTS); the window it is kept above (WM_TRANSIENT_FOR), 0 when none.
    std::vector<std::string> Atoms(unsigned long window, std::string const& property);
    std::vector<long> Numbers(unsigned long window, std::string const& property);
    unsigned long TransientFor(unsigned long window);
    // Whether the frame holding `upper` stands above the one holding `lower`.
    bool IsAbove(unsigned long upper, unsigned long lower);
    // Asks the window manager to do something with the window, as a task bar or a pager
    // does (WM_CHANGE_STATE, _NET_ACTIVE_WINDOW, _NET_CLOSE_WINDOW).
    void AskWindowManager(unsigned long window, std::string const& message, std::vector<long> const& data);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(unsigned long window);
    // Whether the window manager has handled, within ms, all that was sent to it before.
    bool WindowManagerCaughtUp(int ms);

    // Does what a window manager does first when it takes a window that shows, and no
    // more: makes a frame of its own in the corner of the screen, not shown, puts the window
    // into it and, for a frame with a title bar `titleBar` high, moves it below that. The
    // window waits there, off the screen, as long as this object lives. False where that
    // could not be done.
    bool TakeIntoUnplacedFrame(unsigned long window, int titleBar);

private:
    class RootWatch;
    class CornerFrame;
    std::unique_ptr<XUser> m_User;
    std::unique_ptr<RootWatch> m_RootWatch;
    std::unique_ptr<CornerFrame> m_CornerFrame;
    std::unique_ptr<WindowManager> m_Manager; // ends before the display
    std::string m_Display;
    unsigned long m_Cover = 0;
};
