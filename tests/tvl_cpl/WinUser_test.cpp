// The window layer under the panel: queues per thread, posting from other threads,
// timers on an injected clock, device-interface news as WM_DEVICECHANGE, resources,
// and the doors through which other processes reach a titled window.

#include "platform/win32/DeviceNotify.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/Shell.h"
#include "platform/win32/WinUser.h"
#include "platform/common/WindowEndpoint.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// One message as the recording procedure saw it; only the message, its wParam and, for device
// news, the device name are kept.
struct Seen {
    UINT message;
    WPARAM wParam;
    std::string name;  // the device name of a WM_DEVICECHANGE
};
// Thread-local, so a window procedure run on any thread other than the test's finds it null and
// records nothing. The refused cross-thread send relies on this.
thread_local std::vector<Seen>* tSeen = nullptr;

// Records everything except the creation, show and destruction messages that window lifetime
// produces by itself, so a test's list holds only what it posted or caused. Every message,
// recorded or not, still goes on to DefWindowProcA.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (tSeen && message != WM_CREATE && message != WM_SHOWWINDOW && message != WM_DESTROY &&
        message != WM_NCDESTROY) {
        Seen seen{message, wParam, {}};
        // For device news lParam points to a DEV_BROADCAST_DEVICEINTERFACE_A. Its name is copied
        // into the record now, so the later check does not depend on that buffer.
        if (message == WM_DEVICECHANGE && lParam)
            seen.name = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam)->dbcc_name;
        tSeen->push_back(seen);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the recording class, points tSeen at this test's list and replaces the layer's clock
// with m_now, so timers fire only when a test moves m_now forward.
class WinUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA cls{};
        cls.lpfnWndProc = &RecordingProc;
        cls.lpszClassName = "WinUserTest";
        RegisterClassA(&cls);
        tSeen = &m_seen;
        // The lambda captures this, which is why TearDown must clear the clock before the fixture
        // object goes away.
        winuser::SetClock([this] { return m_now.load(); });
    }
    void TearDown() override
    {
        // Windows are destroyed and the queue is pumped before the clock and tSeen are cleared, so
        // any messages produced by destruction are dispatched while the recorder and fake clock
        // still belong to this test.
        for (HWND w : m_windows)
            DestroyWindow(w);
        winuser::PumpMessages();
        winuser::SetClock(nullptr);
        tSeen = nullptr;
    }
    // Creates a 100x100 top-level window of the recording class and keeps it for TearDown to
    // destroy.
    HWND Create(const char* title = "", DWORD style = WS_OVERLAPPEDWINDOW)
    {
        HWND w = CreateWindowExA(0, "WinUserTest", title, style, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        m_windows.push_back(w);
        return w;
    }

    std::vector<Seen> m_seen;
    std::vector<HWND> m_windows;
    // Fake time in the timers' milliseconds, starting at 1000. A timer set with a period of 1000
    // comes due once m_now has grown by 1000.
    std::atomic<uint64_t> m_now{1000};
};

TEST_F(WinUserTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheOwnersThread)
{
    HWND w = Create();
    std::thread poster([w] {
        for (UINT i = 0; i < 100; ++i)
            PostMessageA(w, WM_APP + 2, i, 0);
    });
    // Joined before pumping, so all 100 posts are queued and PumpMessages, which returns how many
    // it dispatched, must report exactly 100, in posting order.
    poster.join();
    EXPECT_EQ(winuser::PumpMessages(), 100);
    ASSERT_EQ(m_seen.size(), 100u);
    for (UINT i = 0; i < 100; ++i)
        EXPECT_EQ(m_seen[i].wParam, i);
}

TEST_F(WinUserTest, WakeHookHearsOfPostsForItsThread)
{
    HWND w = Create();
    std::atomic<DWORD> woken{0};
    // The hook receives the id of the thread whose queue got a post. A post made from another
    // thread must name the test's thread, which owns the window.
    winuser::SetWakeHook([&](DWORD thread) { woken = thread; });
    std::thread([w] { PostMessageA(w, WM_APP, 0, 0); }).join();
    // Removed before the check, because the lambda refers to a local that goes out of scope.
    winuser::SetWakeHook(nullptr);
    EXPECT_EQ(woken.load(), winuser::CurrentQueueThread());
}

TEST_F(WinUserTest, PostingToAGoneWindowFailsAndItsQueuedMessagesAreDropped)
{
    HWND w = Create();
    PostMessageA(w, WM_APP, 0, 0);
    // The message posted just before is still queued when the window is destroyed; the pump below
    // must drop it rather than dispatch it.
    DestroyWindow(w);
    // Cleared so that TearDown does not destroy the same handle a second time.
    m_windows.clear();
    EXPECT_FALSE(PostMessageA(w, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(winuser::PumpMessages(), 0);
}

TEST_F(WinUserTest, SendingFromAnotherThreadIsRefused)
{
    HWND w = Create();
    LRESULT result = 1;
    // Sending from a thread that does not own the window returns 0, and the window procedure never
    // runs.
    std::thread([&] { result = SendMessageA(w, WM_APP, 0, 0); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(WinUserTest, TimerFiresOncePerPeriodAndNeverPilesUp)
{
    HWND w = Create();
    // SetTimer returns the id it was given.
    ASSERT_EQ(SetTimer(w, 27, 1000, nullptr), 27u);
    // 999 ms is one short of the period, so nothing is due and nothing is dispatched.
    m_now += 999;
    EXPECT_EQ(winuser::PumpMessages(), 0);
    m_now += 1;
    EXPECT_EQ(winuser::MillisecondsToNextTimer(), 0);
    EXPECT_EQ(winuser::PumpMessages(), 1);
    m_now += 5000;  // a slow loop still sees one WM_TIMER
    EXPECT_EQ(winuser::PumpMessages(), 1);
    // Exactly two WM_TIMERs: one at 1000 ms, and one for the whole 5000 ms jump rather than five.
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m_seen[0].wParam, 27u);
    EXPECT_TRUE(KillTimer(w, 27));
    m_now += 5000;
    EXPECT_EQ(winuser::PumpMessages(), 0);
    // The timer is gone after KillTimer, so a second kill fails and further time brings nothing.
    EXPECT_FALSE(KillTimer(w, 27));
}

TEST_F(WinUserTest, QuitIsTakenOnce)
{
    PostQuitMessage(3);
    int code = 0;
    // QuitRequested reports the pending quit and its exit code without taking it. WM_QUIT is still
    // there for PeekMessage, and once it has been taken QuitRequested is false.
    EXPECT_TRUE(winuser::QuitRequested(&code));
    EXPECT_EQ(code, 3);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(winuser::QuitRequested());
}

TEST_F(WinUserTest, ShowCommandsSetVisibilityAndMinimisedState)
{
    HWND w = Create();
    EXPECT_FALSE(IsWindowVisible(w));
    // ShowWindow returns whether the window was visible before the call: false on the first show,
    // true when hiding.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WinUserTest, DeviceNewsOfTheRegisteredClassArriveAsDeviceChange)
{
    const GUID watched = {0x006902CB, 0xE626, 0x45B4, {0x8A, 0x62, 0x2E, 0xAA, 0xD6, 0x3F, 0x8D, 0x12}};
    const GUID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    HWND w = Create();
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = watched;
    // Only news for the `watched` class should reach this window; `other` is a different class
    // announced alongside it.
    HDEVNOTIFY registration = RegisterDeviceNotificationA(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);

    // Announced from another thread: the news lands in the window thread's queue and reaches the
    // procedure only through the pump.
    std::thread([&] {
        DeviceNotify::Announce({watched, "\\\\?\\1394#card#1", DeviceChange::Arrival});
        DeviceNotify::Announce({other, "\\\\?\\usb#other", DeviceChange::Arrival});
        DeviceNotify::Announce({watched, "\\\\?\\1394#card#1", DeviceChange::Removal});
    }).join();
    winuser::PumpMessages();
    // Two messages, the arrival and the removal of the watched class. The other class's arrival is
    // filtered out.
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].message, static_cast<UINT>(WM_DEVICECHANGE));
    EXPECT_EQ(m_seen[0].wParam, DBT_DEVICEARRIVAL);
    EXPECT_EQ(m_seen[0].name, "\\\\?\\1394#card#1");
    EXPECT_EQ(m_seen[1].wParam, DBT_DEVICEREMOVECOMPLETE);

    // Once unregistered, a new arrival of the watched class posts nothing.
    EXPECT_TRUE(UnregisterDeviceNotification(registration));
    DeviceNotify::Announce({watched, "\\\\?\\1394#card#2", DeviceChange::Arrival});
    EXPECT_EQ(winuser::PumpMessages(), 0);
}

TEST_F(WinUserTest, MalformedDeviceFiltersAreRefused)
{
    HWND w = Create();
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    // Three filters are refused: a device type other than DBT_DEVTYP_DEVICEINTERFACE, a dbcc_size
    // of 8 that is smaller than the structure, and a null filter.
    filter.dbcc_devicetype = 2;
    EXPECT_EQ(RegisterDeviceNotificationA(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_size = 8;
    EXPECT_EQ(RegisterDeviceNotificationA(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotificationA(w, nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
}

TEST_F(WinUserTest, ResourcesAreFoundByIdAndStringsAreCutToTheBuffer)
{
    winuser::RegisterStringResource(7001, "Device(s) connected.");
    char small[7];
    // With a 7-byte buffer, 6 characters and the terminator fit, so "Device(s) connected." is cut
    // to "Device" and the call returns 6. An id that was never registered returns 0.
    EXPECT_EQ(LoadStringA(nullptr, 7001, small, sizeof small), 6);
    EXPECT_STREQ(small, "Device");
    EXPECT_EQ(LoadStringA(nullptr, 7002, small, sizeof small), 0);

    // One pop-up "Pop" with three items: "&One" with id 11, an item with empty text and id 0, and
    // "&Two" with id 12.
    winuser::RegisterMenuResource(7003, {{"Pop", 0, {{"&One", 11, {}}, {"", 0, {}}, {"&Two", 12, {}}}}});
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(7003));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 2), 12u);
    // The top-level entry opens a pop-up and has no command id, so GetMenuItemID gives 0xFFFFFFFF.
    EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(popup), -1);  // pop-ups go with their menu
}

// The key and modifier flags to post, the message and lParam expected for it, and which of Shift,
// Ctrl and Alt GetKeyState must show as down once it is taken.
struct KeyCase {
    UINT key;
    UINT modifiers;
    UINT message;
    LPARAM lParam;
    bool shift, control, alt;
};

// Lets gtest name a failing case by its key and modifiers instead of dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << "key " << c.key << " modifiers " << c.modifiers;
}

class KeyMessageTest : public WinUserTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMessageTest, KeyPressIsQueuedWithItsKindAndSetsTheKeyStateWhenTaken)
{
    HWND w = Create();
    const KeyCase& c = GetParam();
    ASSERT_TRUE(winuser::PostKeyDown(w, c.key, c.modifiers));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.key);
    EXPECT_EQ(msg.lParam, c.lParam);
    EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, c.shift);
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.control);
    EXPECT_EQ(GetKeyState(VK_MENU) < 0, c.alt);
    // The key's own state is not set: 'A' reads 0 even in the case that posts 'A'.
    EXPECT_EQ(GetKeyState('A'), 0);
}

// Alt turns the key into WM_SYSKEYDOWN and sets bit 29 of lParam. F10 alone is also WM_SYSKEYDOWN,
// but without bit 29. Ctrl or Shift alone stay WM_KEYDOWN. Every lParam carries a repeat count of
// 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMessageTest,
    ::testing::Values(KeyCase{'A', 0, WM_KEYDOWN, 1, false, false, false},
                      KeyCase{'N', winuser::kControlKey, WM_KEYDOWN, 1, false, true, false},
                      KeyCase{VK_INSERT, winuser::kShiftKey, WM_KEYDOWN, 1, true, false, false},
                      KeyCase{VK_BACK, winuser::kAltKey, WM_SYSKEYDOWN, 1 | (1 << 29), false, false, true},
                      KeyCase{VK_F10, 0, WM_SYSKEYDOWN, 1, false, false, false},
                      KeyCase{'Z', winuser::kShiftKey | winuser::kControlKey | winuser::kAltKey,
                              WM_SYSKEYDOWN, 1 | (1 << 29), true, true, true}));

TEST_F(WinUserTest, TypedKeyGoesToTheFocusWhenTakenAndItsCharacterFollowsIt)
{
    HWND top = Create();
    auto child = [top] {
        return CreateWindowExA(0, "WinUserTest", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    };
    HWND first = child(), second = child();
    // All three keys below are posted to `top`; where each one arrives depends on the focus at the
    // moment it is taken.
    SetFocus(first);
    // Typed ahead: all three keys are queued before the first is taken.
    ASSERT_TRUE(winuser::PostTypedKey(top, VK_TAB, 0, 0));
    ASSERT_TRUE(winuser::PostTypedKey(top, 'X', winuser::kShiftKey, 'X'));
    ASSERT_TRUE(winuser::PostTypedKey(top, VK_RETURN, 0, 0));
    struct Step {
        UINT message;
        WPARAM wParam;
        HWND to;         // where it must go
        HWND focusThen;  // where its handling leaves the focus
    } const steps[] = {
        {WM_KEYDOWN, VK_TAB, first, second},
        {WM_KEYDOWN, 'X', second, nullptr},  // the focus leaves the window
        {WM_CHAR, 'X', second, nullptr},     // with its key, not the focus
        {WM_KEYDOWN, VK_RETURN, top, nullptr},
    };
    // Tab goes to `first`, which has the focus. Moving the focus to `second` sends X there.
    // WM_CHAR follows its key to `second` although the focus has been cleared. With no focus at
    // all, Return goes to `top`, the window it was posted to.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wParam);
        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, step.message);
        EXPECT_EQ(msg.wParam, step.wParam);
        EXPECT_EQ(msg.hwnd, step.to);
        // Stands in for the handling of each key moving the focus before the next message is
        // taken.
        SetFocus(step.focusThen);
    }
}

TEST_F(WinUserTest, AcceleratorTablesLoadOncePerIdAndOnlyKeyDownsTranslate)
{
    // Resources stay registered for the process: each run of the case takes an id of its own.
    static int runs = 0;
    // The static counter gives each repetition of the case a fresh id, as the comment above
    // explains.
    int const id = 7010 + runs++;
    // Before registration the id loads nothing; after it, loading the same id twice returns the
    // same handle.
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(id)), nullptr);
    winuser::RegisterAcceleratorResource(id, {{FVIRTKEY | FCONTROL, 'Q', 901}});
    HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(id));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(id)), table);

    HWND w = Create();
    winuser::PostKeyDown(w, 'Q', winuser::kControlKey);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A null table translates nothing.
    EXPECT_EQ(TranslateAcceleratorA(w, nullptr, &msg), 0);
    MSG up = msg;
    up.message = WM_KEYUP;
    // A WM_KEYUP of Ctrl+Q does not translate, and nothing is dispatched.
    EXPECT_EQ(TranslateAcceleratorA(w, table, &up), 0);
    EXPECT_TRUE(m_seen.empty());
    // The key down translates. The resulting WM_COMMAND reaches the window at once, without a
    // pump, with command 901 in the low word and 1 in the high word, which marks an accelerator.
    EXPECT_EQ(TranslateAcceleratorA(w, table, &msg), 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].message, WM_COMMAND);
    EXPECT_EQ(m_seen[0].wParam, MAKEWPARAM(901, 1));
}

TEST_F(WinUserTest, TrayIconsAreAddedOnceAndDeletedOnce)
{
    HWND w = Create();
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = w;
    data.uID = 5;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_APP + 3;
    std::memset(data.szTip, 'x', sizeof data.szTip);  // unterminated: cut to the field
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    // A second add for the same window and uID fails, so the tray keeps one icon.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
    ASSERT_EQ(shell::TrayIcons().size(), 1u);
    // The tip is cut to exactly the length of szTip, because the field has no terminator.
    EXPECT_EQ(shell::TrayIcons()[0].tip.size(), sizeof data.szTip);
    // The click queues the icon's callback message with its uID as wParam; the window receives it
    // only after pumping.
    EXPECT_TRUE(shell::ClickTrayIcon(w, 5, WM_RBUTTONDOWN));
    winuser::PumpMessages();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].message, static_cast<UINT>(WM_APP + 3));
    EXPECT_EQ(m_seen[0].wParam, 5u);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
    // After the delete, an add with a cbSize of 12, smaller than the structure, is refused.
    data.cbSize = 12;
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
}

// Another process of the user reaches a titled window only to bring it up and to post
// what the window accepted; a message that carries an address in its own process, or any
// other request, is refused at the door and never reaches the window.
TEST_F(WinUserTest, OtherProcessesPostOnlyWhatTheWindowAccepts)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    // Titled windows publish their doors under this folder. It is reset to empty at the end, so
    // the setting does not outlive this test's temporary folder.
    winuser::SetEndpointFolder(temp.Path());
    HWND w = Create("Door test");
    ShowWindow(w, SW_SHOW);
    // From other processes this window accepts only WM_COMMAND with wParam 32772.
    winuser::AcceptRemotePost(w, WM_COMMAND, 32772);
    const std::string path = WindowEndpoint::PathFor(temp.Path(), "Door test");
    struct Case {
        const char* name;
        WindowEndpoint::Request request;
        uint32_t reply;
    };
    // Every request is answered, so Send succeeds each time. The reply is 1 only for the accepted
    // command; other posts, hide, minimise and an unknown operation all get 0.
    const Case cases[] = {
        {"accepted command", {WindowEndpoint::kPost, WM_COMMAND, 32772}, 1},
        {"other command", {WindowEndpoint::kPost, WM_COMMAND, 32777}, 0},
        {"device news", {WindowEndpoint::kPost, WM_DEVICECHANGE, 0x8000}, 0},
        {"close", {WindowEndpoint::kPost, WM_CLOSE, 0}, 0},
        {"hide", {WindowEndpoint::kShow, 0, SW_HIDE}, 0},
        {"minimise", {WindowEndpoint::kShow, 0, SW_MINIMIZE}, 0},
        {"unknown", {99, WM_COMMAND, 32772}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 7, so each case must write the reply for the check to pass.
        uint32_t reply = 7;
        ASSERT_TRUE(WindowEndpoint::Send(path, c.request, &reply));
        EXPECT_EQ(reply, c.reply);
    }
    winuser::PumpMessages();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(m_seen[0].wParam, 32772u);
    // The refused hide and minimise left the window shown and not minimised.
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_FALSE(IsIconic(w));
    winuser::SetEndpointFolder(std::string());
}

class WindowEndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_folder = m_temp.Path();
    }
    TempFolder m_temp;
    std::string m_folder;
};

TEST_F(WindowEndpointTest, RequestsReachTheHandlerAndRepliesComeBack)
{
    std::atomic<UINT> posted{0};
    // The handler records the message of each post and answers 0 to kIsIconic and 1 to anything
    // else, so the replies show which request arrived.
    auto door = WindowEndpoint::Publish(m_folder, "Panel", [&](const WindowEndpoint::Request& r) {
        if (r.op == WindowEndpoint::kPost)
            posted = r.message;
        return r.op == WindowEndpoint::kIsIconic ? 0u : 1u;
    });
    ASSERT_NE(door, nullptr);
    std::string path = WindowEndpoint::PathFor(m_folder, "Panel");
    uint32_t reply = 9;
    // Send returns true once the door has answered, and stores the handler's return value in
    // reply.
    ASSERT_TRUE(WindowEndpoint::Send(path, {WindowEndpoint::kPost, 0x8001, 0}, &reply));
    EXPECT_EQ(reply, 1u);
    EXPECT_EQ(posted.load(), 0x8001u);
    ASSERT_TRUE(WindowEndpoint::Send(path, {WindowEndpoint::kIsIconic, 0, 0}, &reply));
    EXPECT_EQ(reply, 0u);

    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The socket file is created with mode 0600, so only its owner can connect.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Releasing the door removes its socket file, and a later Send to the path fails.
    door.reset();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(WindowEndpoint::Send(path, {WindowEndpoint::kPing, 0, 0}, &reply));
}

TEST_F(WindowEndpointTest, LeftoverSocketIsReplacedAndALiveDoorIsKept)
{
    std::string path = WindowEndpoint::PathFor(m_folder, "Panel");
    // A crashed process's socket: bound, never listened to again.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    // Publish replaces the leftover socket. A second Publish while the first door lives returns
    // nullptr, and the ping reaches the first handler (1, not 2).
    auto door = WindowEndpoint::Publish(m_folder, "Panel", [](const WindowEndpoint::Request&) { return 1u; });
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(WindowEndpoint::Publish(m_folder, "Panel", [](const WindowEndpoint::Request&) { return 2u; }),
              nullptr);
    uint32_t reply = 0;
    ASSERT_TRUE(WindowEndpoint::Send(path, {WindowEndpoint::kPing, 0, 0}, &reply));
    EXPECT_EQ(reply, 1u);
}

TEST_F(WindowEndpointTest, ForeignFileAtTheDoorsPathIsLeftAlone)
{
    std::string path = WindowEndpoint::PathFor(m_folder, "Panel");
    { std::ofstream(path) << "not a socket"; }
    EXPECT_EQ(WindowEndpoint::Publish(m_folder, "Panel", [](const WindowEndpoint::Request&) { return 1u; }),
              nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST_F(WindowEndpointTest, GarbageAndSilentClientsDoNotStopTheDoor)
{
    auto door = WindowEndpoint::Publish(m_folder, "Panel", [](const WindowEndpoint::Request&) { return 1u; });
    ASSERT_NE(door, nullptr);
    std::string path = WindowEndpoint::PathFor(m_folder, "Panel");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // 32 bytes of 0x5A on a connection that is then closed without reading. The door keeps
    // serving, and the ping still gets its answer.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    char junk[32];
    std::memset(junk, 0x5A, sizeof junk);
    ASSERT_EQ(write(fd, junk, sizeof junk), static_cast<ssize_t>(sizeof junk));
    close(fd);
    uint32_t reply = 0;
    EXPECT_TRUE(WindowEndpoint::Send(path, {WindowEndpoint::kPing, 0, 0}, &reply));
    EXPECT_EQ(reply, 1u);
}

// A record that is not exactly one request: its first words would make a request the
// sender never sent (a quit hidden in the low word of a longer record), so it gets no
// answer and reaches nothing.
TEST_F(WindowEndpointTest, RecordsOfAnyOtherLengthThanOneRequestAreRefusedUnanswered)
{
    std::atomic<int> served{0};
    auto door = WindowEndpoint::Publish(m_folder, "Panel", [&](const WindowEndpoint::Request&) {
        ++served;
        return 1u;
    });
    ASSERT_NE(door, nullptr);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, WindowEndpoint::PathFor(m_folder, "Panel").c_str());
    // The door's magic, a post of the quit command, then whatever a longer record carries.
    const uint32_t words[8] = {0x4F525732, WindowEndpoint::kPost, WM_COMMAND, 32772, 0, 0, 0, 0};
    // Lengths from empty to the whole 32-byte array, skipping 16, the size of the four words of
    // magic, operation, message and value. Longer records start with a complete post of the
    // accepted command, so only their length can cause the refusal.
    for (size_t size : {size_t(0), size_t(12), size_t(15), size_t(17), size_t(20), size_t(24), sizeof words}) {
        SCOPED_TRACE(size);
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(send(fd, words, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
        uint32_t reply[2] = {};
        // A return of 0 (the door closed the connection) or -1 counts as no answer; any positive
        // count means a reply came back.
        EXPECT_LE(recv(fd, reply, sizeof reply, 0), 0) << "answered";
        close(fd);
    }
    // No record reached the handler. The ping afterwards shows the door still serves, and it is
    // the first and only request served.
    EXPECT_EQ(served.load(), 0);
    uint32_t reply = 0;
    ASSERT_TRUE(WindowEndpoint::Send(WindowEndpoint::PathFor(m_folder, "Panel"), {WindowEndpoint::kPing, 0, 0},
                                     &reply));
    EXPECT_EQ(reply, 1u);
    EXPECT_EQ(served.load(), 1);
}

}  // namespace
