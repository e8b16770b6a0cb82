/*
 * Checks how a reference point maps to anchors and to positions for rectangles, and how
 * differently it works for groups. A rectangle's position stays fixed while its anchors decide
 * which part of it lies there. A group starts with its position as the origin of its children, and
 * once a reference point is set the position names that point of its content instead. The edge
 * helpers such as getLeft are checked against both behaviours.
 */
#include "platform/Display.h"
#include "platform/Logger.h"
#include "platform/ReferencePoint.h"

#include <gtest/gtest.h>

#include "BuildSettings.h"

using namespace platform;

namespace {

// True when the call compiles for T, so the checks below fail the build, not the test run, if a
// type gains or loses the method.
template <typename T> concept HasGetReferencePoint = requires(T t) { t.getReferencePoint(ReferencePoint::Center); };
static_assert(HasGetReferencePoint<Rect>);
static_assert(HasGetReferencePoint<Text>);
static_assert(!HasGetReferencePoint<Group>, "groups answer setReferencePoint only");

// A reference point and where it should lie in the parent's coordinates.
struct PointCase {
    ReferencePoint point;
    double x;
    double y;
};

// A 100 x 50 rectangle at (200, 300) with both anchors 0.5.
TEST(ReferencePoint, NinePointsOfACentredRectangle)
{
    auto rect = Rect::create(100, 50);
    rect->setPosition(200, 300);
    // Half the size is 50 x 25, so the left edge is 200 - 50 = 150 and the top is 300 - 25 = 275.
    // Values outside the enumeration count as the centre.
    const PointCase cases[] = {
        { ReferencePoint::TopLeft, 150, 275 },
        { ReferencePoint::TopCenter, 200, 275 },
        { ReferencePoint::TopRight, 250, 275 },
        { ReferencePoint::CenterLeft, 150, 300 },
        { ReferencePoint::Center, 200, 300 },
        { ReferencePoint::CenterRight, 250, 300 },
        { ReferencePoint::BottomLeft, 150, 325 },
        { ReferencePoint::BottomCenter, 200, 325 },
        { ReferencePoint::BottomRight, 250, 325 },
        { static_cast<ReferencePoint>(42), 200, 300 },
        { static_cast<ReferencePoint>(-1), 200, 300 },
    };
    for (const auto& c : cases) {
        Point p = rect->getReferencePoint(c.point);
        EXPECT_DOUBLE_EQ(p.x, c.x) << static_cast<int>(c.point);
        EXPECT_DOUBLE_EQ(p.y, c.y) << static_cast<int>(c.point);
        // The free function must agree with the method for the same point, unknown values
        // included.
        Point q = calculateReferencePoint(*rect, c.point);
        EXPECT_DOUBLE_EQ(q.x, p.x);
        EXPECT_DOUBLE_EQ(q.y, p.y);
    }
}

TEST(ReferencePoint, SettingAPointChangesOnlyTheAnchors)
{
    auto rect = Rect::create(100, 50);
    rect->setPosition(200, 300);
    // The left edge moves from 150 to 200, because the fixed position now names the top left
    // corner instead of the centre.
    rect->setReferencePoint(ReferencePoint::TopLeft);
    EXPECT_DOUBLE_EQ(rect->x(), 200);
    EXPECT_DOUBLE_EQ(rect->y(), 300);
    EXPECT_DOUBLE_EQ(getLeft(*rect), 200);
    EXPECT_DOUBLE_EQ(getTop(*rect), 300);
    EXPECT_DOUBLE_EQ(getRight(*rect), 300);
    EXPECT_DOUBLE_EQ(getBottom(*rect), 350);
    EXPECT_DOUBLE_EQ(getCenterX(*rect), 250);
    EXPECT_DOUBLE_EQ(getCenterY(*rect), 325);
    // The drawn box follows the anchors.
    Bounds box = rect->contentBounds();
    EXPECT_DOUBLE_EQ(box.left, 200);
    EXPECT_DOUBLE_EQ(box.top, 300);

    // An unknown value resets the anchors to the centre; it does not leave the top left setting in
    // place.
    rect->setReferencePoint(static_cast<ReferencePoint>(99));
    EXPECT_DOUBLE_EQ(rect->anchorX(), 0.5);
    EXPECT_DOUBLE_EQ(rect->anchorY(), 0.5);
}

TEST(ReferencePoint, EdgesUseOwnSizeNotScale)
{
    auto rect = Rect::create(100, 50);
    rect->setScale(2, 2);
    rect->setPosition(0, 0);
    // At scale 2 the drawn width is 200, but the edges are still half of the unscaled 100 away
    // from the position.
    EXPECT_DOUBLE_EQ(getLeft(*rect), -50);
    EXPECT_DOUBLE_EQ(getRight(*rect), 50);
}

TEST(ReferencePoint, GroupNamesAPointOfItsContentOnceSet)
{
    auto logger = std::make_shared<Logger>(false);
    auto group = Group::create();
    auto a = Rect::create(40, 20);
    a->setReferencePoint(ReferencePoint::TopLeft);
    a->setPosition(10, 10);
    auto b = Rect::create(40, 20);
    b->setReferencePoint(ReferencePoint::TopLeft);
    b->setPosition(60, 50);
    group->insert(a);
    group->insert(b);
    group->setPosition(100, 100);

    // Before: x, y are the origin; the content keeps its own offsets.
    EXPECT_DOUBLE_EQ(a->contentBounds().left, 110);
    // The children span 10 to 100 across and 10 to 70 down, so the content measures 90 x 60 and
    // starts 10 past the group's origin on both axes.
    EXPECT_DOUBLE_EQ(getLeft(*group), 110);
    EXPECT_DOUBLE_EQ(getTop(*group), 110);
    EXPECT_DOUBLE_EQ(group->width(), 90);
    EXPECT_DOUBLE_EQ(group->height(), 60);

    // After: the bottom-left of the content lies on (0, 500); x and y did not move.
    group->setReferencePoint(ReferencePoint::BottomLeft);
    EXPECT_DOUBLE_EQ(group->x(), 100);
    group->setPosition(0, 500);
    Bounds content = group->contentBounds();
    EXPECT_DOUBLE_EQ(content.left, 0);
    EXPECT_DOUBLE_EQ(content.bottom, 500);
    EXPECT_DOUBLE_EQ(getLeft(*group), 0);
    EXPECT_DOUBLE_EQ(getBottom(*group), 500);
    // With its bottom left at (0, 500) the content covers 0 to 90 and 440 to 500, which puts the
    // centre at (45, 470).
    Point centre = calculateReferencePoint(*group, ReferencePoint::Center);
    EXPECT_DOUBLE_EQ(centre.x, 45);
    EXPECT_DOUBLE_EQ(centre.y, 470);
}

}
