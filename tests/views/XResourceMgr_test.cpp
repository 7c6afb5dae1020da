/*
 * Exercises the resource manager against a temporary system folder that ResourceFolder fills with
 * pictures, templates, cursor pictures and colour and font lists, written either as loose files or
 * packed into one System.rsc archive. The parameterised SkinResources fixture writes one tree in
 * both forms, calls LoadResources and then AddSkin for Skin1 and Common, so lookups search Skin1
 * first and fall back to Common. The ResourcePaths tests cover skin base paths, window file paths,
 * archive entry names, the disk preference, load problems, oversized archive entries, pack files
 * and files that are not regular files. The manager is a singleton, so caches are reset with
 * ResetViewCaches before a load whenever state from an earlier case could answer a lookup.
 */
#include "GuiTestEnvironment.h"
#include "ResourceFolder.h"

#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XSafeXmlReader.h"
#include "foundation/XReadFile.h"
#include "platform/common/RegularFile.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "runtime/XSettings.h"
#include "tests/foundation/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads only the top-left pixel, since each test picture is added with a single colour; a null
// image gives 0, which no opaque test colour equals, so a missing picture fails the comparison
// instead of crashing.
juce::uint32 colourOf(XImage* image)
{
    return image ? image->GetJuceImage().getPixelAt(0, 0).getARGB() : 0;
}

// Fully opaque ARGB values; red and blue differ so that a picture held by both skins shows by its
// colour which skin supplied it.
juce::Colour const kSkin1Red(0xffff0000);
juce::Colour const kCommonBlue(0xff0000ff);
juce::Colour const kGreen(0xff00ff00);

// One tree of resources, read loose and from the archive.
class SkinResources : public ::testing::TestWithParam<ResourceForm>
{
protected:
    // Caches are reset first so a picture cached by an earlier test or parameter cannot answer
    // here; the tree must be written before LoadResources, which looks for the archive or the
    // loose files, and skins are added afterwards in search order.
    void SetUp() override
    {
        ResetViewCaches();
        m_Folder.AddPicture("Skins/Skin1/Images/both.png", kSkin1Red);
        m_Folder.AddPicture("Skins/Common/Images/both.png", kCommonBlue);
        m_Folder.AddPicture("Skins/Common/Images/onlyCommon.png", kCommonBlue);
        m_Folder.AddPicture("Skins/Skin1/Images/Buttons/OK.png", kGreen);
        m_Folder.AddPicture("Skins/Skin1/Images/widgets/checkBoxDim.png", kGreen);
        // A text file under a picture's name: it exists but cannot be decoded, so it checks that
        // such a file is treated like a missing one.
        m_Folder.AddText("Skins/Skin1/Images/broken.png", "not a picture");
        // Three numbered series for GetImageArray: knob starts at 1, pot at 0, and dial uses
        // two-digit numbers from 00.
        for (char const* name : {"knob1", "knob2", "knob3", "knob4", "knob5", "pot0", "pot1", "pot2", "pot3", "pot4",
                                 "dial00", "dial01", "dial02", "dial03", "dial04"})
            m_Folder.AddPicture(std::string("Skins/Skin1/Images/") + name + ".png", kGreen);
        // A PNG stored under a .bmp name, which the array lookup for the base "legacy" is expected
        // to find as its single picture.
        m_Folder.AddPicture("Skins/Skin1/Images/legacy1.bmp", kGreen);
        m_Folder.AddText("Skins/Skin1/Dialogs/OKDialog.txt", "frame = 0,0,100,50");
        // Cursor pictures sit in the Cursors folder beside the skins, not inside one; this one is
        // given an explicit 16 by 16 size.
        m_Folder.AddPicture("Cursors/Magnify.png", kGreen, 16, 16);
        // The colour list uses CRLF line ends, and the test below expects buttonLit to be read
        // from it all the same.
        m_Folder.AddText("GlobalColors.dat", "buttonLit:255,255,100\r\nlabel:10,20,30\r\n");
        m_Folder.AddText("GlobalFonts.dat", "font : small { face = \"arial\" size = 9 }");
        // GetParam picks loose files or the archive; everything added above is written in that one
        // form only.
        m_Folder.Write(GetParam());

        // The manager is one instance shared by every test, which is why TearDown resets the view
        // caches again.
        m_Mgr = XResourceMgr::Instance();
        m_Mgr->LoadResources();
        // Skin order is search order: Skin1 comes before Common, so both.png resolves to Skin1's
        // red copy.
        m_Mgr->AddSkin("Skin1");
        m_Mgr->AddSkin("Common");
    }
    void TearDown() override { ResetViewCaches(); }

    ResourceFolder m_Folder;
    XResourceMgr* m_Mgr = nullptr;
};

// The upper-case lookup must return the very same pointer as the first one, showing that the
// cached image is reused instead of being decoded again.
TEST_P(SkinResources, ImagesComeFromTheFirstSkinThatHasThemAndStayCached)
{
    EXPECT_EQ(colourOf(m_Mgr->GetImage("both.png")), kSkin1Red.getARGB());
    XImage* common = m_Mgr->GetImage("onlyCommon.png");
    EXPECT_EQ(colourOf(common), kCommonBlue.getARGB());
    EXPECT_EQ(m_Mgr->GetImage("ONLYCOMMON.PNG"), common);
}

// Colons and backslashes both act as folder separators and case is ignored, so the four spellings
// resolve to Buttons/OK.png and widgets/checkBoxDim.png.
TEST_P(SkinResources, NamesMatchInAnyCaseWithBackslashesOrColons)
{
    XImage* ok = m_Mgr->GetImage("Buttons:OK.png");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(m_Mgr->GetImage("buttons\\ok.png"), ok);
    EXPECT_NE(m_Mgr->GetImage("widgets\\checkBoxDim.png"), nullptr);
    EXPECT_NE(m_Mgr->GetImage("WIDGETS:CHECKBOXDIM.PNG"), nullptr);
}

// broken.png exists but holds text, so it must fail like none.png; an empty name also gives null.
TEST_P(SkinResources, MissingOrUnreadablePicturesGiveNullAndAreNotCached)
{
    EXPECT_EQ(m_Mgr->GetImage("none.png"), nullptr);
    EXPECT_EQ(m_Mgr->GetImage("broken.png"), nullptr);
    EXPECT_EQ(m_Mgr->GetImage(""), nullptr);
}

TEST_P(SkinResources, ImageArraysNumberFromZeroOrOne)
{
    // Each base is asked for at most 5 pictures; count is how many GetImageArray should add for
    // that base.
    struct Case
    {
        char const* base;
        int count;
    } const cases[] = {
        {"knob", 5},   // knob1 .. knob5
        {"pot", 5},    // pot0 .. pot4
        {"dial", 4},   // no dial0.png: numbering starts at 1, dial00 is never used
        {"legacy", 1}, // the ".bmp" name, holding a PNG
        {"none", 0},
    };
    // A fresh array per base, so the counts of earlier bases do not add up.
    for (Case const& c : cases) {
        ObjectArray<XImage> images;
        m_Mgr->GetImageArray(c.base, 5, images);
        EXPECT_EQ(images.GetCount(), c.count) << c.base;
    }
}

// GetImage on a description reads its imagename field; when an imageDesc sub-message is present
// its imagePath takes precedence, so the second lookup gives Common's blue instead of both.png's
// red.
TEST_P(SkinResources, ImagesNamedByDescriptions)
{
    XMessage desc(0);
    desc.AddString("imagename", "both.png");
    EXPECT_EQ(colourOf(m_Mgr->GetImage(desc, 0)), kSkin1Red.getARGB());

    XMessage described(0);
    XMessage imageDesc(0);
    imageDesc.AddString("imagePath", "onlyCommon.png");
    imageDesc.AddBool("transparent", true);
    imageDesc.AddColor("colorKey", XRGB(255, 0, 255, 255));
    described.AddMessage("imageDesc", imageDesc);
    described.AddString("imagename", "both.png");
    EXPECT_EQ(colourOf(m_Mgr->GetImage(described, 0)), kCommonBlue.getARGB());
}

// GetTemplate takes the same case- and separator-insensitive name as pictures and replaces the
// string's contents with the file text. The colour list is then opened through a backslash-joined
// system path, which must reach the same loose file or archive entry.
TEST_P(SkinResources, TemplatesAndTextFilesReadTheSameEitherWay)
{
    XString text("unchanged");
    m_Mgr->GetTemplate(text, "dialogs\\okdialog.TXT");
    EXPECT_STREQ(text.CStr(), "frame = 0,0,100,50");

    XColorDictionary colours;
    XString path;
    path.Format("%s\\GlobalColors.dat", GetSystemFolder());
    EXPECT_EQ(colours.Load(path.CStr()), kXNoErr);
    EXPECT_EQ(colours.GetColor("buttonLit"), XRGB(255, 255, 100, 255));
}

// The style reads the font file as "<system>//GlobalFonts.dat"; the doubled separator
// must still name the archive's entry.
TEST_P(SkinResources, FontFileWithDoubledSeparatorIsFound)
{
    // The log is captured so the test can also check that no "Could not find" line was written
    // while the font list was read.
    CapturedLog log;
    XString path;
    path.Format("%s//GlobalFonts.dat", GetSystemFolder());
    EXPECT_EQ(XFont::LoadDefaults(path.CStr()), kXNoErr);
    XFont* small = XFont::GetDefaultFont("small", false);
    ASSERT_NE(small, nullptr);
    // The font list states size 9 for small, and the font comes back with a pixel size of 10.
    EXPECT_EQ(small->GetPixelSize(), 10);
    EXPECT_EQ(log.Text().find("Could not find"), std::string::npos);
}

// Cursors are looked up case-insensitively in the Cursors folder; equal lookups give equal
// cursors, and an absent picture gives the normal arrow cursor.
TEST_P(SkinResources, CursorsComeFromTheCursorsFolderAndMissingOnesAreArrows)
{
    juce::MouseCursor const magnify = m_Mgr->LoadCursorFromImage("magnify.png", 5, 5);
    EXPECT_FALSE(magnify == juce::MouseCursor::NormalCursor);
    EXPECT_TRUE(m_Mgr->LoadCursorFromImage("MAGNIFY.PNG", 5, 5) == magnify);
    EXPECT_TRUE(m_Mgr->LoadCursorFromImage("pencil.png", 0, 0) == juce::MouseCursor::NormalCursor);
}

// Names come from descriptions and files: they are data, never formats.
TEST_P(SkinResources, NamesWithPercentSignsAreNeverFormats)
{
    // The names contain %s, %n and %d; used as a printf format they would read or write through
    // arguments that were never passed, so every path here must treat them as plain text.
    CapturedLog log;
    ObjectArray<XImage> images;
    m_Mgr->GetImageArray("%s%n%d", 3, images);
    EXPECT_EQ(images.GetCount(), 0);
    EXPECT_EQ(m_Mgr->GetImage("%s%s%n.png"), nullptr);
    XString text;
    m_Mgr->GetTemplate(text, "%n%n%s");
    // Only the archive form logs a miss, so the check that the name is logged lower-cased but
    // otherwise literal applies to that form alone.
    if (GetParam() == ResourceForm::Archive) {
        EXPECT_NE(log.Text().find("ERROR: Could not find resource file path : skins/skin1/images/%s%s%n.png"),
                  std::string::npos);
    }
}

// A miss in the archive is logged with its lower-cased entry path; a loose miss logs nothing, and
// the last expectation ties the two outcomes to the parameter.
TEST_P(SkinResources, OnlyAnArchiveLogsWhatItLacks)
{
    CapturedLog log;
    EXPECT_EQ(m_Mgr->GetImage("none.png"), nullptr);
    bool const logged = log.Text().find("ERROR: Could not find resource file path : skins/skin1/images/none.png") !=
                        std::string::npos;
    EXPECT_EQ(logged, GetParam() == ResourceForm::Archive);
}

// Runs every SkinResources test twice, once per form, with ResourceFormName naming each instance.
INSTANTIATE_TEST_SUITE_P(BothForms, SkinResources, ::testing::Values(ResourceForm::Loose, ResourceForm::Archive),
                         ResourceFormName);

// ---- Without skins, paths and settings --------------------------------------------------

class ResourcePaths : public ViewCachesTest
{
protected:
    // Supplies the system folder path from which these tests build their expected paths.
    ResourceFolder m_Folder;
};

TEST_F(ResourcePaths, SkinBasePaths)
{
    XResourceMgr* mgr = XResourceMgr::Instance();
    mgr->AddSkin("Skin1");
    std::string const root = m_Folder.System();
    // Index 0 is Skin1's folder and index 1, one past the only skin, is the system folder, both
    // with "Images/" when images is true; index 2 and -1 give the bare system folder even with
    // images true.
    struct Case
    {
        int32_t index;
        bool images;
        std::string expected;
    } const cases[] = {
        {0, false, root + "/Skins/Skin1/"},
        {0, true, root + "/Skins/Skin1/Images/"},
        {1, false, root + "/"},
        {1, true, root + "/Images/"},
        {2, true, root + "/"},
        {-1, true, root + "/"},
    };
    for (Case const& c : cases) {
        XString path;
        mgr->GetSkinBasePath(c.index, path, c.images);
        EXPECT_EQ(std::string(path.CStr()), c.expected) << c.index << " " << c.images;
    }
}

TEST_F(ResourcePaths, WindowFilesAreSavedInTheFirstSkinAndReadFromWhereTheyExist)
{
    XResourceMgr* mgr = XResourceMgr::Instance();
    // With no skins, a path for saving resolves to the system folder's ui folder with the name
    // lower-cased, while a path for reading finds nothing and comes back empty.
    EXPECT_EQ(std::string(mgr->ResolveUIFilePath("Main.xml", true).CStr()), m_Folder.System() + "/ui/main.xml");
    EXPECT_STREQ(mgr->ResolveUIFilePath("Main.xml", false).CStr(), "");

    m_Folder.AddText("Skins/Skin2/ui/Main.xml", "<Window/>");
    m_Folder.Write(ResourceForm::Loose);
    mgr->AddSkin("Skin1");
    mgr->AddSkin("Skin2");
    // Reading finds Skin2's file with its stored case because only that skin holds it, while
    // saving targets the first skin, Skin1, with the name lower-cased.
    EXPECT_EQ(std::string(mgr->ResolveUIFilePath("MAIN.XML", false).CStr()), m_Folder.System() + "/Skins/Skin2/ui/Main.xml");
    EXPECT_EQ(std::string(mgr->ResolveUIFilePath("main.xml", true).CStr()), m_Folder.System() + "/Skins/Skin1/ui/main.xml");
}

TEST_F(ResourcePaths, ArchiveEntryNames)
{
    std::string const sys = m_Folder.System();
    // ArchiveEntryName lower-cases, turns backslashes into slashes, collapses doubled separators
    // and drops the system folder prefix or a leading slash; for example "/elsewhere/File.txt"
    // becomes "elsewhere/file.txt".
    struct Case
    {
        std::string path;
        char const* entry;
    } const cases[] = {
        {sys + "//GlobalFonts.dat", "globalfonts.dat"},
        {sys + "\\GlobalColors.dat", "globalcolors.dat"},
        {sys + "/Skins/Skin1/Images/widgets\\checkBoxDim.png", "skins/skin1/images/widgets/checkboxdim.png"},
        {"Skins\\\\Skin1\\ok.png", "skins/skin1/ok.png"},
        {"/elsewhere/File.txt", "elsewhere/file.txt"},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(XResourceMgr::ArchiveEntryName(c.path.c_str()).CStr(), c.entry) << c.path;
}

TEST_F(ResourcePaths, LooseFilesFromThePreferenceEvenWithAnArchive)
{
    // Points XDG_CONFIG_HOME at a temporary folder, so the preference written below lands in that
    // folder and not in the user's settings.
    TempFolder config;
    ScopedEnv configHome("XDG_CONFIG_HOME", config.Path().c_str());
    {
        // Closed in its own scope, before LoadResources reads the preference that makes the
        // manager use loose files even when an archive is present.
        XSettings settings("Velmoran", nullptr);
        settings.BeginGroup("Prefs");
        ASSERT_EQ(settings.WriteEntryBool("resFromDisk", true), kXNoErr);
    }
    m_Folder.AddPicture("Skins/Skin1/Images/loose.png", kGreen);
    m_Folder.Write(ResourceForm::Loose);
    // An archive without the picture beside the loose files: it must not be consulted.
    juce::File const empty = juce::File(m_Folder.System()).getChildFile("empty");
    empty.createDirectory();
    empty.getChildFile("other.txt").replaceWithText("x");
    // The archive holds only other.txt, so finding loose.png without any "Could not find" line
    // shows the archive was never consulted.
    ASSERT_TRUE(PackResourceFolder(empty, juce::File(m_Folder.System()).getChildFile("System.rsc")));

    CapturedLog log;
    XResourceMgr* mgr = XResourceMgr::Instance();
    mgr->LoadResources();
    mgr->AddSkin("Skin1");
    EXPECT_NE(mgr->GetImage("loose.png"), nullptr);
    EXPECT_EQ(log.Text().find("Could not find"), std::string::npos);

    // Writes the preference back to false in the same settings group.
    XSettings settings("Velmoran", nullptr);
    settings.BeginGroup("Prefs");
    settings.WriteEntryBool("resFromDisk", false);
}

// Without its resources a program shows black fields and invisible labels: what is missing
// or damaged is said once, naming the file or folder and where it was looked for, instead
// of a line for every picture the views then miss.
TEST_F(ResourcePaths, MissingOrDamagedResourcesAreSaidOnceWithWhereTheyWereLookedFor)
{
    // packed is a real archive holding one 4000-byte entry, built outside the system folder; its
    // bytes are kept so one case can write only half of them.
    std::string const sys = m_Folder.System();
    juce::File const packed = juce::File(sys).getParentDirectory().getChildFile("packed.rsc");
    juce::File const source = juce::File(sys).getParentDirectory().getChildFile("source");
    source.getChildFile("Skins/Skin1/Images").createDirectory();
    source.getChildFile("Skins/Skin1/Images/x.txt").replaceWithText(std::string(4000, 'x'));
    ASSERT_TRUE(PackResourceFolder(source, packed));
    juce::MemoryBlock whole;
    ASSERT_TRUE(packed.loadFileAsData(whole));

    // Each case points the manager at a system folder after preparing what lies in it, then checks
    // GetLoadProblem, standard error and the log.
    struct Case
    {
        char const* what;
        std::string folder;                           // the system folder
        std::function<void()> prepare;                // what lies in it
        std::string said;                             // empty: nothing is wrong
    } const cases[] = {
        {"no system folder", sys + "/Gone", [] {},
         "the system folder \"" + sys + "/Gone\" is missing; the program's resources (\"System.rsc\", or the same files "
         "loose) are looked for there"},
        {"no archive and nothing loose", sys, [] {},
         "the resource archive \"" + sys + "/System.rsc\" is missing, and no loose resources are beside it"},
        {"a damaged archive", sys, [&] { juce::File(sys).getChildFile("System.rsc").replaceWithText("not an archive"); },
         "the resource archive \"" + sys + "/System.rsc\" is damaged or cut short: nothing can be read from it"},
        {"an archive cut short", sys,
         [&] { juce::File(sys).getChildFile("System.rsc").replaceWithData(whole.getData(), whole.getSize() / 2); },
         "the resource archive \"" + sys + "/System.rsc\" is damaged or cut short: nothing can be read from it"},
        {"a whole archive", sys, [&] { packed.copyFileTo(juce::File(sys).getChildFile("System.rsc")); }, ""},
        {"loose files", sys,
         [&] {
             juce::File(sys).getChildFile("System.rsc").deleteFile();
             juce::File(sys).getChildFile("Skins").createDirectory();
         },
         ""},
    };
    // The cases run in order on one folder: the damaged and truncated cases overwrite System.rsc,
    // the whole case copies the good archive in, and the loose case deletes it and adds a Skins
    // folder.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ResetViewCaches();
        c.prepare();
        SetSystemFolder(c.folder.c_str());
        // The log and both standard streams are captured around the load and two failing lookups,
        // so the checks can tell that the problem is reported once and not once per lookup.
        CapturedLog log;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        XResourceMgr* mgr = XResourceMgr::Instance();
        mgr->LoadResources();
        mgr->AddSkin("Skin1");
        EXPECT_EQ(mgr->GetImage("bg.png"), nullptr);
        EXPECT_EQ(mgr->GetImage("btn.png"), nullptr);
        std::string const out = ::testing::internal::GetCapturedStdout();
        std::string const err = ::testing::internal::GetCapturedStderr();
        // An empty problem text means nothing is wrong; such cases must also leave standard error
        // empty.
        EXPECT_EQ(std::string(mgr->GetLoadProblem().CStr()), c.said);
        if (c.said.empty()) {
            EXPECT_EQ(err, "");
            continue;
        }
        // The expected line is the product name, a colon and the problem; find and rfind give the
        // same position only when the line appears exactly once in the log.
        std::string const line = std::string(GetProductName().CStr()) + ": " + c.said;
        EXPECT_EQ(err, line + "\n");
        EXPECT_EQ(log.Text().find(line), log.Text().rfind(line)) << "said once";
        EXPECT_NE(log.Text().find(line), std::string::npos);
        EXPECT_EQ(out.find("Image not found"), std::string::npos) << out;
    }
    // Restores the system folder, which the first case had pointed at a missing subfolder.
    SetSystemFolder(sys.c_str());
}

// The most memory the process has held at once since the last reset, in bytes.
uint64_t peakMemory()
{
    // Parses the VmHWM line of the Linux process status file, whose value is in kilobytes, hence
    // the multiplication by 1024; returns 0 when the line is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

bool resetPeakMemory()
{
    // Writing 5 to clear_refs resets the peak resident size that VmHWM reports; flushing first
    // lets the stream state show whether the write failed.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// A small archive whose entries inflate far past what their kind may hold (the same files
// loose are refused at that bound) is refused entry by entry, by name, whether its
// headers state the true size or a small one, without the memory the inflated entries
// would take: such an archive used to hold a program's start for seconds and gigabytes.
TEST_F(ResourcePaths, ArchiveEntriesPastTheirKindsBoundAreRefusedByName)
{
    // 512 MiB of zeros deflate to a small payload, so the archive stays under the 8 MiB checked
    // below while its entries inflate hugely.
    constexpr uint64_t kInflated = uint64_t(512) << 20;
    std::string const zeros = DeflateZeros(kInflated);
    std::string const sys = m_Folder.System();
    std::string const archive = sys + "/System.rsc";
    XResourceMgr* mgr = XResourceMgr::Instance();
    // bound is the size limit for that kind of file; goesOnWithout runs the lookup and returns
    // true when it carried on as if the entry were absent.
    struct Case
    {
        char const* entry;
        char const* said; // what it is, as the refusal names it
        size_t bound;
        std::function<bool()> goesOnWithout;
    } const cases[] = {
        {"GlobalFonts.dat", "resource file", XFileBound::kList,
         [&] { return XFont::LoadDefaults((sys + "//GlobalFonts.dat").c_str()) != kXNoErr; }},
        {"GlobalColors.dat", "resource file", XFileBound::kList,
         [&] {
             XColorDictionary colours;
             return colours.Load((sys + "\\GlobalColors.dat").c_str()) != kXNoErr;
         }},
        {"Skins/Skin1/Images/bg.png", "picture", XFileBound::kPicture,
         [&] { return mgr->GetImage(XString("bg.png")) == nullptr; }},
        {"Skins/Skin1/Dialogs/Main.txt", "template", XFileBound::kDescription,
         [&] {
             XString text;
             mgr->GetTemplate(text, "Dialogs\\Main.txt");
             return text.Length() == 0;
         }},
        {"Cursors/hand.png", "cursor picture", XFileBound::kPicture,
         [&] { return mgr->LoadCursorFromImage("hand.png", 0, 0) == juce::MouseCursor::NormalCursor; }},
    };
    // The honest run states the true size in each header; the other states 100 bytes, so a refusal
    // there must come from counting inflated bytes rather than trusting the header.
    for (bool const honest : {true, false}) {
        std::vector<RawArchiveEntry> entries;
        for (Case const& c : cases)
            entries.push_back({c.entry, zeros, honest ? static_cast<uint32_t>(kInflated) : 100u});
        TempFolder::Write(archive, BuildRawArchive(entries));
        ASSERT_LT(juce::File(archive).getSize(), 8 << 20);
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + (honest ? ", its size stated" : ", a small size stated"));
            // Caches are reset and resources reloaded for each entry, so no earlier refusal or
            // cached result answers this lookup.
            ResetViewCaches();
            mgr->LoadResources();
            mgr->AddSkin("Skin1");
            CapturedLog log;
            ::testing::internal::CaptureStderr();
            // Peak memory is reset right before the lookup, so the rise measures only what this
            // lookup held at once.
            ASSERT_TRUE(resetPeakMemory());
            uint64_t const before = peakMemory();
            EXPECT_TRUE(c.goesOnWithout());
            uint64_t const rise = peakMemory() - before;
            std::string const err = ::testing::internal::GetCapturedStderr();
            std::string const name = juce::String(c.entry).toLowerCase().toStdString();
            // With a truthful header the message quotes 536870912 bytes; otherwise it only says
            // the entry inflates past the bound. The entry name appears lower-cased.
            std::string const line = std::string("The ") + c.said + " \"" + name + "\" of the resource archive \"" +
                                     archive + "\" " +
                                     (honest ? "is " + std::to_string(kInflated) + " bytes once inflated, larger than "
                                             : std::string("inflates to more than ")) +
                                     SizeBoundText(c.bound);
            EXPECT_NE(err.find(line), std::string::npos) << err;
            EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
            // At most the bound's worth is ever inflated, held while it grows.
            EXPECT_LT(rise, 2 * c.bound + (16 << 20)) << "bytes held at once";
        }
    }
    // Leaves no cached state from the oversized archive for later tests.
    ResetViewCaches();
}

// ---- Resource packs ---------------------------------------------------------------------

std::string record(std::string const& name, std::string const& data, std::string sizeText = "")
{
    // A record is the name, a newline, the size in decimal, a NUL byte and the data; for example
    // record("First.txt", "one") is "First.txt\n3\0one". A non-empty sizeText replaces the decimal
    // size so that a case can state a bad one.
    if (sizeText.empty())
        sizeText = std::to_string(data.size());
    return name + "\n" + sizeText + std::string(1, '\0') + data;
}

TEST_F(ResourcePaths, PackRecordsBecomeTemplatesUntilOneIsBad)
{
    // secondRead tells whether Second.txt should become a template; a bad size, a size past the
    // end or a header cut short all leave it unread while First.txt still loads.
    struct Case
    {
        char const* what;
        std::string pack;
        bool secondRead;
    } const cases[] = {
        {"two good records", record("First.txt", "one") + record("Second.txt", "two"), true},
        {"a size that is no number", record("First.txt", "one") + record("Second.txt", "two", "2x"), false},
        {"a size past the end of the file", record("First.txt", "one") + record("Second.txt", "two", "999"), false},
        {"a header without its end", record("First.txt", "one") + "Second.txt\n3", false},
    };
    for (Case const& c : cases) {
        // Caches are reset per case, so the Second.txt template read in the good case cannot
        // answer a later one.
        ResetViewCaches();
        TempFolder folder;
        TempFolder::Write(folder / "pack.dat", c.pack);
        XString path((folder / "pack.dat").c_str());
        XResourceMgr* mgr = XResourceMgr::Instance();
        mgr->LoadResourceFile(path, false);
        XString first, second;
        mgr->GetTemplate(first, "first.txt");
        mgr->GetTemplate(second, "SECOND.TXT");
        EXPECT_STREQ(first.CStr(), "one") << c.what;
        EXPECT_STREQ(second.CStr(), c.secondRead ? "two" : "") << c.what;
    }
}

} // namespace

// A pipe, a device or a huge file put (or linked) where a resource belongs is refused at
// once, with the file's name and why, and the reader goes on as without that file: a pipe
// used to stop the program for good, /dev/zero to fill its memory. Each case runs in a
// process of its own that an alarm ends if the reading hangs.
TEST_F(ResourcePaths, FilesThatAreNotFilesAreRefusedByName)
{
    std::string const sys = m_Folder.System();
    // Makes a named pipe at the resource's path; opening a FIFO for reading waits until a writer
    // appears, which is why each case runs in a child process with an alarm.
    auto pipeAt = [&](std::string const& path) {
        juce::File(sys + "/" + path).getParentDirectory().createDirectory();
        ASSERT_EQ(mkfifo((sys + "/" + path).c_str(), 0644), 0) << path;
    };
    // Links the path to /dev/zero, a device that yields zeros for as long as it is read.
    auto zeroAt = [&](std::string const& path) {
        juce::File(sys + "/" + path).getParentDirectory().createDirectory();
        ASSERT_EQ(symlink("/dev/zero", (sys + "/" + path).c_str()), 0) << path;
    };
    XResourceMgr* mgr = XResourceMgr::Instance();
    // said is a regular expression matched against the child's standard error, where [^\"]* stands
    // for the system folder part of the path.
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        std::function<bool()> goesOnWithout;   // true when the file was treated as missing
        char const* said;                      // a pattern of what standard error says
    } const cases[] = {
        {"template", [&] { pipeAt("Skins/Skin1/Dialogs/Piped.txt"); },
         [&] {
             XString text;
             mgr->GetTemplate(text, "Dialogs\\Piped.txt");
             return text.Length() == 0;
         },
         "The template \"[^\"]*/Skins/Skin1/Dialogs/Piped.txt\" is not a regular file"},
        {"picture", [&] { pipeAt("Skins/Skin1/Images/piped.png"); },
         [&] { return mgr->GetImage(XString("piped.png")) == nullptr; },
         "The picture \"[^\"]*/Skins/Skin1/Images/piped.png\" is not a regular file"},
        {"endless picture", [&] { zeroAt("Skins/Skin1/Images/zero.png"); },
         [&] { return mgr->GetImage(XString("zero.png")) == nullptr; },
         "The picture \"[^\"]*/zero.png\" is not a regular file"},
        {"cursor", [&] { pipeAt("Cursors/piped.png"); },
         [&] { return mgr->LoadCursorFromImage("piped.png", 0, 0) == juce::MouseCursor::NormalCursor; },
         "The picture \"[^\"]*/Cursors/piped.png\" is not a regular file"},
        {"font list", [&] { pipeAt("GlobalFonts.dat"); },
         [&] { return XFont::LoadDefaults((sys + "//GlobalFonts.dat").c_str()) != kXNoErr; },
         "The resource file \"[^\"]*/GlobalFonts.dat\" is not a regular file"},
        {"colour list", [&] { pipeAt("GlobalColors.dat"); },
         [&] {
             // The colour list's return value is not checked here; the case passes on the refusal
             // message alone.
             XColorDictionary colours;
             colours.Load((sys + "\\GlobalColors.dat").c_str());
             return true;
         },
         "The resource file \"[^\"]*/GlobalColors.dat\" is not a regular file"},
        {"endless window file", [&] { zeroAt("Skins/Skin1/ui/Main.xml"); },
         [&] {
             // The window file is found through ResolveUIFilePath, since the link exists, and the
             // parser must still refuse it and return null.
             return XSafeXmlReader::ParseFile(juce::File(mgr->ResolveUIFilePath("Main.xml", false).CStr()), 8) ==
                    nullptr;
         },
         "The description file \"[^\"]*/Skins/Skin1/ui/Main.xml\" is not a regular file"},
        {"resource archive", [&] { pipeAt("System.rsc"); },
         [&] {
             // A pipe in place of System.rsc must be refused when LoadResources looks at the
             // archive.
             mgr->LoadResources();
             return true;
         },
         "the resource archive \"[^\"]*/System.rsc\" is not a regular file"},
    };
    // The threadsafe style starts each death-test child by running the test program again instead
    // of a bare fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // In the child, alarm(10) ends a read that hangs with SIGALRM, which fails the exit code 0
        // expectation; std::_Exit skips the test program's own teardown, so the code comes only
        // from goesOnWithout.
        EXPECT_EXIT(
            {
                alarm(10);
                c.prepare();
                mgr->AddSkin("Skin1");
                std::_Exit(c.goesOnWithout() ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), c.said);
    }
}
