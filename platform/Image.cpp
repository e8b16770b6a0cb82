/*
 * Reads picture sizes, decodes picture files and builds the display objects that show them. The
 * size of a PNG comes from its first 24 bytes, while decodedPicture loads the pixels separately on
 * request and shares them across the process. Image takes its natural size from the caller,
 * ImageFrame from its entry in the sheet.
 */
#include "platform/Image.h"

#include <SDL_image.h>

#include <array>
#include <fstream>
#include <map>
#include <mutex>

namespace platform {

namespace {

constexpr std::string_view PNG_SIGNATURE { "\x89PNG\r\n\x1a\n", 8 };
constexpr std::size_t PNG_HEADER_BYTES = 24; // signature, IHDR length and type, width, height
constexpr std::uint32_t PNG_MAX_SIDE = 0x7fffffff;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    // The caller must make sure four bytes exist from `at`. Bytes 00 00 01 40 give 320; the cast
    // stops bytes above 0x7f from being sign-extended.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}

std::optional<Size> pngHeaderSize(std::string_view firstBytes)
{
    // The length test comes first, so the fixed offsets below stay inside the data.
    if (firstBytes.size() < PNG_HEADER_BYTES || firstBytes.substr(0, 8) != PNG_SIGNATURE)
        return std::nullopt;
    // IHDR must be the first chunk, and its data is 13 bytes long by the PNG standard.
    if (bigEndian32(firstBytes, 8) != 13 || firstBytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = bigEndian32(firstBytes, 16);
    const std::uint32_t height = bigEndian32(firstBytes, 20);
    if (width == 0 || height == 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE)
        return std::nullopt;
    return Size { static_cast<double>(width), static_cast<double>(height) };
}

std::optional<Size> pngFileSize(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<char, PNG_HEADER_BYTES> bytes {};
    if (!in.read(bytes.data(), bytes.size()))
        return std::nullopt;
    return pngHeaderSize(std::string_view(bytes.data(), bytes.size()));
}

std::shared_ptr<SDL_Surface> decodedPicture(const std::filesystem::path& file)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<SDL_Surface>> decoded;
    // Held while decoding too, so two threads asking for the same file do not both decode it.
    std::lock_guard lock(mutex);
    auto known = decoded.find(file.string());
    if (known != decoded.end())
        return known->second;
    std::shared_ptr<SDL_Surface> surface(IMG_Load(file.c_str()), SDL_FreeSurface);
    // A null surface is stored as well, which is what prevents a second try.
    decoded.emplace(file.string(), surface);
    return surface;
}

std::shared_ptr<Image> Image::create(std::string file, std::filesystem::path path, Size natural)
{
    struct Made : Image { };
    auto image = std::make_shared<Made>();
    image->m_file = std::move(file);
    image->m_path = std::move(path);
    image->m_natural = natural;
    image->setSize(natural.width, natural.height);
    return image;
}

ImageSheet::ImageSheet(std::string file, std::filesystem::path path, Size natural, std::vector<FrameRect> frames)
    : m_file(std::move(file))
    , m_path(std::move(path))
    , m_natural(natural)
    , m_frames(std::move(frames))
{
}

FrameRect ImageSheet::frame(int number) const
{
    // Frame 1 is m_frames[0].
    return hasFrame(number) ? m_frames[static_cast<size_t>(number - 1)] : FrameRect {};
}

std::shared_ptr<ImageFrame> ImageFrame::create(std::shared_ptr<const ImageSheet> sheet, int frame)
{
    struct Made : ImageFrame { };
    auto object = std::make_shared<Made>();
    object->m_sheet = std::move(sheet);
    object->m_frame = frame;
    // A null sheet or an unknown frame number gives a size of 0 x 0.
    Size natural = object->naturalSize();
    object->setSize(natural.width, natural.height);
    return object;
}

Size ImageFrame::naturalSize() const
{
    if (!m_sheet)
        return {};
    FrameRect rect = m_sheet->frame(m_frame);
    return { static_cast<double>(rect.width), static_cast<double>(rect.height) };
}

std::string ImageFrame::findableText() const
{
    // Frame 3 of "a.png" reads "a.png#3".
    return m_sheet ? m_sheet->file() + "#" + std::to_string(m_frame) : std::string {};
}

}
