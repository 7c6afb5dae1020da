/*
 * Tests the base XApplication without a subclass of its own. It is the single instance from
 * construction to destruction, and its destruction leaves the process exiting. It owns one reply
 * port, keeps its command-line arguments and answers base values from its identity and document
 * hooks. Its preferences live in one file under the system folder, with cases for a missing,
 * damaged or oversized file and a missing folder. Its registry calls store nothing, and its global
 * buffers come back zero-filled.
 */
#include "runtime/XApplication.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XStringArray.h"
#include "foundation/XThread.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"
#include "tests/runtime/AppFolderTest.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Every test gets a private system folder, which it makes itself where it needs one.
class Application : public AppFolderTest
{
};
} // namespace

// Before and after the scope there is no instance and the product name is "Error". Inside it, the
// instance, gApp, the application's thread and the main thread id all point to the constructing
// thread's application, and afterwards the process is marked exiting.
TEST_F(Application, IsTheInstanceFromConstructionToDestruction)
{
    EXPECT_EQ(nullptr, XApplication::GetInstance());
    EXPECT_STREQ("Error", GetProductName().CStr());
    {
        XApplication app("ORVPanel");
        EXPECT_EQ(&app, XApplication::GetInstance());
        EXPECT_EQ(&app, gApp);
        EXPECT_STREQ("ORVPanel", GetProductName().CStr());
        EXPECT_EQ(XThreadSelf(), app.GetThread());
        EXPECT_EQ(XThreadSelf(), g_MainThreadID.load());
    }
    EXPECT_EQ(nullptr, XApplication::GetInstance());
    EXPECT_EQ(nullptr, gApp);
    EXPECT_STREQ("Error", GetProductName().CStr());
    EXPECT_TRUE(IsExiting());
}

TEST_F(Application, OwnsAReplyPortAndNoOtherPorts)
{
    XApplication app("ORVPanel");
    // The port list is shared, so it stays locked while the port found from the handle is read.
    gPortListMutex.Lock();
    XMsgPort* reply = XMsgPort::GetPortFromHandle(app.GetReplyPort());
    ASSERT_NE(nullptr, reply);
    EXPECT_STREQ("app_reply", reply->GetName());
    EXPECT_EQ(255, reply->GetCapacity());
    gPortListMutex.UnLock();
    EXPECT_EQ(-1, app.GetAppPort());
    EXPECT_EQ(-1, app.GetServerPort());
}

// The argument vector is kept as the same pointer, and this form has an empty product name while
// GetName still gives "ORVPanel".
TEST_F(Application, CommandLineFormKeepsArgumentsAndHasNoProductName)
{
    char program[] = "orvpanel";
    char option[] = "-x";
    char* argv[] = {program, option, nullptr};
    int argc = 2;
    XApplication app(argc, argv, "ORVPanel");
    EXPECT_EQ(2, app.GetArgCount());
    EXPECT_EQ(argv, app.GetArgVector());
    EXPECT_STREQ("", app.GetProductName().CStr());
    EXPECT_STREQ("ORVPanel", app.GetName());

    XApplication* plain = nullptr;
    EXPECT_EQ(&app, XApplication::GetInstance());
    XApplication::SetupModule(plain);
    EXPECT_EQ(nullptr, XApplication::GetInstance());
    // Puts the application back as the instance for the rest of the test and for its destruction.
    XApplication::SetupModule(&app);
}

// Base values: not a GUI application, version "0.0.000", no icon or document type, no documents,
// and Translate returns the text it was given.
TEST_F(Application, BaseIdentityAndDocumentHooks)
{
    XApplication app("ORVPanel");
    EXPECT_FALSE(app.IsGUIApp());
    EXPECT_STREQ("0.0.000", app.GetVersionStr().CStr());
    EXPECT_STREQ("", app.GetAppIconName().CStr());
    EXPECT_STREQ("", app.GetDefaultDocumentTypeStr().CStr());
    EXPECT_EQ(nullptr, app.GetActiveDocument());
    EXPECT_EQ(nullptr, app.GetDocument());
    EXPECT_EQ(nullptr, app.GetDocument("song"));
    EXPECT_STREQ("Undo", app.Translate("MainMenu", "Undo", "comment").CStr());
}

// The base GetRootFolder leaves the folder as given and only logs it, the line ending in "\r\n".
TEST_F(Application, RootFolderIsLoggedAndLeftAsGiven)
{
    CaptureLog();
    XApplication app("ORVPanel");
    XString folder("/opt/orv");
    app.GetRootFolder(folder);
    EXPECT_STREQ("/opt/orv", folder.CStr());
    EXPECT_NE(std::string::npos, LogText().find("XApp::Root Folder: /opt/orv\r\n"));
}

TEST_F(Application, LogHeaderNamesTheApplication)
{
    XApplication app("ORVPanel");
    CaptureLog();
    EXPECT_NE(std::string::npos, LogText().find("ORVPanel - Version: 0.0.000"));
}

// The first run finds no file and empty preferences, and its save creates the file. The second run
// reads them back, replaces "name" and saves. The file is exactly one flattened message holding a
// single "name", so a write replaces the value and is never appended.
TEST_F(Application, PreferencesFileHoldsOneNewestMessageAcrossRuns)
{
    {
        XApplication app("ORVPanel");
        EXPECT_EQ(kXErrFileMissing, app.LoadSystemPrefs());
        EXPECT_TRUE(app.GetSystemPrefs().GetMessage().IsEmpty());
        app.WritePrefString("name", "first run");
        EXPECT_EQ(kXNoErr, app.SaveSystemPrefs());
        EXPECT_TRUE(TempFolder::Exists(PrefsPath()));
    }
    XApplication app("ORVPanel");
    ASSERT_EQ(kXNoErr, app.LoadSystemPrefs());
    EXPECT_STREQ("first run", app.ReadPrefString("name", ""));
    app.WritePrefString("name", "second");
    ASSERT_EQ(kXNoErr, app.SaveSystemPrefs());

    std::string const stored = TempFolder::Read(PrefsPath());
    ASSERT_EQ(app.GetSystemPrefs().GetMessage().GetFlattenedSize(), stored.size());
    XMessage check;
    ASSERT_EQ(kXNoErr, check.UnFlatten(reinterpret_cast<unsigned char const*>(stored.data()), uint32_t(stored.size())));
    EXPECT_STREQ("second", check.GetString("name"));
    EXPECT_EQ(1, check.GetArraySize(kXStringType, "name"));
}

// The flag is cleared before each case, so each writer is shown to set it on its own. 0.75 is
// exact in binary, so the float compares equal, and a successful save clears the flag.
TEST_F(Application, EveryPreferenceWriterStoresAndMarksChanged)
{
    XApplication app("ORVPanel");
    struct Case
    {
        char const* what;
        void (*write)(XApplication&);
        bool (*check)(XApplication&);
    };
    Case const cases[] = {
        {"string", [](XApplication& a) { a.WritePrefString("s", "v"); },
         [](XApplication& a) { return std::strcmp(a.ReadPrefString("s", ""), "v") == 0; }},
        {"long", [](XApplication& a) { a.WritePrefLong("l", -9); },
         [](XApplication& a) { return a.ReadPrefLong("l", 0) == -9; }},
        {"float", [](XApplication& a) { a.WritePrefFloat("f", 0.75); },
         [](XApplication& a) { return a.ReadPrefFloat("f", 0.0) == 0.75f; }},
        {"rect", [](XApplication& a) { a.WritePrefRect("r", XRect(1, 2, 3, 4)); },
         [](XApplication& a) { return a.ReadPrefRect("r", nullptr) == XRect(1, 2, 3, 4); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        app.SetPrefsChanged(false);
        c.write(app);
        EXPECT_TRUE(app.ArePrefsChanged());
        EXPECT_TRUE(c.check(app));
    }
    ASSERT_EQ(kXNoErr, app.SaveSystemPrefs());
    EXPECT_FALSE(app.ArePrefsChanged());
}

TEST_F(Application, MissingPreferencesGiveTheDefaults)
{
    XApplication app("ORVPanel");
    XRect const fallback(5, 6, 7, 8);
    EXPECT_STREQ("dflt", app.ReadPrefString("s", "dflt"));
    EXPECT_EQ(3, app.ReadPrefLong("l", 3));
    EXPECT_EQ(0.5f, app.ReadPrefFloat("f", 0.5));
    EXPECT_EQ(fallback, app.ReadPrefRect("r", &fallback));
    // Without a fallback rectangle the reader gives the empty rectangle.
    EXPECT_EQ(XRect(0, 0, 0, 0), app.ReadPrefRect("r", nullptr));
}

TEST_F(Application, DamagedPreferencesFileStartsWithDefaults)
{
    TempFolder::MakeFolder(m_Folder / "System");
    // The length is passed explicitly because the literal holds zero bytes that would otherwise
    // end the string. The load reports kXErrVersion and leaves the preferences empty, so readers
    // give their defaults.
    TempFolder::Write(PrefsPath(), std::string("\x40\x00\x00\x00garbage that is not a message", 34));
    XApplication app("ORVPanel");
    EXPECT_EQ(kXErrVersion, app.LoadSystemPrefs());
    EXPECT_EQ(11, app.ReadPrefLong("l", 11));
    EXPECT_TRUE(app.GetSystemPrefs().GetMessage().IsEmpty());
}

TEST_F(Application, OversizedPreferencesAreNotSavedAndStayMarked)
{
    CaptureLog();
    XApplication app("ORVPanel");
    // A string of kMaxFileSize bytes cannot fit once its name and the message around it are added,
    // so the save fails and writes no file. The flag stays set, so the changes are still pending.
    app.WritePrefString("big", std::string(XSystemPrefs::kMaxFileSize, 'b').c_str());
    EXPECT_EQ(kXErrFailed, app.SaveSystemPrefs());
    EXPECT_TRUE(app.ArePrefsChanged());
    EXPECT_FALSE(TempFolder::Exists(PrefsPath()));
    EXPECT_NE(std::string::npos, LogText().find("SaveSystemPrefs Failed"));
}

TEST_F(Application, NoSystemFolderMeansNoPreferencesFile)
{
    // With no system folder there is no path: the load reports a missing file, the save fails and
    // the changes stay marked.
    SetSystemFolder("");
    XApplication app("ORVPanel");
    EXPECT_STREQ("", XApplication::GetSystemPrefsPath().CStr());
    EXPECT_EQ(kXErrFileMissing, app.LoadSystemPrefs());
    app.WritePrefLong("l", 1);
    EXPECT_NE(kXNoErr, app.SaveSystemPrefs());
    EXPECT_TRUE(app.ArePrefsChanged());
}

// Every registry call answers without a store. Most readers give the default, but the long reader
// gives 0 whatever default is passed. EnumerateSubKeys empties the array it is given, and the
// writers leave the changed flag alone.
TEST_F(Application, SystemRegistryHasNoStore)
{
    XApplication app("ORVPanel");
    XRect const fallback(1, 1, 2, 2);
    EXPECT_STREQ("d", app.ReadRegPrefString("key", "name", "d"));
    EXPECT_EQ(0, app.ReadRegPrefLong("key", "name", 5));
    EXPECT_EQ(0.25f, app.ReadRegPrefFloat("key", "name", 0.25));
    EXPECT_EQ(fallback, app.ReadRegPrefRect("key", "name", &fallback));
    EXPECT_EQ(XRect(), app.ReadRegPrefRect("key", "name", nullptr));
    EXPECT_EQ(kXErrFailed, app.WriteRegPrefBinary("key", "name", "x", 1));
    EXPECT_EQ(kXErrFailed, app.CopyRegKeyVal("a", "b"));
    EXPECT_EQ(kXErrFailed, app.DeleteRegKeyVal("key", "name"));
    EXPECT_EQ(kXErrFailed, app.CreateRegKeyVal("key", "name"));
    EXPECT_EQ(0, app.FlushKey("key"));
    EXPECT_FALSE(app.RegKeyExists("key"));
    EXPECT_FALSE(app.RegValueExists("key", "name"));
    XStringArray names;
    names.add("stale");
    app.EnumerateSubKeys("key", names);
    EXPECT_EQ(0, names.size());
    app.WriteRegPrefLong("key", "name", 3);
    EXPECT_FALSE(app.ArePrefsChanged()); // the registry writers touch nothing
}

TEST_F(Application, GlobalBuffersAreWholeWordsOfZeroes)
{
    XApplication app("ORVPanel");
    for (unsigned int size : {0u, 1u, 5u, 8u, 4096u})
    {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(app.AllocGlobalBuffer(size));
        ASSERT_NE(nullptr, block);
        // Sizes round up to whole 4-byte words, for example 5 gives (5 + 3) & ~3 = 8, and 0 gives
        // 0 but still a non-null block; every byte of the rounded size must be zero.
        unsigned int const rounded = (size + 3u) & ~3u;
        for (unsigned int i = 0; i < rounded; ++i)
            EXPECT_EQ(0, block[i]);
        std::memset(block, 0x5A, rounded); // the whole rounded block is the caller's
    }
}
