#pragma once
// The root folder of a framework program a test starts: "root" in the test's temporary
// folder, holding the framework's resources ("System/System.rsc") copied from beside the
// program, where the build puts them for every framework program.

#include "tests/runtime/FileTestFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

// The root's path; empty when it could not be made.
inline std::string MakeProgramRoot(TempFolder const& folder, std::string const& program)
{
    std::string const root = folder / "root";
    std::error_code error;
    std::filesystem::create_directories(root + "/System", error);
    if (!error)
        std::filesystem::copy_file(program.substr(0, program.rfind('/')) + "/System/System.rsc",
                                   root + "/System/System.rsc", error);
    return error ? std::string() : root;
}
