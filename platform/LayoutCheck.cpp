#include "platform/LayoutCheck.h"

#include "platform/Group.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/controls/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace platform {

namespace {

struct Placed {
    std::shared_ptr<DisplayObject> object {};
    Bounds box {}; // as seen: inside its clip
    std::string name {};
    double lineHeight { 0 }; // on screen; 0 for a button
};

bool overlaps(const Bounds& both, const Placed& a, const Placed& b)
{
    double lines = a.lineHeight > 0 && b.lineHeight > 0 ? std::min(a.lineHeight, b.lineHeight) : std::max(a.lineHeight, b.lineHeight);
    return both.width() > LAYOUT_SLIVER && both.height() > std::max(LAYOUT_SLIVER, LEADING_SHARE * lines);
}

Bounds intersection(const Bounds& a, const Bounds& b)
{
    return { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
}

bool isEmpty(const Bounds& b) { return b.width() <= 0 || b.height() <= 0; }

struct Clip {
    std::optional<Bounds> box {};
    bool scrollsSideways { false }; // a text entry's window, which follows the caret
};

Clip clipOf(const DisplayObject& object)
{
    Clip clip;
    for (auto up = object.parent(); up; up = up->parent())
        if (up->clip()) {
            Bounds box = up->contentBoundsOf(*up->clip());
            clip.box = clip.box ? intersection(*clip.box, box) : box;
            auto owner = up->parent();
            clip.scrollsSideways = clip.scrollsSideways || (owner && owner->textEntry());
        }
    return clip;
}

std::string quoted(const std::string& text)
{
    std::string shown = sanitiseUtf8(text);
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    auto points = decodeUtf8(shown);
    if (points.size() > 48)
        shown = shown.substr(0, points[47].offset + points[47].length) + ELLIPSIS;
    return "\"" + shown + "\"";
}

std::string px(double value) { return std::to_string(static_cast<long>(std::lround(value))) + " px"; }

bool isInside(const DisplayObject& object, const DisplayObject& container)
{
    for (auto up = object.parent(); up; up = up->parent())
        if (up.get() == &container)
            return true;
    return false;
}

struct Scene {
    std::vector<std::shared_ptr<Text>> texts {};
    std::vector<std::shared_ptr<ImageButton>> buttons {};
    std::vector<std::shared_ptr<DisplayObject>> backdrops {}; // opaque shapes a text may sit on
    std::vector<std::shared_ptr<DisplayObject>> images {}; // pictures but those of buttons
    std::vector<std::shared_ptr<DisplayObject>> grounds {}; // what a text may sit on: backdrops, pictures, buttons
    std::map<const DisplayObject*, size_t> order {}; // drawing order
};

void collect(const std::shared_ptr<DisplayObject>& object, Scene& scene, bool inButton = false)
{
    if (!object->isVisible() || object->alpha() <= 0)
        return;
    scene.order[object.get()] = scene.order.size();
    if (auto text = std::dynamic_pointer_cast<Text>(object))
        scene.texts.push_back(text);
    auto button = std::dynamic_pointer_cast<ImageButton>(object);
    if (button)
        scene.buttons.push_back(button);
    bool picture = object->kind() == ObjectKind::Image || object->kind() == ObjectKind::ImageFrame;
    if (picture && !inButton)
        scene.images.push_back(object);
    if ((picture && !inButton) || button)
        scene.grounds.push_back(object);
    inButton = inButton || button;
    bool shape = object->kind() == ObjectKind::Rect || object->kind() == ObjectKind::RoundedRect
        || object->kind() == ObjectKind::Circle;
    if (shape && object->effectiveAlpha() > 0.85 && object->fillColour().a > 230) {
        scene.backdrops.push_back(object);
        scene.grounds.push_back(object);
    }
    if (auto group = std::dynamic_pointer_cast<Group>(object))
        for (const auto& child : group->children())
            collect(child, scene, inButton);
}

bool contains(const Bounds& outer, const Bounds& inner)
{
    return inner.left >= outer.left - 1 && inner.right <= outer.right + 1 && inner.top >= outer.top - 1
        && inner.bottom <= outer.bottom + 1;
}

// A text wholly under a backdrop drawn after it (a panel over the table) is not seen.
bool isCovered(const Scene& scene, const DisplayObject& text, const Bounds& box)
{
    size_t textAt = scene.order.at(&text);
    for (const auto& backdrop : scene.backdrops)
        if (scene.order.at(backdrop.get()) > textAt && contains(backdrop->contentBounds(), box))
            return true;
    return false;
}

// A text's box less the room of the line above and below its glyphs.
Bounds glyphBox(const Placed& text)
{
    Bounds ink = text.box;
    double leading = LEADING_SHARE * text.lineHeight;
    ink.top += leading;
    ink.bottom -= leading;
    return ink;
}

// A text on a backdrop of its own drawn over the button or picture (a badge on a button's or an avatar's
// corner, a panel over the table) does not touch it.
bool onOwnBackdrop(const Scene& scene, const Placed& text, const Placed& under)
{
    size_t textAt = scene.order.at(text.object.get());
    size_t underAt = scene.order.at(under.object.get());
    for (const auto& backdrop : scene.grounds) {
        size_t at = scene.order.at(backdrop.get());
        if (at > underAt && at < textAt && !isInside(*backdrop, *under.object)
            && contains(backdrop->contentBounds(), glyphBox(text)))
            return true;
    }
    return false;
}

// A picture drawn under a text that lies wholly on it is the text's backdrop: a chip under its number,
// a card under its turn number, a bubble under its message, a panel or a bar under its texts.
bool isBackdropOf(const Scene& scene, const Placed& picture, const Placed& text)
{
    return scene.order.at(picture.object.get()) < scene.order.at(text.object.get())
        && contains(picture.box, glyphBox(text));
}

std::string pictureName(const DisplayObject& object)
{
    if (!object.name().empty())
        return "the picture named " + quoted(object.name());
    return "the picture " + quoted(object.findableText());
}

// Reports how far a box leaves an area, side by side, when by more than a pixel.
void leaving(const Bounds& box, const Bounds& area, const std::string& what, const std::string& where, bool sidesOnly,
    std::vector<std::string>& problems)
{
    const double slack = 1;
    auto report = [&](const char* side, double by) {
        if (by > slack)
            problems.push_back(what + " runs off " + where + "'s " + side + " by " + px(by));
    };
    report("left", area.left - box.left);
    report("right", box.right - area.right);
    if (sidesOnly)
        return;
    report("top", area.top - box.top);
    report("bottom", box.bottom - area.bottom);
}

}

Bounds inkBounds(const Text& text)
{
    const auto& lines = text.lines();
    const auto& widths = text.lineWidths();
    std::optional<Bounds> local;
    for (size_t i = 0; i < lines.size() && i < widths.size(); ++i) {
        if (lines[i].find_first_not_of(" \t") == std::string::npos || widths[i] <= 0)
            continue;
        double x = text.align() == TextAlign::Center ? (text.width() - widths[i]) / 2
            : text.align() == TextAlign::Right      ? text.width() - widths[i]
                                                    : 0;
        double y = static_cast<double>(i) * text.lineHeight();
        Bounds line { x, y, x + widths[i], y + text.lineHeight() };
        local = local ? local->united(line) : line;
    }
    return local ? text.contentBoundsOf(*local) : Bounds {};
}

std::vector<std::string> findLayoutProblems(const std::shared_ptr<Group>& root, const LayoutOptions& options)
{
    Scene scene;
    collect(root, scene);
    Bounds screen { 0, 0, options.screenWidth, options.screenHeight };
    std::vector<std::string> problems;

    std::vector<Placed> texts;
    for (const auto& text : scene.texts) {
        Bounds ink = inkBounds(*text);
        if (isEmpty(ink) || isEmpty(intersection(ink, screen)))
            continue;
        Clip clip = clipOf(*text);
        Bounds seen = clip.box ? intersection(ink, *clip.box) : ink;
        if (isEmpty(seen) || isCovered(scene, *text, seen))
            continue;
        std::string name = quoted(text->text());
        // What a clip hides need not fit the screen; what it shows must.
        leaving(clip.box ? seen : ink, screen, name, "the screen", false, problems);
        // A list clips its rows top and bottom as it scrolls; only its sides must hold a text.
        if (clip.box && !clip.scrollsSideways)
            leaving(ink, *clip.box, name, "its clip", true, problems);
        double lineHeight = text->lines().empty() ? 0 : ink.height() / static_cast<double>(text->lines().size());
        texts.push_back({ text, intersection(seen, screen), name, lineHeight });
    }

    std::vector<Placed> buttons;
    for (const auto& button : scene.buttons) {
        Bounds box = button->contentBounds();
        if (Clip clip = clipOf(*button); clip.box)
            box = intersection(box, *clip.box); // what its list shows of it
        if (!isEmpty(box) && !isEmpty(intersection(box, screen)))
            buttons.push_back({ button, box, !button->label().empty() ? "the button " + quoted(button->label())
                : !button->name().empty() ? "the button named " + quoted(button->name())
                                          : "a button without a label or name" });
    }

    std::vector<Placed> pictures;
    for (const auto& picture : scene.images) {
        Bounds box = picture->contentBounds();
        if (Clip clip = clipOf(*picture); clip.box)
            box = intersection(box, *clip.box);
        box = intersection(box, screen);
        if (!isEmpty(box) && !isCovered(scene, *picture, box))
            pictures.push_back({ picture, box, pictureName(*picture) });
    }

    for (size_t i = 0; i < texts.size(); ++i) {
        for (const Placed& picture : pictures) {
            Bounds both = intersection(texts[i].box, picture.box);
            if (overlaps(both, texts[i], picture) && !isBackdropOf(scene, picture, texts[i])
                && !onOwnBackdrop(scene, texts[i], picture))
                problems.push_back(texts[i].name + (scene.order.at(picture.object.get()) < scene.order.at(texts[i].object.get())
                    ? " lies over " : " lies under ") + picture.name + " by " + px(both.width()) + " x " + px(both.height()));
        }
        for (size_t j = i + 1; j < texts.size(); ++j) {
            Bounds both = intersection(texts[i].box, texts[j].box);
            if (overlaps(both, texts[i], texts[j]))
                problems.push_back(texts[i].name + " overlaps " + texts[j].name + " by " + px(both.width()) + " x "
                    + px(both.height()));
        }
        for (const Placed& button : buttons) {
            // A text drawn wholly on a button (a count on a chat bubble) is read as its label.
            if (isInside(*texts[i].object, *button.object) || contains(button.box, texts[i].box)) {
                leaving(texts[i].box, button.box, "the label " + texts[i].name, "its button", false, problems);
                continue;
            }
            Bounds both = intersection(texts[i].box, button.box);
            if (overlaps(both, texts[i], button) && !onOwnBackdrop(scene, texts[i], button))
                problems.push_back(texts[i].name + " overlaps " + button.name);
        }
    }
    return problems;
}

}
