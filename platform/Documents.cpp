/*
 * Reads, replaces and deletes whole files in one folder, checking each name with isValidName
 * before a path is built from it. A write goes to a temporary file that is filled, flushed and
 * closed before it is renamed over the target, so the target's contents are never changed in
 * place. Expected failures are reported by the return value, mostly with a log line, and
 * filesystem calls use error codes so that they do not throw.
 */
#include "platform/Documents.h"

#include "platform/Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Documents::Documents(std::filesystem::path folder, std::shared_ptr<Logger> logger, unsigned mode, unsigned folderMode)
    : m_folder(std::move(folder))
    , m_logger(std::move(logger))
    , m_mode(mode)
    , m_folderMode(folderMode)
{
}

bool Documents::isValidName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    // A slash could lead out of the folder, and a NUL would cut the name short in the C calls that
    // receive it.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Call this right after the failure, before another call can overwrite errno.
static std::string errorText() { return std::strerror(errno); }

std::optional<std::string> Documents::read(const std::string& name) const
{
    if (!isValidName(name)) {
        m_logger->warn("refused to read \"" + name + "\": not a plain file name");
        return std::nullopt;
    }
    if (m_folder.empty())
        return std::nullopt;
    std::filesystem::path path = m_folder / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_logger->warn("cannot read " + path.string() + ": " + errorText());
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        m_logger->warn("cannot read " + path.string());
        return std::nullopt;
    }
    // An empty file gives an empty string, which callers can tell from the missing value of an
    // absent file.
    return contents.str();
}

bool Documents::exists(const std::string& name) const
{
    std::error_code error;
    return isValidName(name) && !m_folder.empty() && std::filesystem::is_regular_file(m_folder / name, error);
}

bool Documents::ensureFolder() const
{
    if (m_folder.empty()) {
        m_logger->warn("no documents folder is set");
        return false;
    }
    std::error_code error;
    // Only modes that shut out group and others are enforced again: 0700 & 077 is 0, so the mode
    // is reset, while 0755 & 077 is 055, so the folder is left alone.
    if (std::filesystem::is_directory(m_folder, error)) {
        // A folder for secrets is kept private even if someone opened it up.
        if ((m_folderMode & 077) == 0)
            ::chmod(m_folder.c_str(), m_folderMode);
        return true;
    }
    // The umask can take bits away from new folders, hence the explicit chmod afterwards.
    std::filesystem::create_directories(m_folder, error);
    if (error) {
        m_logger->warn("cannot make the folder " + m_folder.string() + ": " + error.message());
        return false;
    }
    ::chmod(m_folder.c_str(), m_folderMode);
    return true;
}

bool Documents::write(const std::string& name, const std::string& contents)
{
    if (!isValidName(name)) {
        m_logger->warn("refused to write \"" + name + "\": not a plain file name");
        return false;
    }
    if (!ensureFolder())
        return false;
    std::filesystem::path target = m_folder / name;
    // The temporary file sits in the same folder because rename is atomic only within one
    // filesystem. mkstemp replaces the X's in this string, so tempPath then holds the real name.
    std::string tempPath = (m_folder / ("." + name + ".XXXXXX")).string();
    int fd = ::mkstemp(tempPath.data());
    // Shared exit for failures after mkstemp. The reason is passed as a finished string, so the
    // close and unlink here cannot disturb the errno text.
    auto abandon = [&](const std::string& why) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempPath.c_str());
        m_logger->warn("cannot write " + target.string() + ": " + why + "; the old file is kept");
        return false;
    };
    if (fd < 0) {
        m_logger->warn("cannot write " + target.string() + ": " + errorText());
        return false;
    }
    // mkstemp creates the file as 0600; fchmod sets the wanted mode regardless of the umask.
    if (failAt(WriteStep::TempCreated) || ::fchmod(fd, m_mode) != 0)
        return abandon("the temporary file cannot be prepared");
    // The data is written in two parts so that the HalfWritten step has a place to occur. For 11
    // bytes half is 5: 5 bytes go first, the step is checked, then 6 follow. A short write just
    // repeats the loop with what remains.
    size_t half = contents.size() / 2;
    size_t done = 0;
    while (done < contents.size()) {
        if (done >= half && failAt(WriteStep::HalfWritten))
            return abandon("writing stopped midway");
        size_t chunk = done < half ? half - done : contents.size() - done;
        ssize_t n = ::write(fd, contents.data() + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(errorText());
        done += static_cast<size_t>(n);
    }
    // Empty contents skip the loop, so the step is checked here.
    if (contents.empty() && failAt(WriteStep::HalfWritten))
        return abandon("writing stopped midway");
    // Flushed before the rename; otherwise a crash could leave the new name on incomplete data.
    if (failAt(WriteStep::Written) || ::fsync(fd) != 0)
        return abandon("the data cannot be flushed to disk");
    if (failAt(WriteStep::Synced) || ::close(fd) != 0) {
        fd = -1;
        return abandon("the temporary file cannot be closed");
    }
    // The descriptor is closed, so a failed rename must only unlink; its number may already belong
    // to another file.
    fd = -1;
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        return abandon(errorText());
    // The rename itself is durable only once the folder is synced.
    int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool Documents::remove(const std::string& name)
{
    if (!isValidName(name)) {
        m_logger->warn("refused to delete \"" + name + "\": not a plain file name");
        return false;
    }
    if (m_folder.empty())
        return true;
    std::error_code error;
    // Removing a file that does not exist sets no error, so it counts as success.
    std::filesystem::remove(m_folder / name, error);
    if (error) {
        m_logger->warn("cannot delete " + (m_folder / name).string() + ": " + error.message());
        return false;
    }
    return true;
}

ProtectedStorage::ProtectedStorage(std::filesystem::path folder, std::shared_ptr<Logger> logger)
    : m_files(std::move(folder), std::move(logger), 0600, 0700)
{
}

}
