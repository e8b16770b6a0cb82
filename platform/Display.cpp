/*
 * Builds display objects in one pattern: a factory creates its object, then passes it to place,
 * which gives it the logger and inserts it into the parent if there is one. The picture factories
 * first ask resolve for the path and naturalSize for the dimensions, which m_sizes remembers per
 * file name. An image sheet is not placed itself; newImageFrame makes the objects that show its
 * frames. Pictures or frames that are missing are logged here, not thrown.
 */
#include "platform/Display.h"

#include "platform/Fonts.h"
#include "platform/Logger.h"

#include <SDL_image.h>

namespace platform {

// The fonts get the member m_logger because the parameter has already been moved from. This relies
// on m_logger being declared before m_fonts in the class.
Display::Display(std::filesystem::path resources, std::filesystem::path fontFolder, std::shared_ptr<Logger> logger)
    : m_resources(std::move(resources))
    , m_logger(std::move(logger))
    , m_fonts(std::make_shared<Fonts>(std::move(fontFolder), m_logger))
{
}

void Display::place(const std::shared_ptr<Group>& parent, const std::shared_ptr<DisplayObject>& object)
{
    // Set with or without a parent, so an object that is inserted later by hand can already log.
    object->setLogger(m_logger);
    if (parent)
        parent->insert(object);
}

std::shared_ptr<Group> Display::newGroup(const std::shared_ptr<Group>& parent)
{
    auto group = Group::create();
    place(parent, group);
    return group;
}

std::shared_ptr<Rect> Display::newRect(const std::shared_ptr<Group>& parent, double width, double height)
{
    auto rect = Rect::create(width, height);
    place(parent, rect);
    return rect;
}

std::shared_ptr<RoundedRect> Display::newRoundedRect(
    const std::shared_ptr<Group>& parent, double width, double height, double cornerRadius)
{
    auto rect = RoundedRect::create(width, height, cornerRadius);
    place(parent, rect);
    return rect;
}

std::shared_ptr<Circle> Display::newCircle(const std::shared_ptr<Group>& parent, double radius)
{
    auto circle = Circle::create(radius);
    place(parent, circle);
    return circle;
}

std::shared_ptr<Line> Display::newLine(const std::shared_ptr<Group>& parent, double x1, double y1, double x2, double y2)
{
    auto line = Line::create(x1, y1, x2, y2);
    place(parent, line);
    return line;
}

std::filesystem::path Display::resolve(const std::string& file) const
{
    std::filesystem::path path(file);
    return path.is_absolute() ? path : m_resources / path;
}

Size Display::naturalSize(const std::string& file)
{
    auto known = m_sizes.find(file);
    // A failed load is remembered too, as 0 x 0, so it is logged once and this Display does not
    // try the file again.
    if (known != m_sizes.end())
        return known->second;
    Size size;
    const std::filesystem::path path = resolve(file);
    // A PNG's header gives its size; only a picture of another kind is decoded to learn it.
    if (std::optional<Size> header = pngFileSize(path)) {
        size = *header;
    } else if (std::shared_ptr<SDL_Surface> surface = decodedPicture(path)) {
        size = { static_cast<double>(surface->w), static_cast<double>(surface->h) };
    } else {
        m_logger->warn("picture " + file + " cannot be loaded from " + path.string() + ": " + IMG_GetError());
    }
    m_sizes[file] = size;
    return size;
}

std::shared_ptr<Image> Display::newImage(
    const std::shared_ptr<Group>& parent, const std::string& file, double width, double height)
{
    auto image = Image::create(file, resolve(file), naturalSize(file));
    image->setSize(width, height);
    place(parent, image);
    return image;
}

std::shared_ptr<Image> Display::newImage(const std::shared_ptr<Group>& parent, const std::string& file)
{
    auto image = Image::create(file, resolve(file), naturalSize(file));
    place(parent, image);
    return image;
}

std::shared_ptr<ImageSheet> Display::newImageSheet(const std::string& file, std::vector<FrameRect> frames)
{
    if (frames.empty()) {
        m_logger->warn("image sheet " + file + " has no frames");
        return nullptr;
    }
    Size natural = naturalSize(file);
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameRect& f = frames[i];
        // A frame may touch the picture's edge: in a picture 64 wide, a frame at x 48 may be 16
        // wide (48 + 16 = 64), while 17 gives a warning.
        bool inside = f.x >= 0 && f.y >= 0 && f.width > 0 && f.height > 0 && f.x + f.width <= natural.width
            && f.y + f.height <= natural.height;
        // A natural width of 0 means naturalSize has already logged the failure. A frame outside
        // the picture stays in the table, so the numbers of later frames do not shift.
        if (!inside && natural.width > 0)
            m_logger->warn("frame " + std::to_string(i + 1) + " of " + file + " lies outside the picture");
    }
    return std::make_shared<ImageSheet>(file, resolve(file), natural, std::move(frames));
}

std::shared_ptr<ImageFrame> Display::newImageFrame(const std::shared_ptr<Group>& parent,
    const std::shared_ptr<const ImageSheet>& sheet, int frame, double width, double height)
{
    // A missing sheet or frame only warns; the object is still made and placed, so the caller gets
    // something to position.
    if (!sheet)
        m_logger->warn("image frame made without a sheet");
    else if (!sheet->hasFrame(frame))
        m_logger->warn("image sheet " + sheet->file() + " has no frame " + std::to_string(frame));
    auto object = ImageFrame::create(sheet, frame);
    // Both sizes must be positive: 50 x 0 is ignored as a whole, and the frame keeps the size it
    // was created with.
    if (width > 0 && height > 0)
        object->setSize(width, height);
    place(parent, object);
    return object;
}

std::shared_ptr<Text> Display::newText(const std::shared_ptr<Group>& parent, const TextOptions& options)
{
    auto text = Text::create(m_fonts, options);
    place(parent, text);
    return text;
}

}
