/*
 * Builds, keeps and removes the title bar, its buttons and the spinner of a screen, and draws
 * unread badges. calculateMeasurements() has to run first, because the drawing methods take their
 * sizes and font from the record it fills. The bar and its buttons are made when their member is
 * empty and kept on later calls, and titleBarToFront() raises them over content drawn since.
 * cleanup() removes them and empties the members, so that the next drawing starts afresh.
 */
#include "app/scripts/shell/ListHelper.h"

#include <algorithm>

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/Spinner.h"
#include "platform/controls/Stepper.h"

namespace app {

namespace {

const platform::Colour BADGE_RED { 220, 20, 20, 255 };

}

// The manager is a borrowed raw pointer taken once: it may be null, a manager installed later is
// not noticed, and the one taken must outlive this helper.
ListHelper::ListHelper(AppContext& context)
    : m_context(context)
    , m_runtime(context.runtime())
    , m_manager(context.state().m_manager.get())
{
    // Done once here, before calculateMeasurements() asks the measurer for pixels.
    m_measurer.calculateDPI(m_runtime.device());
}

ListHelper::~ListHelper() = default;

double ListHelper::statusBarHeight() const
{
    return m_runtime.device().statusBarHeight;
}

platform::Size ListHelper::contentSize() const
{
    return m_runtime.contentSize();
}

void ListHelper::calculateMeasurements()
{
    platform::Size content = contentSize();
    // The record is replaced whole, so entries a screen added earlier are lost and have to be
    // added again after this call.
    m_measurements = computeMeasurements({ m_measurer.getPixels(1).height, content.width, content.height, statusBarHeight() });
    // Comes second because the text box is derived from the button size just computed.
    m_measurements.textBox = m_manager ? m_manager->getTextBoxMeasurements(m_measurements.button)
                                       : textBoxFor(m_measurements.button, content.width);
}

void ListHelper::drawTabBar(const std::shared_ptr<platform::Group>& group, const std::string& title)
{
    // A bar that exists only gets the new title; it stays in the group it was made in, whatever
    // `group` is now.
    if (m_titleBar) {
        if (m_text)
            m_text->setText(title);
        return;
    }
    platform::Display& display = m_runtime.display();
    platform::Size content = contentSize();
    const Measurements& m = m_measurements;
    createSpinner(group);
    m_titleBar = display.newImage(group, "images/gradient.jpg", content.width, m.toolbarHeight);
    m_titleBar->setReferencePoint(platform::ReferencePoint::TopLeft);
    m_titleBar->setPosition(0, statusBarHeight());
    // The title keeps between the places of the bar's buttons, on both sides so that it stays centred.
    double room = content.width - 2 * (2 * m.m_leftPadding + m.button.width);
    // With a content width of 320, padding 5 and buttons 40 wide, the title gets 320 - 2 * (10 +
    // 40) = 220. The floor of 1 keeps the limit positive where the buttons leave no room.
    m_text = display.newText(group, { .text = title, .font = m.fontName, .fontSize = 1.4 * m.fontSize,
                                        .colour = platform::WHITE, .fit = platform::TextFit::Shrink,
                                        .maxWidth = std::max(1.0, room), .maxHeight = m.toolbarHeight });
    m_text->setPosition(0.5 * content.width, statusBarHeight() + 0.5 * m.toolbarHeight);
}

// Makes new shapes on each call and keeps no reference to them, so a caller that updates a count
// has to remove the old badge itself. A count of zero or less draws nothing.
void ListHelper::drawChatNotifier(const std::shared_ptr<platform::Group>& group, double x, double y,
    platform::ReferencePoint point, int unreadCount, double maxWidth)
{
    if (unreadCount <= 0)
        return;
    platform::Display& display = m_runtime.display();
    const Measurements& m = m_measurements;
    double side = 1.1 * m.fontSize;
    auto count = display.newText(group,
        { .text = std::to_string(unreadCount), .font = m.fontName, .fontSize = m.fontSize, .colour = platform::WHITE });
    // The side margins take 0.4 * side of the width and the count gets the rest. At font size 20
    // the side is 22, so a maxWidth of 40 leaves 31.2, and a count 39 wide is set at 20 * 31.2 /
    // 39 = 16. A maxWidth of 0 means no limit.
    if (double room = maxWidth - 0.4 * side; maxWidth > 0 && count->width() > room && room > 0)
        count->setFont(m.fontName, m.fontSize * room / count->width());
    // The badge grows sideways with its count ("120"), keeping its height.
    auto square = display.newRoundedRect(group, std::max(side, count->width() + 0.4 * side), side, 0.1 * side);
    square->setFillColour(BADGE_RED);
    square->setStroke(platform::BLACK, 1);
    square->setReferencePoint(point);
    square->setPosition(x, y);
    // A badge that grew past the screen's edge moves back inside (one digit keeps its place on the corner).
    double width = contentSize().width;
    // An overhang of up to a quarter of the side is accepted; beyond that the badge moves in by
    // all of it. With a side of 22 the limit is 5.5: an overhang of 5 stays, one of 8 moves the
    // badge left by 8.
    if (platform::getRight(*square) - width > 0.25 * side)
        square->setX(square->x() - (platform::getRight(*square) - width));
    // Tested after the right edge, so when both apply the left edge decides.
    if (platform::getLeft(*square) < -0.25 * side)
        square->setX(square->x() - platform::getLeft(*square));
    // The count had to exist first, since the badge's width depends on it, and so lies beneath
    // until raised. It is centred last, after the badge has stopped moving.
    count->toFront();
    count->setPosition(platform::getCenterX(*square), platform::getCenterY(*square));
}

void ListHelper::drawButtonBadge(const std::shared_ptr<platform::Group>& group, TitleButton which, int unreadCount)
{
    // The same choice as in getNotificationCoordForButton(), so a corner found below means that
    // this button exists and can be asked for its width.
    const auto& button = which == LEFTBUTTON ? m_leftHandSideButton : m_button;
    if (std::optional<platform::Point> corner = getNotificationCoordForButton(which))
        drawChatNotifier(group, corner->x, corner->y, platform::ReferencePoint::Center, unreadCount, button->width());
}

void ListHelper::drawEntryBadge(const std::shared_ptr<platform::Group>& group, const platform::ImageButton& entry, int unreadCount)
{
    platform::Point corner { platform::getRight(entry) - 4, platform::getTop(entry) + 4 };
    // Takes the label as centred on the entry, so that it ends half its width right of the centre.
    double labelRight = platform::getCenterX(entry) + 0.5 * entry.labelWidth();
    // A corner at 196, a label ending at 160 and an entry 40 high leave 196 - 160 - 4 = 32.
    double room = std::max(1.0, corner.x - labelRight - 0.1 * entry.height());
    drawChatNotifier(group, corner.x, corner.y, platform::ReferencePoint::TopRight, unreadCount, room);
}

void ListHelper::startSpinner(const std::shared_ptr<platform::Group>& group)
{
    // createSpinner() keeps a spinner that exists, such as the one drawTabBar() made, so the old
    // one goes first to get the new one into this group.
    deleteSpinner();
    createSpinner(group);
    // Still none when `group` is null.
    if (!m_spinner)
        return;
    m_spinner->setVisible(true);
    m_spinner->toFront();
    m_spinner->start();
}

void ListHelper::stopSpinner()
{
    if (!m_spinner)
        return;
    m_spinner->stop();
    m_spinner->setVisible(false);
}

void ListHelper::deleteSpinner()
{
    if (!m_spinner)
        return;
    m_spinner->stop();
    m_spinner->removeSelf();
    m_spinner.reset();
}

void ListHelper::createSpinner(const std::shared_ptr<platform::Group>& group)
{
    if (m_spinner || !group)
        return;
    platform::Size content = contentSize();
    m_spinner = platform::Spinner::create(m_runtime);
    m_spinner->setPosition(0.5 * content.width, 0.5 * content.height);
    m_spinner->setScale(2, 2);
    // Hidden until startSpinner(), which lets drawTabBar() make it ahead of need.
    m_spinner->setVisible(false);
    group->insert(m_spinner);
}

void ListHelper::drawRoundOf(int round, int maxRound, int rounds, const std::shared_ptr<platform::Group>& group,
    std::function<void(int)> onChange)
{
    const Measurements& m = m_measurements;
    // With a single round to choose from there is nothing to step through: the round goes into the
    // title, as in "Round 1 of 3", and a stepper left from before is removed.
    if (maxRound <= 1) {
        if (m_roundOf) {
            m_roundOf->removeSelf();
            m_roundOf.reset();
        }
        drawTabBar(group, "Round " + std::to_string(round) + " of " + std::to_string(rounds));
        return;
    }
    if (!m_roundOf)
        m_roundOf = m_runtime.display().newGroup();
    // The title moves up to make room for the stepper. In a bar 50 high its centre is at 16.5, and
    // the stepper, 16 high and ending 2 above the bar's lower edge, covers 32 to 48.
    if (m_text)
        m_text->setY(statusBarHeight() + 0.33 * m.toolbarHeight);
    double height = 0.32 * m.toolbarHeight;
    platform::StepperOptions options;
    options.width = 4 * height;
    options.height = height;
    options.minimumValue = 1;
    options.maximumValue = maxRound;
    options.initialValue = round;
    auto stepper = platform::Stepper::create(m_runtime, options);
    // The handler is moved into the lambda because presses come after this method has returned; an
    // empty one is accepted and ignored.
    stepper->onPress = [onChange = std::move(onChange)](const platform::StepperEvent& event) {
        if (onChange)
            onChange(event.value);
    };
    stepper->setReferencePoint(platform::ReferencePoint::BottomCenter);
    stepper->setPosition(0.5 * contentSize().width, statusBarHeight() + m.toolbarHeight - 2);
    m_roundOf->insert(stepper);
    if (group)
        group->insert(m_roundOf);
}

std::shared_ptr<platform::ImageButton> ListHelper::makeTitleBarButton(
    const std::shared_ptr<platform::Group>& group, const std::string& image, ButtonHandler onPress, bool leftSide)
{
    const Measurements& m = m_measurements;
    platform::ImageButtonOptions options;
    options.defaultFile = image;
    options.overFile = image;
    options.width = m.button.width;
    options.height = m.button.height;
    options.fontSize = 0.35 * m.button.height;
    options.labelColour = platform::BLACK;
    auto button = platform::ImageButton::create(m_runtime, options);
    button->onPress = [onPress = std::move(onPress)](const platform::ButtonEvent&) {
        if (onPress)
            onPress();
    };
    // The button's y counts from the top of the bar, which itself starts below the status bar.
    double centerY = m.button.y + statusBarHeight();
    if (leftSide) {
        button->setReferencePoint(platform::ReferencePoint::CenterLeft);
        button->setPosition(m.m_leftPadding, centerY);
    } else {
        // Anchored by its right edge, so the padding mirrors the left side: 320 wide with padding
        // 5 puts that edge at 315.
        button->setReferencePoint(platform::ReferencePoint::CenterRight);
        button->setPosition(contentSize().width - m.m_leftPadding, centerY);
    }
    if (group)
        group->insert(button);
    return button;
}

void ListHelper::addLeftHandSideButton(
    const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress)
{
    if (m_leftHandSideButton)
        return;
    m_leftHandSideButton = makeTitleBarButton(group, "images/options.png", std::move(onPress), true);
    m_leftHandSideButton->setName(label);
}

void ListHelper::addNextButton(const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress)
{
    if (m_nextButton)
        return;
    // Takes the same place as addButton()'s button, just as the back and left-hand buttons share
    // theirs, so two on one side would lie on each other.
    m_nextButton = makeTitleBarButton(group, "images/arrow.png", std::move(onPress), false);
    m_nextButton->setName(label);
}

void ListHelper::addButton(const std::shared_ptr<platform::Group>& group, const std::string& imageName, ButtonHandler onPress)
{
    if (m_button)
        return;
    // The name serves as the file's base name too: "chat" loads "images/chat.png".
    m_button = makeTitleBarButton(group, "images/" + imageName + ".png", std::move(onPress), false);
    m_button->setName(imageName);
}

void ListHelper::addBackButton(const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress)
{
    // Ahead of the early return, so the manager gets the current handler even when the button
    // exists. It is copied here and moved below; in the other order the manager could be handed an
    // emptied function.
    if (m_manager)
        m_manager->addBack(onPress);
    if (m_back)
        return;
    m_back = makeTitleBarButton(group, "images/back.png", std::move(onPress), true);
    m_back->setName(label);
}

void ListHelper::titleBarToFront()
{
    // Raised one after another, so the last ends on top: the bar lies lowest, behind its title and
    // buttons, and the stepper highest.
    const std::shared_ptr<platform::DisplayObject> order[] = { m_titleBar, m_text, m_back, m_button,
        m_leftHandSideButton, m_nextButton, m_spinner, m_roundOf };
    for (const auto& object : order) {
        if (object)
            object->toFront();
    }
}

void ListHelper::cleanup()
{
    // The sizes go as well, so calculateMeasurements() must run again before the next drawing.
    m_measurements = Measurements {};
    const std::shared_ptr<platform::DisplayObject> order[] = { m_titleBar, m_text, m_back, m_button,
        m_leftHandSideButton, m_nextButton, m_spinner, m_roundOf };
    for (const auto& object : order) {
        if (object)
            object->removeSelf();
    }
    if (m_spinner)
        m_spinner->stop();
    // The add and draw methods test these members; left set, they would make the next drawing skip
    // its new bar and buttons.
    m_titleBar.reset();
    m_text.reset();
    m_back.reset();
    m_button.reset();
    m_leftHandSideButton.reset();
    m_nextButton.reset();
    m_spinner.reset();
    m_roundOf.reset();
}

std::optional<platform::Point> ListHelper::getNotificationCoordForButton(TitleButton which) const
{
    const auto& button = which == LEFTBUTTON ? m_leftHandSideButton : m_button;
    if (!button)
        return std::nullopt;
    return platform::calculateReferencePoint(*button, platform::ReferencePoint::TopRight);
}

// Null until addBackButton() has made the button, and again after cleanup(); the getters below
// follow their own members in the same way.
std::shared_ptr<platform::DisplayObject> ListHelper::back() const
{
    return m_back;
}

std::shared_ptr<platform::DisplayObject> ListHelper::button() const
{
    return m_button;
}

std::shared_ptr<platform::DisplayObject> ListHelper::leftHandSideButton() const
{
    return m_leftHandSideButton;
}

std::shared_ptr<platform::DisplayObject> ListHelper::nextButton() const
{
    return m_nextButton;
}

std::shared_ptr<platform::DisplayObject> ListHelper::spinner() const
{
    // startSpinner() replaces the object and deleteSpinner() drops it, so ask again rather than
    // keep the pointer.
    return m_spinner;
}

}
