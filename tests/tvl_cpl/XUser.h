#pragma once
// A person at an X display, for tests that drive a program of its own on a virtual
// display: finds windows by title, gives one the keyboard, and types keys and clicks
// through the XTest extension, as real input. libX11 and libXtst are loaded at run
// time; Usable() is false where they are missing (such tests are skipped).

#include "WaitUntil.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class XUser {
public:
    explicit XUser(const std::string& displayName)
    {
        x11_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!x11_ || !xtst_ || !Load())
            return;
        display_ = open_(displayName.c_str());
    }
    ~XUser()
    {
        if (display_)
            close_(display_);
    }
    bool Usable() const { return display_ != nullptr; }

    struct Found {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;  // on the screen
    };

    // The shown window titled `title` (other than `besides`), waiting at most `ms` for it.
    Found WaitForWindow(const std::string& title, int ms, Window besides = 0)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            Found found;
            QuietErrors quiet(*this);
            if (Search(defaultRoot_(display_), title, found, besides))
                return found;
            if (std::chrono::steady_clock::now() >= until)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Whether no shown window is titled `title` (now).
    bool Gone(const std::string& title)
    {
        Found found;
        QuietErrors quiet(*this);
        return !Search(defaultRoot_(display_), title, found);
    }
    // Whether none is left within `ms`.
    bool WaitUntilGone(const std::string& title, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!Gone(title)) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // A plain window of this connection over that part of the screen, raised above the
    // others (what another program's window would do); it goes with the connection.
    Window Cover(int x, int y, int width, int height)
    {
        const Window root = defaultRoot_(display_);
        const Window cover = createSimpleWindow_(display_, root, x, y, static_cast<unsigned>(width),
                                                 static_cast<unsigned>(height), 0, 0, 0x404040);
        mapRaised_(display_, cover);
        sync_(display_, False);
        return cover;
    }

    // Takes a window Cover made off the screen again, as its program closing it does.
    void Uncover(Window cover)
    {
        destroyWindow_(display_, cover);
        sync_(display_, False);
    }

    // Whether the top-level window holding `upper` stands above the one holding `lower`.
    bool IsAbove(Window upper, Window lower)
    {
        QuietErrors quiet(*this);
        const Window root = defaultRoot_(display_);
        upper = TopLevel(upper, root);
        lower = TopLevel(lower, root);
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!queryTree_(display_, root, &r, &parent, &children, &count))
            return false;
        int upperAt = -1, lowerAt = -1;  // bottom to top
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == upper)
                upperAt = static_cast<int>(i);
            if (children[i] == lower)
                lowerAt = static_cast<int>(i);
        }
        if (children)
            free_(children);
        return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
    }

    // Whether some client of the display listens to the root window for any of the events
    // of `mask` (the server keeps every client's choice), waiting at most `ms` for one.
    bool WaitForRootListener(long mask, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            XWindowAttributes a{};
            if (attributes_(display_, defaultRoot_(display_), &a) && (a.all_event_masks & mask) != 0)
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Takes the selection `name` with a window of its own, as a notification area
    // ("_NET_SYSTEM_TRAY_S0") or another desktop service announces itself; held while
    // this object lives.
    void OwnSelection(const std::string& name)
    {
        const Window root = defaultRoot_(display_);
        const Window owner = createSimpleWindow_(display_, root, 0, 0, 1, 1, 0, 0, 0);
        setSelectionOwner_(display_, internAtom_(display_, name.c_str(), False), owner, CurrentTime);
        sync_(display_, False);
    }

    // Copies `bytes` as another program does: takes the clipboard (the CLIPBOARD
    // selection) and offers them as `type` ("UTF8_STRING", or "STRING" for Latin-1) and as
    // nothing else. Requests for them are answered by AnswerPaste, or taken by
    // PasteRequest and answered by Answer when the test chooses.
    void Copy(const std::string& bytes, const std::string& type)
    {
        if (clipboardWindow_ == 0)
            clipboardWindow_ = createSimpleWindow_(display_, defaultRoot_(display_), 0, 0, 1, 1, 0, 0, 0);
        copied_ = bytes;
        copiedAs_ = internAtom_(display_, type.c_str(), False);
        staged_ = 0;
        setSelectionOwner_(display_, internAtom_(display_, "CLIPBOARD", False), clipboardWindow_, CurrentTime);
        sync_(display_, False);
    }
    // Answers the requests for what Copy offered as they come, within `ms`, until one in
    // its type is given it (others are refused); false when none came in time.
    bool AnswerPaste(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        XEvent event{};
        while (NextEvent(until, event))
            if (event.type == SelectionRequest && Answer(event.xselectionrequest))
                return true;
        return false;
    }
    // The next request for what Copy offered, within `ms`, left unanswered: a holder that is
    // busy, or hangs. None when none came in time.
    std::optional<XSelectionRequestEvent> PasteRequest(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        XEvent event{};
        while (NextEvent(until, event))
            if (event.type == SelectionRequest)
                return event.xselectionrequest;
        return std::nullopt;
    }
    // The window of another program that holds the clipboard, waiting at most `ms` for
    // one; 0 when none does.
    Window ClipboardHolder(int ms)
    {
        const Atom clipboard = internAtom_(display_, "CLIPBOARD", False);
        Window holder = None;
        WaitUntil([&] {
            holder = getSelectionOwner_(display_, clipboard);
            return holder != None && holder != clipboardWindow_;
        }, ms);
        return holder != clipboardWindow_ ? holder : None;
    }
    // Puts what Copy offered on `requestor`, the window another program takes pastes in,
    // beforehand, under a name of the test's own: the answer to its next request for it
    // only renames that, so the text comes at once whatever its size. Writing 16 MiB
    // takes a loaded server longer than a program waits for an answer.
    void Stage(Window requestor)
    {
        Write(requestor, internAtom_(display_, "XUSER_STAGED", False));
        staged_ = requestor;
    }
    // Answers a request, as late as the caller likes: what Copy offered when it asks for
    // that form, else a refusal. Whether the text was given.
    bool Answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const bool given = request.target == copiedAs_ && request.property != None;
        if (given && staged_ == request.requestor) {
            // The staged text takes the asked property's place (which must exist for that).
            changeProperty_(display_, request.requestor, request.property, copiedAs_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(""), 0);
            Atom both[2] = {internAtom_(display_, "XUSER_STAGED", False), request.property};
            rotateProperties_(display_, request.requestor, both, 2, 1);
            staged_ = 0;
        } else if (given) {
            Write(request.requestor, request.property);
        }
        if (given)
            reply.xselection.property = request.property;
        sendEvent_(display_, request.requestor, False, NoEventMask, &reply);
        sync_(display_, False);
        return given;
    }
    // Whether the requester has taken what was given for `request`, within `ms`: the
    // property the text was put in is gone from its window.
    bool AnswerTaken(const XSelectionRequestEvent& request, int ms)
    {
        return WaitUntil([&] {
            QuietErrors quiet(*this);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            const bool read = getProperty_(display_, request.requestor, request.property, 0, 0, False,
                                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success;
            if (data)
                free_(data);
            return read && type == None;
        }, ms);
    }
    // Pastes as another program does, once some other program holds the clipboard: what
    // it gives as UTF8_STRING, waiting at most `ms` in all; nothing when it gives nothing.
    std::optional<std::string> Paste(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        const Atom clipboard = internAtom_(display_, "CLIPBOARD", False);
        if (!WaitUntil([&] {
                const Window holder = getSelectionOwner_(display_, clipboard);
                return holder != None && holder != clipboardWindow_;
            }, ms))
            return std::nullopt;
        if (clipboardWindow_ == 0)
            clipboardWindow_ = createSimpleWindow_(display_, defaultRoot_(display_), 0, 0, 1, 1, 0, 0, 0);
        const Atom utf8 = internAtom_(display_, "UTF8_STRING", False), into = internAtom_(display_, "XUSER_PASTED", False);
        convertSelection_(display_, clipboard, utf8, into, clipboardWindow_, CurrentTime);
        sync_(display_, False);
        XEvent event{};
        while (NextEvent(until, event)) {
            if (event.type != SelectionNotify || event.xselection.requestor != clipboardWindow_)
                continue;
            if (event.xselection.property == None)
                return std::nullopt;
            std::optional<std::string> text;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (getProperty_(display_, clipboardWindow_, into, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                             &count, &remaining, &data) == Success &&
                type == utf8 && format == 8)
                text = std::string(reinterpret_cast<const char*>(data), count);
            if (data)
                free_(data);
            return text;
        }
        return std::nullopt;
    }

    // Whether some client of the display has made the atom `name`; asking makes nothing.
    bool AtomExists(const std::string& name) { return internAtom_(display_, name.c_str(), True) != None; }

    // Makes the atoms of the window manager's close request. The toolkit only looks them
    // up, once, when it starts; where no window manager made them, a program started
    // after this call still takes the request.
    void PrepareCloseRequests()
    {
        internAtom_(display_, "WM_PROTOCOLS", False);
        internAtom_(display_, "WM_DELETE_WINDOW", False);
        sync_(display_, False);
    }

    // Asks `window` to close, as a window manager's close button does.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = internAtom_(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(internAtom_(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sendEvent_(display_, window, False, NoEventMask, &event);
        sync_(display_, False);
    }

    // A text property of `window` as the server holds it (WM_NAME, _NET_WM_NAME, ...);
    // empty when it has none.
    std::string TextProperty(Window window, const std::string& name)
    {
        std::string text;
        QuietErrors quiet(*this);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (getProperty_(display_, window, internAtom_(display_, name.c_str(), False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            free_(data);
        return text;
    }
    // The names of the atoms a list property of `window` holds (_NET_WM_WINDOW_TYPE,
    // _NET_WM_STATE), in order; empty when it has none.
    std::vector<std::string> AtomsProperty(Window window, const std::string& name)
    {
        std::vector<std::string> names;
        QuietErrors quiet(*this);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (getProperty_(display_, window, internAtom_(display_, name.c_str(), False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                if (char* atomName = getAtomName_(display_, reinterpret_cast<const Atom*>(data)[i])) {
                    names.emplace_back(atomName);
                    free_(atomName);
                }
        if (data)
            free_(data);
        return names;
    }
    // The window `window` asks to be kept above (WM_TRANSIENT_FOR); 0 when none.
    Window TransientFor(Window window) { return WindowProperty(window, "WM_TRANSIENT_FOR"); }
    // The window a property of `window` names (WM_TRANSIENT_FOR, _NET_SUPPORTING_WM_CHECK);
    // 0 when it has none.
    Window WindowProperty(Window window, const std::string& name)
    {
        const std::vector<long> values = Numbers(window, name);
        return values.size() == 1 ? static_cast<Window>(values[0]) : 0;
    }
    // The 32-bit values of a property of `window`, of whatever type (WM_STATE,
    // WM_NORMAL_HINTS, _MOTIF_WM_HINTS); empty when it has none.
    std::vector<long> Numbers(Window window, const std::string& name)
    {
        std::vector<long> values;
        QuietErrors quiet(*this);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (getProperty_(display_, window, internAtom_(display_, name.c_str(), False), 0, 64, False,
                         AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr && format == 32)
            values.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
        if (data)
            free_(data);
        return values;
    }
    // Whether `window` is mapped and all above it too: on the screen, unless covered.
    bool Viewable(Window window)
    {
        QuietErrors quiet(*this);
        XWindowAttributes a{};
        return attributes_(display_, window, &a) && a.map_state == IsViewable;
    }
    Window Root() { return defaultRoot_(display_); }
    // As a window manager keeps `window`: shown (its state normal, on the screen, not
    // hidden) or minimised (its state iconic, off the screen, hidden).
    bool ManagerShows(Window window) { return ManagerKeeps(window, NormalState); }
    bool ManagerMinimised(Window window) { return ManagerKeeps(window, IconicState); }

    // Whether the window manager has handled, within `ms`, everything sent to it before
    // (by any client, as far as the server has taken it): it answers in turn a request
    // for the frame it would give a new window of this connection's.
    bool WindowManagerCaughtUp(int ms)
    {
        const Window probe = createSimpleWindow_(display_, defaultRoot_(display_), 0, 0, 1, 1, 0, 0, 0);
        AskWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
        const bool answered = WaitUntil([&] { return !Numbers(probe, "_NET_FRAME_EXTENTS").empty(); }, ms);
        destroyWindow_(display_, probe);
        sync_(display_, False);
        return answered;
    }

    // Asks the window manager to do something with `window`, as a task bar or a pager does:
    // a client message of type `message` (WM_CHANGE_STATE, _NET_ACTIVE_WINDOW,
    // _NET_CLOSE_WINDOW) with `data`, sent to the root window.
    void AskWindowManager(Window window, const std::string& message, const std::vector<long>& data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = internAtom_(display_, message.c_str(), False);
        event.xclient.format = 32;
        for (size_t i = 0; i < data.size() && i < 5; ++i)
            event.xclient.data.l[i] = data[i];
        sendEvent_(display_, defaultRoot_(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        sync_(display_, False);
    }

    // Gives `window` the keyboard and waits (at most `ms`) until the server reports the
    // focus in it; false when it never gets there. Keys typed afterwards reach the program
    // after the focus change, in the order the server sent them.
    bool Focus(Window window, int ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            QuietErrors quiet(*this);
            setInputFocus_(display_, window, RevertToParent, CurrentTime);
            sync_(display_, False);
            if (HasFocus(window))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Whether the keyboard focus is on `window` or a window inside it (now).
    bool HasFocus(Window window)
    {
        QuietErrors quiet(*this);
        Window focus = 0;
        int revert = 0;
        getInputFocus_(display_, &focus, &revert);
        const Window root = defaultRoot_(display_);
        while (focus != 0 && focus != PointerRoot && focus != root) {
            if (focus == window)
                return true;
            focus = ParentOf(focus);
        }
        return false;
    }

    // Gives the keyboard to another program's window for a moment, then back to `back`, as
    // Alt+Tab there and back does: the keys of `letGo` are pressed where the keyboard is and
    // let go there, those of `pressed` are pressed there and still held when the keyboard
    // comes back (Hold lets go of them). False when the keyboard did not go or come back.
    bool AwayAndBack(Window back, const std::vector<KeySym>& letGo, const std::vector<KeySym>& pressed = {})
    {
        if (away_ == 0) {
            XWindowAttributes screen{};
            attributes_(display_, defaultRoot_(display_), &screen);
            away_ = Cover(screen.width - 8, screen.height - 8, 8, 8);  // a corner nothing else uses
        }
        for (KeySym key : letGo)
            Hold(key, true);
        if (!Focus(away_))
            return false;
        for (KeySym key : letGo)
            Hold(key, false);
        for (KeySym key : pressed)
            Hold(key, true);
        return Focus(back);
    }

    // Presses or lets go of one key, which stays so: a modifier held across other steps.
    void Hold(KeySym key, bool down)
    {
        fakeKey_(display_, CodeOf(key), down ? True : False, CurrentTime);
        sync_(display_, False);
    }

    // Puts keys on the keyboard that its layout lacks (XK_eacute, XK_Cyrillic_zhe), each on
    // a key code nothing uses, as a keyboard of another language has them; a program
    // started afterwards reads them from the start. False when there is no room.
    bool AddKeys(const std::vector<KeySym>& keys)
    {
        int first = 0, last = 0;
        displayKeycodes_(display_, &first, &last);
        int perCode = 0;
        KeySym* map = getKeyboardMapping_(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
        if (!map)
            return false;
        bool placed = true;
        int code = last;
        for (KeySym key : keys) {
            if (CodeOf(key) != 0)
                continue;
            auto unused = [&](int c) {
                for (int i = 0; i < perCode; ++i)
                    if (map[(c - first) * perCode + i] != NoSymbol)
                        return false;
                return true;
            };
            while (code >= first && !unused(code))
                --code;
            if (code < first) {
                placed = false;
                break;
            }
            KeySym both[2] = {key, key};
            changeKeyboardMapping_(display_, code, 2, both, 1);
            added_[key] = static_cast<unsigned>(code--);
        }
        free_(map);
        sync_(display_, False);
        return placed;
    }

    // Presses and lets go of a key (an X keysym such as XK_Return), with Shift held when
    // asked.
    void Key(KeySym key, bool shift = false)
    {
        const unsigned shiftCode = keysymToKeycode_(display_, XK_Shift_L);
        if (shift)
            fakeKey_(display_, shiftCode, True, CurrentTime);
        const unsigned code = CodeOf(key);
        fakeKey_(display_, code, True, CurrentTime);
        fakeKey_(display_, code, False, CurrentTime);
        if (shift)
            fakeKey_(display_, shiftCode, False, CurrentTime);
        sync_(display_, False);
    }

    // Presses and lets go of each key in turn (with Shift held for those that ask), sent
    // all at once: keys typed ahead, faster than the program takes them.
    void TypeAhead(const std::vector<std::pair<KeySym, bool>>& keys)
    {
        const unsigned shiftCode = keysymToKeycode_(display_, XK_Shift_L);
        for (const auto& key : keys) {
            if (key.second)
                fakeKey_(display_, shiftCode, True, CurrentTime);
            const unsigned code = CodeOf(key.first);
            fakeKey_(display_, code, True, CurrentTime);
            fakeKey_(display_, code, False, CurrentTime);
            if (key.second)
                fakeKey_(display_, shiftCode, False, CurrentTime);
        }
        sync_(display_, False);
    }

    // Presses and lets go of a key while holding a modifier key (XK_Alt_L, XK_Control_L).
    void Chord(KeySym modifier, KeySym key) { ChordThenTypeAhead(modifier, key, {}); }

    // Presses a chord, then each of `then` in turn, all sent at once: keys typed right behind
    // the chord, before the program has taken it.
    void ChordThenTypeAhead(KeySym modifier, KeySym key, const std::vector<KeySym>& then)
    {
        const unsigned held = keysymToKeycode_(display_, modifier);
        const unsigned code = keysymToKeycode_(display_, key);
        fakeKey_(display_, held, True, CurrentTime);
        fakeKey_(display_, code, True, CurrentTime);
        fakeKey_(display_, code, False, CurrentTime);
        fakeKey_(display_, held, False, CurrentTime);
        for (KeySym next : then) {
            const unsigned nextCode = CodeOf(next);
            fakeKey_(display_, nextCode, True, CurrentTime);
            fakeKey_(display_, nextCode, False, CurrentTime);
        }
        sync_(display_, False);
    }

    // Holds a modifier key while `key` goes down and up `times` times, all sent at once: a
    // chord held until its key repeats, as the server repeats it (a press and a release
    // each time), faster than the program takes them.
    void ChordRepeated(KeySym modifier, KeySym key, int times)
    {
        const unsigned held = keysymToKeycode_(display_, modifier);
        const unsigned code = keysymToKeycode_(display_, key);
        fakeKey_(display_, held, True, CurrentTime);
        for (int i = 0; i < times; ++i) {
            fakeKey_(display_, code, True, CurrentTime);
            fakeKey_(display_, code, False, CurrentTime);
        }
        fakeKey_(display_, held, False, CurrentTime);
        sync_(display_, False);
    }

    // Takes what is at (x, y) with the pointer, moves it to (toX, toY) in steps and lets go.
    void Drag(int x, int y, int toX, int toY)
    {
        fakeMotion_(display_, -1, x, y, CurrentTime);
        fakeButton_(display_, 1, True, CurrentTime);
        for (int step = 1; step <= 8; ++step)
            fakeMotion_(display_, -1, x + (toX - x) * step / 8, y + (toY - y) * step / 8, CurrentTime);
        fakeButton_(display_, 1, False, CurrentTime);
        sync_(display_, False);
    }

    // Types the text (UTF-8) as a person whose keyboard has every character of it, Shift
    // held for those on a key's second level. A character no key has is first put on a
    // spare key of its own, as input tools do, and stays there: a key is never given another
    // character while the program may still be reading the one it had.
    void Type(const std::string& text)
    {
        const unsigned shiftCode = keysymToKeycode_(display_, XK_Shift_L);
        for (size_t i = 0; i < text.size();) {
            const KeySym sym = KeysymOf(NextCharacter(text, i));
            int level = 0;
            const unsigned code = KeyFor(sym, level);
            if (code == 0)
                continue;
            if (level == 1)
                fakeKey_(display_, shiftCode, True, CurrentTime);
            fakeKey_(display_, code, True, CurrentTime);
            fakeKey_(display_, code, False, CurrentTime);
            if (level == 1)
                fakeKey_(display_, shiftCode, False, CurrentTime);
            sync_(display_, False);
        }
    }

    // Moves the pointer to a point of the screen, as a person does.
    void Point(int x, int y)
    {
        fakeMotion_(display_, -1, x, y, CurrentTime);
        sync_(display_, False);
    }

    // Clicks (once, or twice in quick succession) at a point of the screen.
    void Click(int x, int y, int times = 1)
    {
        fakeMotion_(display_, -1, x, y, CurrentTime);
        for (int i = 0; i < times; ++i) {
            fakeButton_(display_, 1, True, CurrentTime);
            fakeButton_(display_, 1, False, CurrentTime);
        }
        sync_(display_, False);
    }

    // The colours (0xRRGGBB) of a part of the screen, row by row, as the user sees them
    // now; empty when the part lies off the screen.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height)
    {
        std::vector<uint32_t> colours;
        QuietErrors quiet(*this);
        XImage* image = getImage_(display_, defaultRoot_(display_), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), ~0ul, ZPixmap);
        if (!image)
            return colours;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                colours.push_back(static_cast<uint32_t>(image->f.get_pixel(image, column, row) & 0xFFFFFFu));
        image->f.destroy_image(image);
        return colours;
    }

    // Moves a top-level window, as a window manager does when the user drags it.
    void Move(Window window, int x, int y)
    {
        moveWindow_(display_, window, x, y);
        sync_(display_, False);
    }

    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

private:
    // The windows walked here belong to other programs and may go at any moment; the error
    // that asking about a gone window brings must not end the test (Xlib's own handler
    // exits the process). Errors are dropped only while the walk runs.
    class QuietErrors {
    public:
        explicit QuietErrors(XUser& user) : user_(user), old_(user.setErrorHandler_(&Ignore)) {}
        ~QuietErrors()
        {
            user_.sync_(user_.display_, False);
            user_.setErrorHandler_(old_);
        }
        QuietErrors(const QuietErrors&) = delete;
        QuietErrors& operator=(const QuietErrors&) = delete;

    private:
        static int Ignore(Display*, XErrorEvent*) { return 0; }
        XUser& user_;
        XErrorHandler old_;
    };

    // Writes what Copy offered into a property of `window`. A large text goes in parts of
    // 1 MiB, which the server's big requests carry (one request holds less than 16 MiB), as
    // a holder that gives it in one piece must write it.
    void Write(Window window, Atom property)
    {
        constexpr size_t kPart = 1 << 20;
        size_t at = 0;
        do {
            const size_t part = std::min(kPart, copied_.size() - at);
            changeProperty_(display_, window, property, copiedAs_, 8, at == 0 ? PropModeReplace : PropModeAppend,
                            reinterpret_cast<const unsigned char*>(copied_.data() + at), static_cast<int>(part));
            at += part;
        } while (at < copied_.size());
        sync_(display_, False);
    }

    bool ManagerKeeps(Window window, long wmState)
    {
        const std::vector<long> state = Numbers(window, "WM_STATE");
        const std::vector<std::string> netState = AtomsProperty(window, "_NET_WM_STATE");
        const bool hidden = std::find(netState.begin(), netState.end(), "_NET_WM_STATE_HIDDEN") != netState.end();
        const bool iconic = wmState == IconicState;
        return !state.empty() && state[0] == wmState && Viewable(window) != iconic && hidden == iconic;
    }

    // The next event of this connection, waiting until `until` for one; false when none came.
    bool NextEvent(std::chrono::steady_clock::time_point until, XEvent& event)
    {
        for (;;) {
            if (pending_(display_) > 0) {
                nextEvent_(display_, &event);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{connectionNumber_(display_), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    template <typename F>
    bool Get(void* library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }
    bool Load()
    {
        return Get(x11_, "XOpenDisplay", open_) && Get(x11_, "XCloseDisplay", close_) &&
               Get(x11_, "XDefaultRootWindow", defaultRoot_) && Get(x11_, "XQueryTree", queryTree_) &&
               Get(x11_, "XGetWMName", getWMName_) && Get(x11_, "XFree", free_) &&
               Get(x11_, "XGetWindowAttributes", attributes_) &&
               Get(x11_, "XTranslateCoordinates", translate_) && Get(x11_, "XSetInputFocus", setInputFocus_) &&
               Get(x11_, "XGetInputFocus", getInputFocus_) &&
               Get(x11_, "XSync", sync_) && Get(x11_, "XKeysymToKeycode", keysymToKeycode_) &&
               Get(x11_, "XCreateSimpleWindow", createSimpleWindow_) && Get(x11_, "XInternAtom", internAtom_) &&
               Get(x11_, "XMapRaised", mapRaised_) && Get(x11_, "XMoveWindow", moveWindow_) &&
               Get(x11_, "XDestroyWindow", destroyWindow_) &&
               Get(x11_, "XSetSelectionOwner", setSelectionOwner_) && Get(x11_, "XSendEvent", sendEvent_) &&
               Get(x11_, "XSetErrorHandler", setErrorHandler_) && Get(x11_, "XGetImage", getImage_) &&
               Get(x11_, "XGetWindowProperty", getProperty_) && Get(x11_, "XGetAtomName", getAtomName_) &&
               Get(x11_, "XDisplayKeycodes", displayKeycodes_) &&
               Get(x11_, "XGetKeyboardMapping", getKeyboardMapping_) &&
               Get(x11_, "XChangeKeyboardMapping", changeKeyboardMapping_) &&
               Get(x11_, "XPending", pending_) && Get(x11_, "XNextEvent", nextEvent_) &&
               Get(x11_, "XConnectionNumber", connectionNumber_) && Get(x11_, "XChangeProperty", changeProperty_) &&
               Get(x11_, "XConvertSelection", convertSelection_) &&
               Get(x11_, "XGetSelectionOwner", getSelectionOwner_) &&
               Get(x11_, "XRotateWindowProperties", rotateProperties_) &&
               Get(xtst_, "XTestFakeKeyEvent", fakeKey_) && Get(xtst_, "XTestFakeButtonEvent", fakeButton_) &&
               Get(xtst_, "XTestFakeMotionEvent", fakeMotion_);
    }

    unsigned CodeOf(KeySym key)
    {
        auto it = added_.find(key);
        return it != added_.end() ? it->second : keysymToKeycode_(display_, key);
    }

    // The next character of UTF-8 text, from `at` on (well-formed text only).
    static uint32_t NextCharacter(const std::string& text, size_t& at)
    {
        const auto lead = static_cast<unsigned char>(text[at++]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int n = 0; n < extra && at < text.size(); ++n)
            c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
        return c;
    }
    // The keysym of a character: Latin-1's own, the Unicode form for any other.
    static KeySym KeysymOf(uint32_t c)
    {
        if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
            return c;
        return 0x01000000 | c;
    }
    // The key that types the keysym on the first or second level, a spare key given it
    // when none does; 0 when no key is spare.
    unsigned KeyFor(KeySym sym, int& level)
    {
        int low = 0, high = 0;
        displayKeycodes_(display_, &low, &high);
        int per = 0;
        KeySym* map = getKeyboardMapping_(display_, static_cast<KeyCode>(low), high - low + 1, &per);
        if (map == nullptr)
            return 0;
        unsigned found = 0, spare = 0;
        for (int code = low; code <= high && found == 0; ++code) {
            const KeySym* syms = map + (code - low) * per;
            bool empty = true;
            for (int l = 0; l < per; ++l) {
                empty = empty && syms[l] == NoSymbol;
                if (l < 2 && syms[l] == sym && found == 0) {
                    found = static_cast<unsigned>(code);
                    level = l;
                }
            }
            if (empty && spare == 0)
                spare = static_cast<unsigned>(code);
        }
        free_(map);
        if (found != 0 || spare == 0)
            return found;
        KeySym both[2] = {sym, sym};
        changeKeyboardMapping_(display_, static_cast<int>(spare), 2, both, 1);
        sync_(display_, False);
        level = 0;
        return spare;
    }

    // The window `window` stands in; 0 for the root, or when the server does not know it.
    Window ParentOf(Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!queryTree_(display_, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            free_(children);
        return parent;
    }

    // The child of the root that holds `window`.
    Window TopLevel(Window window, Window root)
    {
        for (;;) {
            const Window parent = ParentOf(window);
            if (parent == root || parent == 0)
                return window;
            window = parent;
        }
    }

    bool Search(Window window, const std::string& title, Found& found, Window besides = 0)
    {
        // The toolkit names its windows in UTF-8, which XFetchName does not read.
        XTextProperty name{};
        if (getWMName_(display_, window, &name) && name.value) {
            const bool same = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
            free_(name.value);
            XWindowAttributes a{};
            if (same && window != besides && attributes_(display_, window, &a) && a.map_state == IsViewable) {
                Window child = 0;
                translate_(display_, window, defaultRoot_(display_), 0, 0, &found.x, &found.y, &child);
                found.window = window;
                found.width = a.width;
                found.height = a.height;
                return true;
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!queryTree_(display_, window, &root, &parent, &children, &count))
            return false;
        bool hit = false;
        for (unsigned i = 0; i < count && !hit; ++i)
            hit = Search(children[i], title, found, besides);
        if (children)
            free_(children);
        return hit;
    }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Display* display_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    Window (*defaultRoot_)(Display*) = nullptr;
    Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*getWMName_)(Display*, Window, XTextProperty*) = nullptr;
    int (*free_)(void*) = nullptr;
    Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
    Bool (*translate_)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*setInputFocus_)(Display*, Window, int, Time) = nullptr;
    int (*getInputFocus_)(Display*, Window*, int*) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    Window (*createSimpleWindow_)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                  unsigned long) = nullptr;
    Atom (*internAtom_)(Display*, const char*, Bool) = nullptr;
    int (*mapRaised_)(Display*, Window) = nullptr;
    int (*moveWindow_)(Display*, Window, int, int) = nullptr;
    int (*destroyWindow_)(Display*, Window) = nullptr;
    int (*setSelectionOwner_)(Display*, Atom, Window, Time) = nullptr;
    Status (*sendEvent_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    XErrorHandler (*setErrorHandler_)(XErrorHandler) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    int (*getProperty_)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                        unsigned char**) = nullptr;
    char* (*getAtomName_)(Display*, Atom) = nullptr;
    KeyCode (*keysymToKeycode_)(Display*, KeySym) = nullptr;
    int (*displayKeycodes_)(Display*, int*, int*) = nullptr;
    KeySym* (*getKeyboardMapping_)(Display*, KeyCode, int, int*) = nullptr;
    int (*changeKeyboardMapping_)(Display*, int, int, KeySym*, int) = nullptr;
    std::map<KeySym, unsigned> added_;
    int (*pending_)(Display*) = nullptr;
    int (*nextEvent_)(Display*, XEvent*) = nullptr;
    int (*connectionNumber_)(Display*) = nullptr;
    int (*changeProperty_)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    int (*convertSelection_)(Display*, Atom, Atom, Atom, Window, Time) = nullptr;
    Window (*getSelectionOwner_)(Display*, Atom) = nullptr;
    int (*rotateProperties_)(Display*, Window, Atom*, int, int) = nullptr;
    Window clipboardWindow_ = 0;  // holds the clipboard for Copy, and is given what Paste asks for
    Window staged_ = 0;           // the window Stage put what Copy offered on, until it is asked for
    std::string copied_;
    Atom copiedAs_ = None;
    Window away_ = 0;  // the other program's window AwayAndBack gives the keyboard to
    int (*fakeKey_)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeButton_)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeMotion_)(Display*, int, int, int, unsigned long) = nullptr;
};
