#pragma once
// Makes display objects for one runtime: resolves picture files, knows their natural sizes, owns the fonts.

#include "platform/Group.h"
#include "platform/Image.h"
#include "platform/Shapes.h"
#include "platform/Text.h"

#include <filesystem>
#include <map>
#include <memory>

namespace platform {

// Each new... inserts the object on top of `parent` when a parent is given. Objects start at (0, 0) with
// anchors 0.5 (groups: origin), white fill, no stroke, visible, alpha 1.
class Display {
public:
    Display(std::filesystem::path resources, std::filesystem::path fontFolder, std::shared_ptr<Logger> logger);

    std::shared_ptr<Group> newGroup(const std::shared_ptr<Group>& parent = nullptr);
    std::shared_ptr<Rect> newRect(const std::shared_ptr<Group>& parent, double width, double height);
    std::shared_ptr<RoundedRect> newRoundedRect(
        const std::shared_ptr<Group>& parent, double width, double height, double cornerRadius);
    std::shared_ptr<Circle> newCircle(const std::shared_ptr<Group>& parent, double radius);
    std::shared_ptr<Line> newLine(const std::shared_ptr<Group>& parent, double x1, double y1, double x2, double y2);
    // `file` is relative to the resources folder ("images/back.png"); the image is drawn at width x height.
    std::shared_ptr<Image> newImage(
        const std::shared_ptr<Group>& parent, const std::string& file, double width, double height);
    // The same at the picture's natural size.
    std::shared_ptr<Image> newImage(const std::shared_ptr<Group>& parent, const std::string& file);
    // An atlas with its frame table (frames numbered from 1); null when the table is empty.
    std::shared_ptr<ImageSheet> newImageSheet(const std::string& file, std::vector<FrameRect> frames);
    // Frame `frame` of a sheet drawn at width x height (0 x 0: the frame's natural size).
    std::shared_ptr<ImageFrame> newImageFrame(const std::shared_ptr<Group>& parent,
        const std::shared_ptr<const ImageSheet>& sheet, int frame, double width = 0, double height = 0);
    std::shared_ptr<Text> newText(const std::shared_ptr<Group>& parent, const TextOptions& options);

    // Natural size of a picture file (0 x 0 and one log line when missing or unreadable).
    Size naturalSize(const std::string& file);
    std::filesystem::path resolve(const std::string& file) const;
    const std::filesystem::path& resources() const { return m_resources; }
    const std::shared_ptr<Fonts>& fonts() const { return m_fonts; }
    const std::shared_ptr<Logger>& logger() const { return m_logger; }

private:
    void place(const std::shared_ptr<Group>& parent, const std::shared_ptr<DisplayObject>& object);

    std::filesystem::path m_resources;
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<Fonts> m_fonts;
    std::map<std::string, Size> m_sizes;
};

}
