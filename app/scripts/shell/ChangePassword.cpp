/*
 * Lets the player replace a password: three masked fields, a "Submit" button and one message below
 * it. Submitting compares the two new entries, sends digests of the old and new password, and
 * hands the reply to onSubmit, which either goes on to the list of games or shows why it failed.
 * The fields are kept by key in m_displayObjects from drawing until cleanup, and the message is
 * placed from positions that drawFields leaves behind, so drawing has to come first.
 */
#include "app/scripts/shell/ChangePassword.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

constexpr double GAP = 10;

struct PasswordEntry {
    const char* key;
    const char* label;
};

// The keys are the ones handleSubmit reads the fields by; the order is the order on the screen.
const PasswordEntry ENTRIES[] = {
    { "oldPassword", "Enter Old Password" },
    { "newPassword", "Enter New Password" },
    { "repeatPassword", "Repeat Password" },
};

}

ChangePassword::ChangePassword(AppContext& context)
    : Screen(context)
{
}

void ChangePassword::enter(platform::SceneEvent& event)
{
    drawScreen(event.view);
}

// The type size is set after the base class has measured, so that it replaces the base value: a
// width of 320 gives 12.8.
void ChangePassword::calculateMeasurements()
{
    Screen::calculateMeasurements();
    m_listHelper->getMeasurements().fontSize = 0.04 * m_context.runtime().contentSize().width;
}

void ChangePassword::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Reset Password");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawFields(view);
    m_listHelper->titleBarToFront();
}

void ChangePassword::drawFields(const std::shared_ptr<platform::Group>& view)
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    double left = 0.1 * content.width;
    double top = m.topLeft.y;
    for (const PasswordEntry& entry : ENTRIES) {
        auto label = runtime.display().newText(view, { .text = entry.label, .font = m.fontName, .fontSize = m.fontSize });
        label->setReferencePoint(platform::ReferencePoint::TopLeft);
        label->setPosition(left, top);
        top += m.fontSize + GAP;
        auto field = makeWayInField(runtime,
            { .left = left, .top = top, .width = 0.8 * content.width, .height = 3 * m.fontSize, .fontSize = m.fontSize,
                .isSecure = true, .centred = true });
        view->insert(field);
        m_displayObjects[entry.key] = field;
        top += field->height() + GAP;
    }
    auto submit = makeWayInButton(runtime,
        { .label = "Submit", .font = m.fontName, .fontSize = m.fontSize, .width = 3 * m.button.width, .height = m.button.height },
        [this] { handleSubmit(); });
    submit->setReferencePoint(platform::ReferencePoint::Center);
    // `top` already includes the gap after the last field, so it is taken off again. If that field
    // ends at 300 and the button is 40 high, its centre is 330 and it spans 310 to 350. The
    // message is then centred at 370 and may not reach above 360.
    double lastFieldBottom = top - GAP;
    double submitCentre = lastFieldBottom + 0.5 * m.button.height + GAP;
    submit->setPosition(0.5 * content.width, submitCentre);
    view->insert(submit);
    m_messagePlace = { 0.5 * content.width, submitCentre + m.button.height };
    m_messageTopLimit = platform::getBottom(*submit) + GAP;
}

// Gives an empty text when the field is not there, as before drawing or after cleanup.
std::string ChangePassword::fieldText(const std::string& key) const
{
    auto found = m_displayObjects.find(key);
    return found == m_displayObjects.end() ? "" : found->second->text();
}

void ChangePassword::handleSubmit()
{
    if (m_error)
        m_error->setVisible(false);
    // A mismatch is settled here and no request is made.
    if (fieldText("newPassword") != fieldText("repeatPassword")) {
        displayError(CHANGE_MISMATCH_TEXT);
        return;
    }
    platform::dismissKeyboard(m_context.runtime());
    State& state = m_context.state();
    FormBody body;
    body.add("oldPassword", digestPassword(fieldText("oldPassword")))
        .add("newPassword", digestPassword(fieldText("newPassword")))
        .add("email", state.m_email.value_or(""))
        .add("key", state.m_key)
        .add("version", state.m_version);
    std::string url = m_context.scriptUrl("changePassword.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    // The reply may arrive after the screen was left, so it is handled only while m_listHelper is
    // set.
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) {
            if (m_listHelper)
                onSubmit(reply);
        },
        RequestParams { .body = body });
}

// Only the boolean false refuses: a `result` of 0 or null still counts as accepted. A reply that
// is not an object is refused.
bool ChangePassword::isAccepted(const nlohmann::json& reply)
{
    if (!reply.is_object())
        return false;
    auto found = reply.find("result");
    return found != reply.end() && *found != false;
}

void ChangePassword::onSubmit(const platform::HttpReply& reply)
{
    nlohmann::json parsed = parseReply(reply.body);
    if (isAccepted(parsed)) {
        m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
        return;
    }
    displayError(replyMessage(parsed).value_or(CHANGE_FAILED_TEXT));
}

void ChangePassword::displayError(const std::string& text)
{
    // Without a layer there is nothing to draw on. An earlier message is removed first, so that
    // two never overlap.
    auto view = layer();
    if (!view)
        return;
    if (m_error)
        m_error->removeSelf();
    const Measurements& m = m_listHelper->getMeasurements();
    m_error = m_context.runtime().display().newText(view,
        { .text = text, .font = m.fontName, .fontSize = m.fontSize, .align = platform::TextAlign::Center, .colour = MESSAGE_RED });
    m_error->setPosition(m_messagePlace.x, m_messagePlace.y);
    // Broken only at its own line breaks, a long line is shrunk to stay on a narrow screen.
    double width = 0.95 * m_context.runtime().contentSize().width; // a margin each side
    // With a screen width of 400 the limit is 380, and a message 500 wide is scaled by 0.76 both
    // ways. This comes before the height is used below, which depends on the scale.
    if (m_error->width() > width)
        m_error->setScale(width / m_error->width(), width / m_error->width());
    // Two lines at the screen's large type are taller than the gap to a short button (a tablet's): such a
    // message moves down until it clears the button.
    double halfHeight = 0.5 * m_error->height() * m_error->yScale();
    // For a centre at 370, a limit of 360 and a height of 30, the top edge would be at 355, so the
    // centre moves to 375.
    if (m_messagePlace.y - halfHeight < m_messageTopLimit)
        m_error->setY(m_messageTopLimit + halfHeight);
    m_listHelper->titleBarToFront();
}

void ChangePassword::onBack()
{
    m_context.runtime().gotoScene(LOGIN_SCENE);
}

void ChangePassword::exit(platform::SceneEvent&)
{
    platform::dismissKeyboard(m_context.runtime());
    cleanup();
}

// The map and m_error share ownership of the controls; unless they are cleared, the fields with
// the typed passwords would live on after the screen is left.
void ChangePassword::cleanup()
{
    endDrawing();
    m_error.reset();
    m_displayObjects.clear();
}

}
