#include "platform/Image.h"

namespace platform {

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
    return hasFrame(number) ? m_frames[static_cast<size_t>(number - 1)] : FrameRect {};
}

std::shared_ptr<ImageFrame> ImageFrame::create(std::shared_ptr<const ImageSheet> sheet, int frame)
{
    struct Made : ImageFrame { };
    auto object = std::make_shared<Made>();
    object->m_sheet = std::move(sheet);
    object->m_frame = frame;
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
    return m_sheet ? m_sheet->file() + "#" + std::to_string(m_frame) : std::string {};
}

}
