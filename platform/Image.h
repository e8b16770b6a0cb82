#pragma once
// Pictures from files: a whole image drawn at a given size, and frames cut from an atlas.

#include "platform/DisplayObject.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace platform {

// The width and height a PNG file's first bytes (signature and IHDR chunk) give; nothing when they
// are not a PNG header or are cut short. Learning a size this way decodes nothing.
std::optional<Size> pngHeaderSize(std::string_view firstBytes);
// The same read from a file; nothing when it cannot be read.
std::optional<Size> pngFileSize(const std::filesystem::path& file);

// The picture of a file, decoded the first time any renderer of the process asks for it and
// shared from then on (pictures are only read, and are the same for every runtime). A file that
// cannot be decoded gives null, and is not tried again.
std::shared_ptr<SDL_Surface> decodedPicture(const std::filesystem::path& file);

// A whole picture file. fillColour tints it (white = as drawn).
class Image : public Primitive {
public:
    // path is the resolved file; file the name the app gave ("images/back.png"). A missing picture,
    // or one whose size cannot be read, has natural size 0 x 0 and draws nothing.
    static std::shared_ptr<Image> create(std::string file, std::filesystem::path path, Size natural);
    ObjectKind kind() const override { return ObjectKind::Image; }
    const std::string& file() const { return m_file; }
    const std::filesystem::path& path() const { return m_path; }
    Size naturalSize() const { return m_natural; }
    bool isLoaded() const { return m_natural.width > 0 && m_natural.height > 0; }
    std::string findableText() const override { return m_file; }

protected:
    Image() = default;

private:
    std::string m_file {};
    std::filesystem::path m_path {};
    Size m_natural {};
};

struct FrameRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

// An atlas and its frame table. Frames are numbered from 1, as frame tables count them.
class ImageSheet {
public:
    ImageSheet(std::string file, std::filesystem::path path, Size natural, std::vector<FrameRect> frames);
    const std::string& file() const { return m_file; }
    const std::filesystem::path& path() const { return m_path; }
    Size naturalSize() const { return m_natural; }
    size_t frameCount() const { return m_frames.size(); }
    bool hasFrame(int number) const { return number >= 1 && static_cast<size_t>(number) <= m_frames.size(); }
    // Frame `number`; an unknown number gives an empty frame.
    FrameRect frame(int number) const;
    bool isLoaded() const { return m_natural.width > 0 && m_natural.height > 0; }

private:
    std::string m_file {};
    std::filesystem::path m_path {};
    Size m_natural {};
    std::vector<FrameRect> m_frames {};
};

// One frame of a sheet shown as a picture; its natural size is the frame's.
class ImageFrame : public Primitive {
public:
    static std::shared_ptr<ImageFrame> create(std::shared_ptr<const ImageSheet> sheet, int frame);
    ObjectKind kind() const override { return ObjectKind::ImageFrame; }
    const std::shared_ptr<const ImageSheet>& sheet() const { return m_sheet; }
    int frame() const { return m_frame; }
    Size naturalSize() const;
    std::string findableText() const override;

protected:
    ImageFrame() = default;

private:
    std::shared_ptr<const ImageSheet> m_sheet {};
    int m_frame { 0 };
};

}
