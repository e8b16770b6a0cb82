/*
 * Makes the missing parent folders from the top down, creates the database file if it is absent,
 * then checks access to file and folder; the first failure throws DatabaseError with the system's
 * reason.
 */
#include "server/store/DatabaseFile.h"

#include "server/store/Database.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

[[noreturn]] void refuse(const std::string& what, const std::string& path, int error)
{
    throw DatabaseError("cannot " + what + " " + path + ": " + std::strerror(error));
}

// Folders made here are private; folders that exist are left as their owner set them.
void makeFolders(const std::filesystem::path& folder)
{
    // The empty path ends the recursion for relative names: "a/b" asks for "a", then "".
    if (folder.empty() || std::filesystem::exists(folder))
        return;
    makeFolders(folder.parent_path());
    // Another process may make the folder after the check above, so EEXIST counts as success.
    if (mkdir(folder.c_str(), PRIVATE_FOLDER) != 0 && errno != EEXIST)
        refuse("make the database folder", folder.string(), errno);
}

}

void prepareDatabaseFile(const std::string& path)
{
    if (path.empty() || path == ":memory:" || path.starts_with("file:"))
        return;
    const std::filesystem::path file(path);
    // A bare "x.db" has an empty parent, which access() would reject; "." stands for it.
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    makeFolders(file.parent_path());
    // O_EXCL leaves an existing file to the EEXIST case, its contents and mode untouched.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PRIVATE_FILE);
    if (fd >= 0) {
        close(fd);
    } else if (errno != EEXIST) {
        refuse("create the database file", path, errno);
    }
    if (access(path.c_str(), R_OK | W_OK) != 0)
        refuse("write the database file", path, errno);
    // The journal files are made beside the database.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        refuse("write in the database's folder", folder.string(), errno);
}

}
