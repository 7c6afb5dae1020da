// A restore of a disc whose index anyone can write, into an origin folder that holds
// links: out of it, back up, to a file elsewhere, to the disc. Whatever the index names,
// nothing outside the origin folder is written, the disc is only read, and a restore that
// refuses any file writes nothing at all; one that does not gives every file the disc's
// bytes.
//
// Input: one byte choosing the links in the origin folder, then the index's relative
// paths, one a line.

#include "FuzzSupport.h"

#include "gui/dialogs/XDiskImage.h"

#include <filesystem>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// Every entry below root, links not followed: what it is and what it holds.
Tree snapshot(std::string const& root, std::string const& leaveOut = "")
{
    Tree tree;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error)))
        return tree;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        std::string const path = it->path().string();
        std::string const name = path.substr(root.size());
        if (name == leaveOut)
            continue;
        fs::file_status const status = it->symlink_status();
        if (fs::is_symlink(status))
            tree[name] = "link to " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(status))
            tree[name] = "file " + fuzz::ReadFile(path);
        else
            tree[name] = fs::is_directory(status) ? "folder" : "other";
    }
    return tree;
}

struct World
{
    std::string root, disc, outside, target, origin;
    Tree discBefore, outsideBefore;

    World()
    {
        root = fuzz::ScratchFile("restore");
        disc = root + "/disc";
        outside = root + "/outside";
        target = root + "/target";
        origin = target + "/Audio";
        fs::create_directories(disc + "/Audio/x/y");
        fs::create_directories(outside + "/dir");
        fuzz::WriteFile(disc + "/Audio/a.wav", "a", 1);
        fuzz::WriteFile(disc + "/Audio/x/b.wav", "bb", 2);
        fuzz::WriteFile(disc + "/Audio/x/y/c.wav", "ccc", 3);
        fuzz::WriteFile(outside + "/secret", "secret", 6);
        mkfifo((disc + "/Audio/fifo").c_str(), 0600);
        fs::create_symlink(outside + "/secret", disc + "/Audio/s.wav");
        fs::create_symlink(outside, disc + "/Audio/disc-out");
        discBefore = snapshot(disc, "/backup.info");
        outsideBefore = snapshot(outside);
    }

    // A fresh origin folder with the links the bits ask for.
    void MakeTarget(uint8_t bits)
    {
        std::error_code ignored;
        fs::remove_all(target, ignored);   // removes links, never what they point at
        fs::create_directories(target);
        if (bits & 1)
            return;   // no origin folder yet: the restore makes it
        fs::create_directories(origin);
        if (bits & 2)
            fs::create_symlink(outside, origin + "/x");
        if (bits & 4)
            fs::create_symlink(outside + "/secret", origin + "/a.wav");
        if (bits & 8)
            fs::create_symlink("..", origin + "/up");
        if (bits & 16)
            fs::create_symlink(disc + "/Audio", origin + "/z");
        if (bits & 32)
            fs::create_symlink(outside + "/dir", origin + "/d");
        if (bits & 64)
            fuzz::WriteFile(origin + "/y", "a file where a folder may be wanted", 35);
    }
};

std::string escaped(std::string const& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        std::string("\x00", 1) + "a.wav\nx/b.wav\nx/y/c.wav",
        "\x02" "a.wav\nx/b.wav\nx/y/c.wav",
        "\x04" "a.wav",
        "\x08" "up/Audio/x/b.wav\nup/Audio/a.wav",
        "\x10" "z/a.wav\na.wav",
        "\x20" "d/a.wav\ns.wav\nfifo\ndisc-out/secret",
        "\x40" "y/x/b.wav\nx/b.wav",
        "\x01" "x/y/c.wav",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static World world;
    fuzz::Bytes input(data, size);
    world.MakeTarget(input.Take());
    std::string const lines = input.Rest();
    std::vector<std::string> relPaths;
    std::string files;
    for (size_t start = 0; start <= lines.size();)
    {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        relPaths.push_back(lines.substr(start, end - start));
        files += "<file relPath=\"" + escaped(relPaths.back()) + "\"/>";
        start = end + 1;
    }
    std::string const index = "<backup numDisks=\"1\"><group origBase=\"" + escaped(world.origin) +
                              "/\" imageBase=\"/Audio/\">" + files + "</group></backup>";
    std::string const indexPath = world.disc + "/backup.info";
    fuzz::WriteFile(indexPath, index.data(), index.size());

    XDiskImage image;
    if (image.ParseIndexFile(indexPath.c_str()) != kXNoErr)
        return 0;
    Tree const before = snapshot(world.target);
    XString refusals;
    XStatus const plan = image.CheckRestorePlan(refusals);
    FUZZ_CHECK(snapshot(world.target) == before);
    image.Prepare();
    XString error;
    XStatus const restored = image.ExecuteStage(0, error);

    FUZZ_CHECK(snapshot(world.outside) == world.outsideBefore);
    FUZZ_CHECK(snapshot(world.disc, "/backup.info") == world.discBefore);
    if (plan != kXNoErr)
    {
        FUZZ_CHECK(restored != kXNoErr && error == refusals);
        FUZZ_CHECK(snapshot(world.target) == before);
        return 0;
    }
    FUZZ_CHECK(restored == kXNoErr);
    for (std::string const& relative : relPaths)
        FUZZ_CHECK(fuzz::ReadFile(world.origin + "/" + relative) == fuzz::ReadFile(world.disc + "/Audio/" + relative));
    return 0;
}
