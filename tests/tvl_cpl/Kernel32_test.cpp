// The kernel services under the panel: events and waits, threads, per-thread last
// error, recursive critical sections, the named mutex and the per-user folders.

#include "platform/win32/Kernel32.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/platform/WatchedThread.h"
#include "tests/runtime/FileTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// ---- Events and waits ------------------------------------------------------------------

TEST(Kernel32Events, WaitsFollowTheEventsResetMode)
{
    // Each case gives an event's reset mode, its starting state and the results of two waits in a
    // row, the first with a zero timeout and the second with one millisecond, so the second wait
    // shows whether the first one used up the signal.
    struct Case {
        const char* what;
        BOOL manualReset;
        BOOL initial;
        DWORD firstWait;
        DWORD secondWait;
    };
    // For "auto-reset, set" the first wait takes the signal and returns WAIT_OBJECT_0, leaving the
    // event clear so the second times out; a manual-reset event keeps its signal through both
    // waits; a clear event times out twice whatever its mode.
    const Case cases[] = {
        {"auto-reset, set", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual-reset, set", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto-reset, clear", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual-reset, clear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE event = CreateEventA(nullptr, c.manualReset, c.initial, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait);
        EXPECT_EQ(WaitForSingleObject(event, 1), c.secondWait);
        // Set followed by reset must leave every mode clear, which matters most for manual-reset
        // events, since no wait would have cleared them.
        ASSERT_TRUE(SetEvent(event));
        ASSERT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "reset clears the signal";
        EXPECT_TRUE(CloseHandle(event));
    }
}

// All three events are auto-reset and start clear, so every successful wait below also clears what
// it reports.
TEST(Kernel32Events, WaitForManyReportsTheFirstSignalledOrWaitsForAll)
{
    HANDLE events[3];
    for (HANDLE& e : events)
        e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Event 2 is set before event 1, yet the wait for any reports index 1 and clears it; the next
    // wait reports 2, and the third finds nothing left.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);

    // Only events 0 and 1 are set while 2 is clear, so the wait for all times out; the single wait
    // after it proves event 0 kept its signal, and by taking that signal it is also why event 0 is
    // set again below.
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT) << "one still missing";
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "a failed wait-all takes nothing";
    SetEvent(events[0]);
    SetEvent(events[2]);
    // With all three set, the wait for all returns WAIT_OBJECT_0 and clears every auto-reset
    // event, which the wait for any on the next line confirms.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT) << "wait-all took all";
    for (HANDLE e : events)
        CloseHandle(e);
}

TEST(Kernel32Events, BadWaitsFailWithTheirError)
{
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // Sixty-five copies of the one signalled manual-reset event make the too-many case without
    // creating 65 objects; because the event is signalled, a WAIT_FAILED result can only come from
    // the count being refused.
    HANDLE many[65];
    for (HANDLE& h : many)
        h = event;
    struct Case {
        const char* what;
        DWORD count;
        const HANDLE* handles;
        DWORD error;
    };
    // The cases hold pointers to handle arrays, so a named null handle gives the first case
    // something to point at.
    const HANDLE nullHandle = nullptr;
    const Case cases[] = {
        {"null handle", 1, &nullHandle, ERROR_INVALID_HANDLE},
        {"closed handle", 1, &closed, ERROR_INVALID_HANDLE},
        {"not waitable", 1, &mutex, ERROR_INVALID_HANDLE},
        {"no handles", 0, many, ERROR_INVALID_PARAMETER},
        {"too many handles", 65, many, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the last error before each wait ensures that the code checked came from this
        // call and not from an earlier case.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(SetEvent(closed));
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Only unnamed events are expected: any name is refused with ERROR_INVALID_NAME and no handle.
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST(Kernel32Events, SetFromAnotherThreadWakesAnEndlessWait)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The result starts at WAIT_FAILED, so a waiter that never stored its result fails the check
    // instead of passing by chance.
    std::atomic<DWORD> woke{WAIT_FAILED};
    WatchedThread waiter([&] { woke = WaitForSingleObject(event, INFINITE); });
    // The waiter may or may not be waiting yet; either way the auto-reset event holds the signal
    // until a wait takes it, so the endless wait returns.
    SetEvent(event);
    waiter.Join("the waiter");
    EXPECT_EQ(woke.load(), WAIT_OBJECT_0);
    CloseHandle(event);
}

// ---- Threads ---------------------------------------------------------------------------

struct ThreadArgs {
    // A manual-reset event the thread blocks on before it returns, so the test can look at the
    // thread while it is still running.
    HANDLE go;
    // The value the thread returns, expected back as its exit code.
    DWORD code;
};

// This has the start-routine shape that _beginthreadex takes; ApiStart adapts the CreateThread
// shape to the same body, so both kinds of thread run identical code.
unsigned CrtStart(void* p)
{
    auto* args = static_cast<ThreadArgs*>(p);
    WaitForSingleObject(args->go, INFINITE);
    return args->code;
}

DWORD ApiStart(LPVOID p)
{
    return CrtStart(p);
}

TEST(Kernel32Threads, ThreadHandleSignalsWithTheExitCodeWhenTheThreadEnds)
{
    for (bool crt : {true, false}) {
        SCOPED_TRACE(crt ? "_beginthreadex" : "CreateThread");
        // The two kinds of thread get different codes, 41 and 42, so an exit code that came from
        // the wrong thread would show.
        ThreadArgs args{CreateEventA(nullptr, TRUE, FALSE, nullptr), crt ? 41u : 42u};
        HANDLE thread = crt ? reinterpret_cast<HANDLE>(
                                  _beginthreadex(nullptr, 0, &CrtStart, &args, 0, nullptr))
                            : CreateThread(nullptr, 0, &ApiStart, &args, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // The thread is still blocked on go here, so it must report STILL_ACTIVE and its handle
        // must not be signalled yet.
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

        SetEvent(args.go);
        // Bounded, so that a handle that never signals fails here instead of hanging.
        EXPECT_EQ(WaitForSingleObject(thread, WatchedThread::kDeadlineSeconds * 1000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, args.code);
        CloseHandle(thread);
        CloseHandle(args.go);
    }
}

TEST(Kernel32Threads, LastErrorBelongsToEachThread)
{
    // The main thread sets 1234; the other thread must start from 0, and its own 99 must not leak
    // back into the main thread.
    SetLastError(1234);
    DWORD seenThere = 0;
    std::thread other([&seenThere] {
        seenThere = GetLastError();
        SetLastError(99);
    });
    other.join();
    EXPECT_EQ(seenThere, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Kernel32Threads, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // The owning thread enters a second time through TryEnter, which is why two Leave calls are
    // needed before another thread can get in.
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    bool otherGotIn = true;
    // A try from another thread must fail while this thread owns the section.
    std::thread([&] { otherGotIn = TryEnterCriticalSection(&section) != FALSE; }).join();
    EXPECT_FALSE(otherGotIn);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // The second thread leaves only if it got in, so the section is not left owned when it is
    // deleted.
    std::thread([&] {
        otherGotIn = TryEnterCriticalSection(&section) != FALSE;
        if (otherGotIn)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(otherGotIn);
    DeleteCriticalSection(&section);
}

// ---- Named mutex and folders -----------------------------------------------------------

class Kernel32Folders : public ::testing::Test {
protected:
    // Each test's mutex lock files go into a fresh temporary folder named by ORV_RUNTIME_DIR,
    // which is set only once the folder's path is known.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_folder = m_temp.Path();
        m_runtimeEnv.emplace("ORV_RUNTIME_DIR", m_folder.c_str());
    }

    // Tests change these freely; each is put back as it was.
    static ScopedEnv Keep(const char* name) { return ScopedEnv(name, std::getenv(name)); }

    TempFolder m_temp;
    std::string m_folder;
    // Held in an optional because it can be built only in SetUp, after m_temp has given its path.
    std::optional<ScopedEnv> m_runtimeEnv;
    // These two variables are saved when the fixture is built and put back when it is destroyed,
    // for the tests that change them.
    ScopedEnv m_stateEnv = Keep("XDG_STATE_HOME");
    ScopedEnv m_homeEnv = Keep("HOME");
};

TEST_F(Kernel32Folders, NamedMutexExistsWhileItsFirstHolderLives)
{
    const char* name = "734EB08A-7DFA-48ad-B254-2719FB6F8CE8";
    // The first create with initial ownership makes the mutex and owns it, and so reports
    // ERROR_SUCCESS.
    HANDLE first = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // A second create with the same name gets a handle but not ownership, which is why releasing
    // through it fails with ERROR_NOT_OWNER.
    HANDLE second = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(second)) << "the second caller never owned it";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(first));

    // The second handle is still open, yet once the first holder closes its handle the name is
    // free again and the third create succeeds.
    CloseHandle(first);
    HANDLE third = CreateMutexA(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name went with its holder";
    CloseHandle(third);
    CloseHandle(second);
}

TEST_F(Kernel32Folders, NamedMutexOfAKilledProcessDoesNotBlockTheNextStart)
{
    const char* name = "crash-test";
    // The mutex name maps to the lock file mutex-<name>.lock in the runtime folder, which the
    // child locks directly.
    const std::string lockFile = m_folder + "/mutex-crash-test.lock";
    // The pipe lets the parent wait until the child holds the lock; without it the parent's create
    // could run before the flock and see no holder.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never returns into the test framework: it either exits with _exit or sleeps until
    // it is killed.
    if (child == 0) {
        // Only async-signal-safe calls in the child: hold the lock as a panel would.
        const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    // The parent closes its copy of the write end and then blocks on the read until the child's
    // byte arrives.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    HANDLE blocked = CreateMutexA(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(blocked);

    // SIGKILL gives the child no chance to unlock; the flock is released when the killed process's
    // descriptors close, so after waitpid the next create finds no holder.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    HANDLE next = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(next);
}

TEST_F(Kernel32Folders, MutexNamesCannotLeaveTheRuntimeFolder)
{
    // Each '/' and '\\' in the name becomes '_' and the result is wrapped as mutex-<name>.lock, so
    // "../../escape/Global\\x" becomes "mutex-.._.._escape_Global_x.lock" inside the runtime
    // folder.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "../../escape/Global\\x");
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/mutex-.._.._escape_Global_x.lock"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/../escape"));
    CloseHandle(mutex);
}

TEST_F(Kernel32Folders, RuntimeFolderIsAPrivateFolderUnderTmpWhateverTheSessionSays)
{
    // With the explicit folder gone, the result must not depend on the session: all nine pairs of
    // XDG_RUNTIME_DIR and TMPDIR values (unset, an existing folder, a relative path) must give
    // /tmp/orv-runtime-<uid>, for example /tmp/orv-runtime-1000 for user 1000.
    unsetenv("ORV_RUNTIME_DIR");
    ScopedEnv xdg = Keep("XDG_RUNTIME_DIR");
    ScopedEnv tmp = Keep("TMPDIR");
    const std::string expected = "/tmp/orv-runtime-" + std::to_string(getuid());
    const char* const places[] = {nullptr, m_folder.c_str(), "relative/path"};
    for (const char* xdgValue : places) {
        for (const char* tmpValue : places) {
            if (xdgValue)
                setenv("XDG_RUNTIME_DIR", xdgValue, 1);
            else
                unsetenv("XDG_RUNTIME_DIR");
            if (tmpValue)
                setenv("TMPDIR", tmpValue, 1);
            else
                unsetenv("TMPDIR");
            std::string error;
            EXPECT_EQ(OrvUserRuntimeFolder(&error), expected)
                << "XDG_RUNTIME_DIR=" << (xdgValue ? xdgValue : "(unset)") << " TMPDIR="
                << (tmpValue ? tmpValue : "(unset)") << ": " << error;
        }
    }
    struct stat st;
    // lstat rather than stat, so that a symbolic link at that path would not count as a folder;
    // the mode check allows no group or other bits at all, and the owner must be this user.
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, getuid());
}

TEST_F(Kernel32Folders, RuntimeFolderChosenOnPurposeMustBePrivate)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool trusted;
    };
    // These cases accept a chosen folder with modes 0700 and 0755 and refuse 0770, 0777 and 01777,
    // that is, any with group or other write; a refusal returns an empty string.
    const Case cases[] = {{"private", 0700, true},  {"readable", 0755, true},
                          {"group", 0770, false},   {"world", 0777, false},
                          {"sticky", 01777, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chosen = m_folder + "/" + c.name;
        // The folder is made 0700 and then set with chmod, because the umask could strip bits from
        // a mode passed to mkdir.
        ASSERT_EQ(mkdir(chosen.c_str(), 0700), 0);
        ASSERT_EQ(chmod(chosen.c_str(), c.mode), 0);
        setenv("ORV_RUNTIME_DIR", chosen.c_str(), 1);
        EXPECT_EQ(OrvUserRuntimeFolder(), c.trusted ? chosen : std::string());
    }
}

TEST_F(Kernel32Folders, MutexThatCannotBeTakenSaysWhy)
{
    // A runtime folder that does not exist makes the create fail with ERROR_ACCESS_DENIED, and the
    // failure text names the folder.
    setenv("ORV_RUNTIME_DIR", "/nonexistent-runtime", 1);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, "why"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_NE(OrvLastFailure().find("/nonexistent-runtime"), std::string::npos) << OrvLastFailure();
}

TEST_F(Kernel32Folders, PrivateFolderRefusesLinksFilesAndOpenFolders)
{
    const std::string real = m_folder + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), (m_folder + "/link").c_str()), 0);
    ASSERT_EQ(mkdir((m_folder + "/open").c_str(), 0700), 0);
    ASSERT_EQ(chmod((m_folder + "/open").c_str(), 0755), 0);
    close(open((m_folder + "/file").c_str(), O_CREAT | O_WRONLY, 0600));

    // OrvPrivateFolder refuses a link to a good folder, a 0755 folder (which the runtime-folder
    // rule above accepts), a plain file and a path whose parent is missing, each with an error
    // text.
    for (const char* refused : {"/link", "/open", "/file", "/missing/inner"}) {
        SCOPED_TRACE(refused);
        std::string error;
        EXPECT_EQ(OrvPrivateFolder(m_folder + refused, &error), "");
        EXPECT_FALSE(error.empty());
    }
    // An existing 0700 folder comes back unchanged, and a missing one whose parent exists is
    // created with mode 0700.
    EXPECT_EQ(OrvPrivateFolder(real), real);
    const std::string fresh = m_folder + "/fresh";
    EXPECT_EQ(OrvPrivateFolder(fresh), fresh);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Kernel32Folders, StateFolderFollowsXdgThenHome)
{
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // XDG_STATE_HOME is used only when it is absolute; otherwise the folder falls back to
    // HOME/.local/state, and the application name is appended in both cases.
    const Case cases[] = {
        {"/x/state", "/home/u", "/x/state/tvl_cpl"},
        {nullptr, "/home/u", "/home/u/.local/state/tvl_cpl"},
        {"not/absolute", "/home/u", "/home/u/.local/state/tvl_cpl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.xdg)
            setenv("XDG_STATE_HOME", c.xdg, 1);
        else
            unsetenv("XDG_STATE_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(OrvUserStateFolder("tvl_cpl"), c.expected);
    }
}

}  // namespace
