/*
 * Wraps one folder made under a parent: the constructor sets m_Path only when mkdtemp succeeds, so
 * an empty path marks failure, which IsValid reports and the destructor checks before removing the
 * tree. Operator/ builds paths inside it, and the static helpers work on any path.
 */
#pragma once
// A private folder for one test, made with mkdtemp and removed with everything in it
// afterwards, so that file tests never touch the user's own files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

class TempFolder
{
public:
    explicit TempFolder(char const* parent = "/tmp")
    {
        std::string pattern = std::string(parent) + "/orv-files-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable NUL-terminated buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr)
            m_Path = name.data();
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    ~TempFolder()
    {
        if (!m_Path.empty())
        {
            std::error_code ignored;
            // The error_code form keeps a failed removal from throwing out of the destructor.
            std::filesystem::remove_all(m_Path, ignored);
        }
    }

    bool IsValid() const { return !m_Path.empty(); }
    std::string const& Path() const { return m_Path; }
    // "log.txt" gives "<folder>/log.txt"; on a failed folder it gives "/log.txt".
    std::string operator/(std::string const& name) const { return m_Path + "/" + name; }

    // Whether this folder lies on another file system than the given path.
    bool OnOtherDeviceThan(std::string const& other) const
    {
        struct stat a;
        struct stat b;
        // False when the folder failed or either stat fails.
        return IsValid() && stat(m_Path.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    }

    static void Write(std::string const& path, std::string const& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    static std::string Read(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as empty.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(std::string const& path)
    {
        struct stat info;
        // lstat, so a dangling link still counts as existing.
        return lstat(path.c_str(), &info) == 0;
    }
    static void MakeFolder(std::string const& path) { std::filesystem::create_directories(path); }
    static std::vector<std::string> Names(std::string const& folder)
    {
        std::vector<std::string> names;
        // Throws when the folder is missing; the order is the iterator's.
        for (auto const& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string m_Path;
};
