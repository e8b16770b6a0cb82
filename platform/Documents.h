#pragma once
// The app's documents folder: whole-file reads, atomic whole-file writes, deletes. Names are plain file
// names: no folder parts, no "..", nothing outside the folder.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Logger;

// Points of an atomic write at which a test may make it fail.
enum class WriteStep { TempCreated, HalfWritten, Written, Synced };

class Documents {
public:
    // `mode` is the permission of written files; the folder is made on the first write if missing.
    Documents(std::filesystem::path folder, std::shared_ptr<Logger> logger, unsigned mode = 0644,
        unsigned folderMode = 0755);

    // The whole file, or nothing when it is absent or unreadable (unreadable is logged).
    std::optional<std::string> read(const std::string& name) const;
    // Writes a temporary file beside the target, fsyncs it and renames it over the target; on any
    // failure the old file stays as it was and the temporary file is gone.
    bool write(const std::string& name, const std::string& contents);
    // True when the file is gone afterwards (also when it never existed).
    bool remove(const std::string& name);
    bool exists(const std::string& name) const;

    const std::filesystem::path& folder() const { return m_folder; }
    static bool isValidName(const std::string& name);

    // Test hook: returning false at a step makes the write fail there.
    void setFaultInjector(std::function<bool(WriteStep)> injector) { m_fault = std::move(injector); }

private:
    bool ensureFolder() const;
    bool failAt(WriteStep step) const { return m_fault && !m_fault(step); }

    std::filesystem::path m_folder;
    std::shared_ptr<Logger> m_logger;
    unsigned m_mode;
    unsigned m_folderMode;
    std::function<bool(WriteStep)> m_fault;
};

// Storage for secrets such as a remembered login: files readable by the owner only (0600) in a folder
// only the owner may enter (0700).
class ProtectedStorage {
public:
    ProtectedStorage(std::filesystem::path folder, std::shared_ptr<Logger> logger);
    std::optional<std::string> read(const std::string& name) const { return m_files.read(name); }
    bool write(const std::string& name, const std::string& contents) { return m_files.write(name, contents); }
    bool remove(const std::string& name) { return m_files.remove(name); }
    const std::filesystem::path& folder() const { return m_files.folder(); }
    Documents& files() { return m_files; }

private:
    Documents m_files;
};

}
