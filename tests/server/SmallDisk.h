#pragma once
// A small file system of its own (tmpfs, mounted by root) stands in for a disk that fills up.

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace servertest {

class SmallDisk {
public:
    // `size` as tmpfs takes it: "16k", "2m".
    SmallDisk(const std::filesystem::path& folder, const std::string& size)
        : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    // Takes what space is left, in one file; free() gives it back.
    void fill() const
    {
        std::ofstream filler(m_folder / FILLER, std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
    }
    void free() const { std::filesystem::remove(m_folder / FILLER); }

private:
    static constexpr const char* FILLER = "filler";
    std::filesystem::path m_folder;
    bool m_mounted { false };
};

}
