#pragma once
// Where tests keep what they draw for a person to look at: the build tree's test-artifacts folder.

#include "BuildSettings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path artifactPath(const std::string& name)
{
    const char* build = std::getenv("TARROWIND_BUILD_DIR");
    std::filesystem::path folder = std::filesystem::path(build ? build : buildsettings::BUILD_DIR) / "test-artifacts";
    std::filesystem::create_directories(folder);
    return folder / name;
}

}
