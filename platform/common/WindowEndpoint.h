#pragma once
// A top-level window's door for other processes of the same user: a Unix-domain socket
// in the user's runtime folder, named after the window's title, so that a second start
// of a program finds the first one's window and posts to it. Only the same user may
// knock (the socket file is 0600 and the peer's uid is checked on both ends), requests
// are fixed-size records of 32-bit words that never carry an address, and a socket left
// behind by a crashed process is replaced. The socket keeps each record whole, and a
// record of any other length than one request is refused unanswered: read in part, a
// longer record's first words could pass for a request it never was.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class WindowEndpoint {
public:
    enum Op : uint32_t {
        kPing = 0,        // reply 1
        kPost = 1,        // post {message, wParam} with a zero lParam; reply 1 when queued
        kShow = 2,        // ShowWindow with wParam as the command; reply 1
        kForeground = 3,  // SetForegroundWindow; reply 1
        kIsIconic = 4     // reply 1 when minimised, else 0
    };
    // What the door passes on is the window's business (see the window layer); the
    // record itself has no room for a pointer.
    struct Request {
        uint32_t op;
        uint32_t message;
        uint32_t wParam;
    };
    // Runs on the endpoint's own thread; returns the reply word.
    using Handler = std::function<uint32_t(const Request&)>;

    // Publishes a window's door; null when the folder is unusable, a live process already
    // answers under the same title, or something else stands at the door's path (`why`,
    // when given, then says which, in words that name the path).
    static std::unique_ptr<WindowEndpoint> Publish(const std::string& folder,
                                                   const std::string& title, Handler handler,
                                                   std::string* why = nullptr);
    ~WindowEndpoint();

    // The socket path that a window with this title publishes in `folder`.
    static std::string PathFor(const std::string& folder, const std::string& title);
    // Sends one request to the door at `path`, with bounded waits; false when nobody
    // (of this user) answers.
    static bool Send(const std::string& path, const Request& request, uint32_t* reply);

    // What stands at `path` where no door can ever open (a regular file, a folder, another
    // user's socket...), in words that name the path; empty when the path is free for a
    // door: nothing there, or a socket of this user (a door, or one left by a process that
    // ended).
    static std::string Obstacle(const std::string& path);

    // How a later start's wait for a running program's door ended.
    enum class Wait { Taken, LockFree, Blocked, NoAnswer };
    // A later start of a program that another process of the user runs (it holds the
    // program's lock) waits here for that process's door, which opens once its window
    // exists: every 50 ms, `take` knocks and says whether the request was taken; `lockFree`
    // says whether the lock has come free (the other process has ended); an obstacle at
    // `path` (said in `obstacle`) means the door can never open. NoAnswer after `ms`.
    static Wait WaitForDoor(const std::string& path, int ms, const std::function<bool()>& take,
                            const std::function<bool()>& lockFree, std::string* obstacle);

    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

private:
    WindowEndpoint() = default;
    void Listen();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
