/*
 * Each window answers at a socket "door" in a runtime folder, named after a hash of its title.
 * Publish takes the name when no live door holds it and starts one thread running Listen. Listen
 * serves each client a single 16-byte request: it passes the request to the handler and returns
 * its value in an 8-byte reply. Send is the other end, and WaitForDoor lets a starting process
 * poll its callbacks until a door is taken, a lock frees or something else blocks the name. The
 * destructor stops the thread through a pipe before it closes and unlinks the socket.
 */
#include "platform/common/WindowEndpoint.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMagic = 0x4F525732;  // "ORW2"
// Applies to each wait separately, so Send may take up to twice this: once to write, once for the
// reply.
constexpr int kIoTimeoutMs = 2000;
// Clients the door waits on at once for their request.
constexpr size_t kMostClients = 32;

// The wire form: one record of 16 bytes, host order (both ends run on this machine).
struct WireRequest {
    uint32_t magic;
    uint32_t op;
    uint32_t message;
    uint32_t wParam;
};
static_assert(sizeof(WireRequest) == 16, "endpoint request is 16 bytes");

struct WireReply {
    uint32_t magic;
    uint32_t value;
};

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit in sun_path, so a path of sizeof sun_path
    // bytes or more is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsThisUser(int fd)
{
    // SO_PEERCRED gives the peer's credentials from when it connected; they are compared with this
    // process's real uid.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// Waits at most kIoTimeoutMs until the socket may be read or written.
bool Ready(int fd, bool writing)
{
    for (;;) {
        pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        const int ready = poll(&p, 1, kIoTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // False on a timeout as well as on an error.
        return ready > 0;
    }
}

// Sends one whole record.
bool SendRecord(int fd, const void* data, size_t size)
{
    if (!Ready(fd, true))
        return false;
    ssize_t n;
    do {
        // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE here. On a seqpacket socket
        // a record goes whole or not at all.
        n = send(fd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

// Receives one record, true only when it is exactly `size` bytes long: the buffer has room
// for more, so that a longer record shows as longer instead of being read in part.
bool ReceiveRecord(int fd, void* data, size_t size)
{
    if (!Ready(fd, false))
        return false;
    char buffer[64];
    // The buffer must be larger than the record, so that a longer record is seen as longer.
    if (size >= sizeof buffer)
        return false;
    ssize_t n;
    do {
        // On a seqpacket socket one recv takes exactly one record, and any part beyond the buffer
        // is dropped.
        n = recv(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(size))
        return false;
    std::memcpy(data, buffer, size);
    return true;
}

// Connects to a door; -1 when nobody listens there. A connection refused means the
// socket file is a leftover of a process that died.
int Connect(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, address))
        return -1;
    // SOCK_SEQPACKET keeps record boundaries, which the exact-size checks in ReceiveRecord rely
    // on.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A door whose listener is another user is treated as if nobody listened there.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsThisUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

uint64_t Fnv1a(const std::string& text)
{
    // Each byte is XORed in and then multiplied, 64 bits wide. The title only picks the socket's
    // name.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

struct WindowEndpoint::Impl {
    std::string path;
    Handler handler;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;
};

std::string WindowEndpoint::PathFor(const std::string& folder, const std::string& title)
{
    // "wnd-" plus 16 hex digits plus ".sock" is 25 characters, so 26 bytes with the NUL.
    char name[40];
    std::snprintf(name, sizeof name, "wnd-%016llx.sock",
                  static_cast<unsigned long long>(Fnv1a(title)));
    return folder + "/" + name;
}

std::unique_ptr<WindowEndpoint> WindowEndpoint::Publish(const std::string& folder,
                                                        const std::string& title,
                                                        Handler handler, std::string* why)
{
    const auto fail = [why](std::string text) -> std::unique_ptr<WindowEndpoint> {
        if (why)
            *why = std::move(text);
        return nullptr;
    };
    if (folder.empty())
        return fail("there is no runtime folder for it");
    std::string path = PathFor(folder, title);
    sockaddr_un address;
    if (!FillAddress(path, address))
        return fail(path + " is too long a path for a socket");

    // A live door of the same title stays; a dead one is a leftover and goes.
    int probe = Connect(path);
    // A refused connection falls through, and the leftover socket is judged by Obstacle.
    if (probe >= 0) {
        close(probe);
        return fail("another process already answers at " + path);
    }
    // Only a socket of this user is unlinked. Another user's socket, a file, a folder or a link at
    // the name is left alone and fails the publish.
    std::string obstacle = Obstacle(path);
    if (!obstacle.empty())
        return fail(obstacle);
    // Removes our own dead socket, since bind fails while the name exists.
    unlink(path.c_str());

    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(std::string("no socket can be made: ") + std::strerror(errno));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        const int failure = errno;
        close(fd);
        return fail(path + " cannot be opened as a socket: " + std::strerror(failure));
    }

    std::unique_ptr<WindowEndpoint> endpoint(new WindowEndpoint);
    endpoint->impl_ = std::make_unique<Impl>();
    Impl& impl = *endpoint->impl_;
    impl.path = path;
    impl.handler = std::move(handler);
    impl.listenFd = fd;
    if (pipe2(impl.stopPipe, O_CLOEXEC) != 0) {
        const int failure = errno;
        close(fd);
        unlink(path.c_str());
        // The destructor runs when the endpoint is dropped on this return, so listenFd is reset to
        // keep it from closing and unlinking a second time.
        impl.listenFd = -1;
        return fail(std::string("its thread cannot be woken: ") + std::strerror(failure));
    }
    // The thread starts last, once Impl is complete. It holds a raw pointer, which stays valid
    // because the destructor joins it.
    impl.thread = std::thread([e = endpoint.get()] { e->Listen(); });
    return endpoint;
}

WindowEndpoint::~WindowEndpoint()
{
    if (!impl_)
        return;
    if (impl_->stopPipe[1] >= 0) {
        // The byte wakes the thread's poll. The thread is joined before any descriptor it polls is
        // closed.
        char byte = 1;
        while (write(impl_->stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    if (impl_->thread.joinable())
        impl_->thread.join();
    if (impl_->listenFd >= 0) {
        close(impl_->listenFd);
        unlink(impl_->path.c_str());
    }
    for (int fd : impl_->stopPipe)
        if (fd >= 0)
            close(fd);
}

void WindowEndpoint::Listen()
{
    // Every client is served as soon as its request is in, whatever the others do: one that
    // connects and says nothing is dropped after kIoTimeoutMs without keeping anyone waiting.
    struct Client {
        int fd;
        std::chrono::steady_clock::time_point until;
    };
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    const auto drop = [&clients](size_t i) {
        close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Expired clients are dropped from the back, so the indices still to be checked stay put.
        for (size_t i = clients.size(); i-- > 0;)
            if (clients[i].until <= now)
                drop(i);
        int timeout = -1;
        for (const Client& c : clients) {
            // One millisecond is added because the cast truncates, so poll never wakes just before
            // a deadline: 1500.4 ms left gives 1501.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.until - now).count() + 1;
            if (timeout < 0 || left < timeout)
                timeout = static_cast<int>(left);
        }
        fds.assign({{impl_->listenFd, POLLIN, 0}, {impl_->stopPipe[0], POLLIN, 0}});
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        // Any poll error other than EINTR ends the thread, and the door stops answering until the
        // destructor.
        if (poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        // Clients first, by their place in the poll set, before new ones shift it.
        for (size_t i = clients.size(); i-- > 0;) {
            if (fds[i + 2].revents == 0)
                continue;
            WireRequest wire{};
            // Any event, including a hang-up, gets one read. A record of the wrong size or magic
            // gets no reply.
            if (ReceiveRecord(clients[i].fd, &wire, sizeof wire) && wire.magic == kMagic) {
                Request request{wire.op, wire.message, wire.wParam};
                WireReply reply{kMagic, impl_->handler(request)};
                SendRecord(clients[i].fd, &reply, sizeof reply);
            }
            // Each client is closed after one request, whether or not its reply went out.
            drop(i);
        }
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        // Only one client is accepted per pass, and a pending connection keeps POLLIN set for the
        // next pass.
        int client = accept4(impl_->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            continue;
        if (!PeerIsThisUser(client)) {
            close(client);
            continue;
        }
        // A crowd of silent clients makes room for the newest, which may be a real one.
        if (clients.size() >= kMostClients)
            drop(0);
        clients.push_back({client, std::chrono::steady_clock::now() + std::chrono::milliseconds(kIoTimeoutMs)});
    }
    for (const Client& c : clients)
        close(c.fd);
}

bool WindowEndpoint::Send(const std::string& path, const Request& request, uint32_t* reply)
{
    int fd = Connect(path);
    if (fd < 0)
        return false;
    WireRequest wire{kMagic, request.op, request.message, request.wParam};
    WireReply answer{};
    // A false result leaves *reply untouched: no door, a failed send, or a reply of the wrong size
    // or magic.
    bool ok = SendRecord(fd, &wire, sizeof wire) && ReceiveRecord(fd, &answer, sizeof answer) &&
              answer.magic == kMagic;
    close(fd);
    if (ok && reply)
        *reply = answer.value;
    return ok;
}

std::string WindowEndpoint::Obstacle(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return {};
    if (S_ISSOCK(info.st_mode))
        return info.st_uid == getuid() ? std::string() : path + " is another user's socket";
    // Anything else that is not named here, such as a character or block device, is called a
    // device.
    const char* what = S_ISREG(info.st_mode)   ? "a regular file"
                       : S_ISDIR(info.st_mode) ? "a folder"
                       : S_ISLNK(info.st_mode) ? "a symbolic link"
                       : S_ISFIFO(info.st_mode) ? "a named pipe"
                                                : "a device";
    return path + " is " + what + ", not a socket";
}

WindowEndpoint::Wait WindowEndpoint::WaitForDoor(const std::string& path, int ms, const std::function<bool()>& take,
                                                 const std::function<bool()>& lockFree, std::string* obstacle)
{
    // The callbacks run at least once even when ms is 0. The 50 ms step lets the wait run past ms
    // by up to one step plus the callbacks' time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (take())
            return Wait::Taken;
        if (lockFree())
            return Wait::LockFree;
        std::string blocked = Obstacle(path);
        if (!blocked.empty()) {
            if (obstacle)
                *obstacle = std::move(blocked);
            return Wait::Blocked;
        }
        if (std::chrono::steady_clock::now() >= until)
            return Wait::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
