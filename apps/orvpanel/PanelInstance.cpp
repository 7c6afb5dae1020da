#include "apps/orvpanel/PanelInstance.h"

#include "foundation/XLog.h"
#include "platform/common/UserFolders.h"
#include "platform/common/WindowEndpoint.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kProgram[] = "ORVPanel";
constexpr char kWindowTitle[] = "ORV Control Panel";
// A running panel opens its door once its window shows; a start made while the first one
// is still starting waits that long for it.
constexpr int kDoorWaitMs = 15000;

struct Instance {
    std::string folder;                    // the runtime folder, once the lock is held
    int lock = -1;                         // held for the process's life
    std::unique_ptr<WindowEndpoint> door;  // while the window shows
};

Instance& instance()
{
    static Instance* held = new Instance;  // the lock outlives every static destructor
    return *held;
}

} // namespace

int PanelInstance::TakeOrHandOver()
{
    std::string why;
    std::string const folder = OrvUserRuntimeFolder(&why);
    if (folder.empty()) {
        std::fprintf(stderr, "%s: cannot start: no safe runtime folder for the one-panel lock (%s)\n", kProgram,
                     why.c_str());
        return 1;
    }
    std::string const path = folder + "/" + kProgram + ".lock";
    int const fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot start: the one-panel lock %s cannot be made (%s)\n", kProgram, path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    int taken;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken == 0) {
        instance().folder = folder;
        instance().lock = fd;
        return -1;
    }
    int const failure = errno;
    if (failure != EWOULDBLOCK) {
        ::close(fd);
        std::fprintf(stderr, "%s: cannot start: the one-panel lock %s cannot be taken (%s)\n", kProgram, path.c_str(),
                     std::strerror(failure));
        return 1;
    }
    // Asks the running panel to bring its window forward. A panel that is ending (its window
    // gone or going) answers no more; it lets go of the lock when its process ends, and this
    // start takes it then.
    std::string const door = WindowEndpoint::PathFor(folder, kWindowTitle);
    std::string obstacle;
    WindowEndpoint::Wait const outcome = WindowEndpoint::WaitForDoor(
        door, kDoorWaitMs,
        [&door] {
            uint32_t reply = 0;
            return WindowEndpoint::Send(door, {WindowEndpoint::kShow, 0, 0}, &reply) && reply == 1;
        },
        [fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, &obstacle);
    if (outcome == WindowEndpoint::Wait::LockFree) {
        // The panel that held it has ended: this one is the panel now.
        instance().folder = folder;
        instance().lock = fd;
        return -1;
    }
    ::close(fd);
    switch (outcome) {
    case WindowEndpoint::Wait::Taken:
        std::printf("%s is already running: its window was brought forward.\n", kProgram);
        return 0;
    case WindowEndpoint::Wait::Blocked:
        std::fprintf(stderr,
                     "%s: a panel is already running, but it cannot be asked to bring its window forward: %s "
                     "(remove it, then end the running panel and start it again); not starting a second one\n",
                     kProgram, obstacle.c_str());
        return 1;
    case WindowEndpoint::Wait::LockFree:
    case WindowEndpoint::Wait::NoAnswer:
        break;
    }
    std::fprintf(stderr, "%s: another panel holds %s but does not answer; not starting a second one\n", kProgram,
                 path.c_str());
    return 1;
}

void PanelInstance::OpenDoor(std::function<void()> bringForward)
{
    Instance& held = instance();
    if (held.lock < 0 || held.door)
        return;
    // The door's thread hands each knock to the message thread, where the window lives.
    std::string why;
    held.door = WindowEndpoint::Publish(
        held.folder, kWindowTitle,
        [bringForward](WindowEndpoint::Request const& r) {
            if (r.op == WindowEndpoint::kPing)
                return 1u;
            // A panel on its way out would take the knock and never show: unanswered, the
            // knocker waits for the lock instead.
            if (r.op != WindowEndpoint::kShow || juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                return 0u;
            juce::MessageManager::callAsync(bringForward);
            return 1u;
        },
        &why);
    if (!held.door) {
        std::string const text = std::string(kProgram) +
                                 ": a later start cannot reach this panel to bring its window forward: " + why +
                                 "; such a start will say so and end";
        std::fprintf(stderr, "%s\n", text.c_str());
        WriteLog("%s", text.c_str());
    }
}

void PanelInstance::CloseDoor()
{
    instance().door.reset();
}
