#pragma once
// A notification area on a test's X display, as a desktop panel provides one: it takes the
// screen's tray selection ("_NET_SYSTEM_TRAY_S0"), announces itself to every client with a
// MANAGER message on the root window, and docks the icons it is asked to take: it puts
// their windows into its own, which stands at the screen's top right corner, gives them
// its size and tells them which window holds them, as the embedding protocol has it. One
// that does not dock plays a tray that holds the selection and never takes an icon. Its
// own thread answers the requests while it lives. libX11 is loaded at run time; Usable()
// is false where it is missing.

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class StandInTray {
public:
    static constexpr int kX = 960, kY = 0, kSize = 48;  // where it stands on the screen

    StandInTray(const std::string& displayName, bool docks) : docks_(docks)
    {
        x11_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!x11_ || !Load() || pipe(stop_) != 0)
            return;
        display_ = open_(displayName.c_str());
        if (!display_)
            return;
        const Window root = defaultRoot_(display_);
        window_ = createSimpleWindow_(display_, root, kX, kY, kSize, kSize, 0, 0, 0x808080);
        mapWindow_(display_, window_);
        opcode_ = internAtom_(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
        xembed_ = internAtom_(display_, "_XEMBED", False);
        const Atom selection = internAtom_(display_, "_NET_SYSTEM_TRAY_S0", False);
        setSelectionOwner_(display_, selection, window_, CurrentTime);
        XEvent announce{};
        announce.xclient.type = ClientMessage;
        announce.xclient.window = root;
        announce.xclient.message_type = internAtom_(display_, "MANAGER", False);
        announce.xclient.format = 32;
        announce.xclient.data.l[0] = CurrentTime;
        announce.xclient.data.l[1] = static_cast<long>(selection);
        announce.xclient.data.l[2] = static_cast<long>(window_);
        sendEvent_(display_, root, False, StructureNotifyMask, &announce);
        sync_(display_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StandInTray()
    {
        if (thread_.joinable()) {
            char byte = 1;
            (void)!write(stop_[1], &byte, 1);
            thread_.join();
        }
        if (display_)
            close_(display_);  // the selection and the tray window go with the connection
        for (int fd : stop_)
            if (fd >= 0)
                close(fd);
    }
    StandInTray(const StandInTray&) = delete;
    StandInTray& operator=(const StandInTray&) = delete;

    bool Usable() const { return display_ != nullptr; }
    // Dock requests received, and icons docked.
    int Requests() const { return requests_.load(); }
    int Docked() const { return docked_.load(); }

    // Whether at least `count` icons are docked (or, for a tray that does not dock, asked
    // for) within `ms`.
    bool WaitFor(int count, int ms) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while ((docks_ ? Docked() : Requests()) < count) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    void Serve()
    {
        const int connection = connectionNumber_(display_);
        for (;;) {
            while (pending_(display_) > 0) {
                XEvent event;
                nextEvent_(display_, &event);
                // SYSTEM_TRAY_REQUEST_DOCK: data.l[1] 0, the icon's window in data.l[2].
                if (event.type == ClientMessage && event.xclient.message_type == opcode_ &&
                    event.xclient.data.l[1] == 0) {
                    ++requests_;
                    if (docks_) {
                        const Window icon = static_cast<Window>(event.xclient.data.l[2]);
                        // Kept by the server should this tray end first, as a tray does.
                        addToSaveSet_(display_, icon);
                        reparentWindow_(display_, icon, window_, 0, 0);
                        resizeWindow_(display_, icon, kSize, kSize);  // a tray gives its icons their size
                        // XEMBED_EMBEDDED_NOTIFY: the icon learns which window holds it.
                        XEvent embedded{};
                        embedded.xclient.type = ClientMessage;
                        embedded.xclient.window = icon;
                        embedded.xclient.message_type = xembed_;
                        embedded.xclient.format = 32;
                        embedded.xclient.data.l[0] = CurrentTime;
                        embedded.xclient.data.l[3] = static_cast<long>(window_);
                        sendEvent_(display_, icon, False, NoEventMask, &embedded);
                        mapWindow_(display_, icon);
                        sync_(display_, False);
                        ++docked_;
                    }
                }
            }
            pollfd fds[2] = {{connection, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(fds, 2, 1000) < 0)
                continue;
            if (fds[1].revents != 0)
                return;
        }
    }

    template <typename F>
    bool Get(const char* name, F& function)
    {
        function = reinterpret_cast<F>(dlsym(x11_, name));
        return function != nullptr;
    }
    bool Load()
    {
        return Get("XOpenDisplay", open_) && Get("XCloseDisplay", close_) &&
               Get("XDefaultRootWindow", defaultRoot_) && Get("XCreateSimpleWindow", createSimpleWindow_) &&
               Get("XMapWindow", mapWindow_) && Get("XInternAtom", internAtom_) &&
               Get("XSetSelectionOwner", setSelectionOwner_) && Get("XSendEvent", sendEvent_) &&
               Get("XSync", sync_) && Get("XPending", pending_) && Get("XNextEvent", nextEvent_) &&
               Get("XReparentWindow", reparentWindow_) && Get("XResizeWindow", resizeWindow_) &&
               Get("XAddToSaveSet", addToSaveSet_) && Get("XConnectionNumber", connectionNumber_);
    }

    const bool docks_;
    void* x11_ = nullptr;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom opcode_ = 0;
    Atom xembed_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::atomic<int> docked_{0};

    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    Window (*defaultRoot_)(Display*) = nullptr;
    Window (*createSimpleWindow_)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                  unsigned long) = nullptr;
    int (*mapWindow_)(Display*, Window) = nullptr;
    Atom (*internAtom_)(Display*, const char*, Bool) = nullptr;
    int (*setSelectionOwner_)(Display*, Atom, Window, Time) = nullptr;
    Status (*sendEvent_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    int (*pending_)(Display*) = nullptr;
    int (*nextEvent_)(Display*, XEvent*) = nullptr;
    int (*reparentWindow_)(Display*, Window, Window, int, int) = nullptr;
    int (*resizeWindow_)(Display*, Window, unsigned, unsigned) = nullptr;
    int (*addToSaveSet_)(Display*, Window) = nullptr;
    int (*connectionNumber_)(Display*) = nullptr;
};
