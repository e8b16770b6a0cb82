/*
 * Plays a user's gestures against the running app: it walks the stage for visible controls, works
 * out touch points from their bounds and sends touches through the runtime or the driver. The
 * script steps parse their words, call tapStepper(), scrollBy() or pullPastTop(), and turn a false
 * answer into an error text. Controls are looked up afresh on every call, so no pointer to one is
 * kept between steps.
 */
#include "platform/controls/ControlSteps.h"

#include "platform/Script.h"
#include "platform/TestDriver.h"
#include "platform/controls/Scroller.h"
#include "platform/controls/Stepper.h"

#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Every visible control of type T in painting order, so the last one is the top-most.
template <typename T> void collect(const std::shared_ptr<DisplayObject>& object, std::vector<std::shared_ptr<T>>& found)
{
    // A hidden group ends the walk here, so its children are not found even if they are marked
    // visible themselves.
    if (!object->isVisible())
        return;
    if (auto control = std::dynamic_pointer_cast<T>(object))
        found.push_back(control);
    if (auto group = std::dynamic_pointer_cast<Group>(object))
        for (const auto& child : group->children())
            collect(child, found);
}

template <typename T> std::vector<std::shared_ptr<T>> visible(TestDriver& driver)
{
    std::vector<std::shared_ptr<T>> found;
    collect(driver.runtime().stage(), found);
    return found;
}

// Runs the runtime once after queueing, so each phase is handled before the next one arrives.
void touch(TestDriver& driver, TouchPhase phase, double x, double y)
{
    driver.runtime().queueTouch(phase, x, y);
    driver.runtime().runOnce();
}

// A finger moving in small steps, as the window would report it. A short stroke first goes past the
// tap slop and comes back, so that it still counts as a drag.
void stroke(TestDriver& driver, double x, double fromY, double toY)
{
    touch(driver, TouchPhase::Began, x, fromY);
    std::vector<double> stops;
    // With a slop of S, a stroke from 100 to 100 + S goes to 100 + 3S first and then back. A
    // stroke of no length takes its detour downwards.
    if (std::abs(toY - fromY) <= 2 * TAP_SLOP)
        stops.push_back(fromY + (toY >= fromY ? 3 : -3) * TAP_SLOP);
    stops.push_back(toY);
    double at = fromY;
    for (double stop : stops) {
        const int steps = 8;
        // Eight equal moves for each leg: from 100 to 180 the finger reports 110, 120 and so on up
        // to 180.
        for (int i = 1; i <= steps; ++i)
            touch(driver, TouchPhase::Moved, x, at + (stop - at) * i / steps);
        at = stop;
    }
    touch(driver, TouchPhase::Ended, x, toY);
}

std::shared_ptr<Scroller> topScroller(TestDriver& driver)
{
    auto all = visible<Scroller>(driver);
    return all.empty() ? nullptr : all.back();
}

// How far `to` lies from a label: steppers to the right of it or below it come first.
double distanceFromLabel(const Bounds& label, const Bounds& to)
{
    double dx = to.centerX() - label.centerX(), dy = to.centerY() - label.centerY();
    // One unit of slack forgives small misalignment. The penalty outweighs real distances: a
    // stepper 300 to the right scores 300, one 20 away up and to the left scores 1000020, so the
    // latter wins only when nothing else is there.
    bool rightOrBelow = to.left >= label.left - 1 || to.top >= label.top - 1;
    return std::hypot(dx, dy) + (rightOrBelow ? 0 : 1e6);
}

bool stepperStep(StepContext& context)
{
    int direction = context.words[0] == "+" ? 1 : -1;
    std::string label;
    // The script split the label at its spaces; this joins words 1 and up again with single
    // spaces.
    for (size_t i = 1; i < context.words.size(); ++i)
        label += (i > 1 ? " " : "") + context.words[i];
    if (tapStepper(context.driver, label, direction))
        return true;
    context.error = "no stepper is showing" + (label.empty() ? std::string() : " near \"" + label + "\"");
    return false;
}

}

bool tapStepper(TestDriver& driver, const std::string& label, int direction)
{
    auto steppers = visible<Stepper>(driver);
    if (steppers.empty())
        return false;
    std::shared_ptr<Stepper> chosen = steppers.back();
    if (!label.empty()) {
        auto found = driver.find(label);
        if (!found || !found->isVisible)
            return false;
        double best = std::numeric_limits<double>::max();
        for (const auto& stepper : steppers) {
            double distance = distanceFromLabel(found->bounds, stepper->contentBounds());
            if (distance < best) {
                best = distance;
                chosen = stepper;
            }
        }
    }
    // The two halves are hit at their middles: in a box from 100 to 200, "-" is tapped at 125 and
    // "+" at 175.
    Bounds box = chosen->contentBounds();
    double x = direction > 0 ? box.left + 0.75 * box.width() : box.left + 0.25 * box.width();
    return driver.tapAt(x, box.centerY());
}

bool scrollBy(TestDriver& driver, double dy)
{
    auto scroller = topScroller(driver);
    if (!scroller)
        return false;
    Bounds box = scroller->contentBounds();
    // The floor of 1 keeps the loop below moving when the view has no height; a reach of 0 would
    // never use up the distance.
    double reach = std::max(1.0, 0.6 * box.height());
    double x = box.centerX();
    // A long scroll is several strokes, each starting past the slop so it counts as a drag.
    double left = dy;
    // In a view 400 high the reach is 240, so a scroll of 600 becomes strokes of 240, 240 and 120,
    // each from 320 below the top upwards. A negative distance starts at 80 and goes down. A rest
    // of half a unit or less is dropped.
    while (std::abs(left) > 0.5) {
        double part = std::clamp(left, -reach, reach);
        double from = part > 0 ? box.top + 0.8 * box.height() : box.top + 0.2 * box.height();
        stroke(driver, x, from, from - part);
        left -= part;
    }
    driver.idle();
    return true;
}

bool pullPastTop(TestDriver& driver)
{
    auto scroller = topScroller(driver);
    if (!scroller)
        return false;
    // Starting from the top lets the whole stroke count towards the pull.
    scroller->scrollTo(0);
    Bounds box = scroller->contentBounds();
    double from = box.top + 0.1 * box.height();
    // Past the top the content moves at half the finger's speed.
    double distance = std::min(box.height() * 0.85, 2.5 * scroller->pullDistance() + TAP_SLOP);
    // A pull distance of 60 gives a stroke of 150 plus the slop, which moves the content at least
    // 75. The cap of 85% of the height, from a start at 10%, keeps the finger inside the view.
    stroke(driver, box.centerX(), from, from + distance);
    driver.idle();
    return true;
}

void installControlSteps(ScriptRunner& runner)
{
    runner.addStep("scroll", [](StepContext& context) {
        double dy = 0;
        try {
            dy = context.words.size() == 1 ? std::stod(context.words[0]) : std::nan("");
        } catch (const std::exception&) {
            dy = std::nan("");
        }
        // NaN stands for a wrong word count or an unreadable number; this test also turns away a
        // typed infinity, which scrollBy() could never use up.
        if (!std::isfinite(dy)) {
            context.error = "scroll needs one number, the distance to scroll";
            return false;
        }
        if (!scrollBy(context.driver, dy)) {
            context.error = "no scroll or list view is showing";
            return false;
        }
        return true;
    });
    runner.addStep("pull", [](StepContext& context) {
        if (pullPastTop(context.driver))
            return true;
        context.error = "no scroll or list view is showing";
        return false;
    });
    runner.addStep("tap", [](StepContext& context) {
        if (context.words.empty()) {
            context.error = "tap needs a text";
            return false;
        }
        // Only a separate "+" or "-" word means a stepper; "+5" is still tapped as plain text.
        if (context.words[0] == "+" || context.words[0] == "-")
            return stepperStep(context);
        std::string text;
        for (size_t i = 0; i < context.words.size(); ++i)
            text += (i ? " " : "") + context.words[i];
        if (context.driver.tap(text))
            return true;
        context.error = context.driver.lastError();
        return false;
    });
}

}
