/*
 * Runs the password reset scene from form to answer. Entering starts a drawing and fills it with
 * the form; Submit posts the typed text, and the reply swaps the form for a message with an OK
 * button inside that same drawing. OK and Back both lead to the login scene, and leaving ends the
 * drawing and drops what it held.
 */
#include "app/scripts/shell/ResetPassword.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

constexpr double FIELD_FONT_SIZE = 14;

}

ResetPassword::ResetPassword(AppContext& context)
    : Screen(context)
{
}

void ResetPassword::enter(platform::SceneEvent& event)
{
    drawScreen(event.view);
}

void ResetPassword::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    // beginDrawing has to come first: it creates the list helper that the measuring and the title
    // bar below rely on.
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Forgot Password");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawControls();
    // The controls were added after the title bar, so it is raised above them again.
    m_listHelper->titleBarToFront();
}

void ResetPassword::drawControls()
{
    platform::Runtime& runtime = m_context.runtime();
    auto view = layer();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    // A left edge at 0.1 and a width of 0.8 leave equal margins: on a width of 320 the field runs
    // from 32 to 288.
    double left = 0.1 * content.width;

    auto prompt = runtime.display().newText(view, { .text = RESET_PROMPT_TEXT, .font = m.fontName, .fontSize = m.fontSize });
    prompt->setReferencePoint(platform::ReferencePoint::CenterLeft);
    prompt->setPosition(left, 0.375 * content.height);
    m_controls.push_back(prompt);

    // The field hangs below the prompt: with the prompt at y 180 and a font size of 16 it starts
    // at 201 and is 48 high.
    m_field = makeWayInField(runtime,
        { .left = left, .top = prompt->y() + m.fontSize + 5, .width = 0.8 * content.width, .height = 3 * m.fontSize,
            .fontSize = FIELD_FONT_SIZE, .centred = true });
    view->insert(m_field);
    // The field is held twice, here for removal with the rest of the form and in `m_field` for its
    // text.
    m_controls.push_back(m_field);

    auto submit = makeWayInButton(runtime,
        { .label = "Submit", .font = m.fontName, .fontSize = m.fontSize, .width = 3 * m.button.width, .height = m.button.height },
        [this] { onResetPassword(); });
    submit->setReferencePoint(platform::ReferencePoint::TopCenter);
    submit->setPosition(0.5 * content.width, platform::getBottom(*m_field) + 10);
    view->insert(submit);
    m_controls.push_back(submit);
}

void ResetPassword::onResetPassword()
{
    // The field is null once an answer has replaced the form, and then there is nothing to send.
    if (!m_field)
        return;
    State& state = m_context.state();
    FormBody body;
    body.add("tag", m_field->text()).add("key", state.m_key).add("version", state.m_version);
    std::string url = m_context.scriptUrl("resetPassword.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) {
            // endDrawing resets the list helper, so a null one means the drawing this reply
            // belongs to is over.
            if (m_listHelper)
                displayMessage(reply.body);
        },
        RequestParams { .body = body });
}

void ResetPassword::displayMessage(const std::string& replyText)
{
    platform::Runtime& runtime = m_context.runtime();
    auto view = layer();
    if (!view)
        return;
    nlohmann::json reply = parseReply(replyText);
    // Both the JSON value true and the text "true" pass; a `result` of 1 reads as "1" and takes
    // the other branch.
    bool sent = resultText(reply) == "true";
    // The server's own words come first; the fixed text stands in when the message is missing or
    // empty, or the body is not JSON.
    std::string text = sent ? RESET_SENT_TEXT : replyMessage(reply).value_or(RESET_FAILED_TEXT);
    platform::dismissKeyboard(runtime);
    removeControls();

    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    if (m_answer)
        m_answer->removeSelf();
    auto answer = runtime.display().newGroup(view);
    m_answer = answer;
    auto shown = runtime.display().newText(answer,
        { .text = text, .font = platform::SYSTEM_FONT_BOLD, .fontSize = m.fontSize, .colour = sent ? platform::BLACK : MESSAGE_RED });
    shown->setPosition(0, 0);
    auto ok = makeWayInButton(runtime,
        { .label = "OK", .font = m.fontName, .fontSize = m.fontSize, .width = m.button.width, .height = m.button.height },
        [this] { onOK(); });
    ok->setReferencePoint(platform::ReferencePoint::Center);
    // Text and button are placed around the group's own origin, and the whole group is centred
    // afterwards. With a font size of 16 and a height of 480 the button sits 25.6 below the text.
    ok->setPosition(0, m.fontSize + 0.02 * content.height);
    answer->insert(ok);
    answer->setReferencePoint(platform::ReferencePoint::Center);
    answer->setPosition(0.5 * content.width, 0.5 * content.height);
    m_listHelper->titleBarToFront();
}

void ResetPassword::onOK()
{
    onBack();
}

void ResetPassword::onBack()
{
    m_context.runtime().gotoScene(LOGIN_SCENE);
}

void ResetPassword::exit(platform::SceneEvent&)
{
    platform::dismissKeyboard(m_context.runtime());
    cleanup();
}

// The form goes while the answer takes its place in the same drawing.
void ResetPassword::removeControls()
{
    for (const auto& control : m_controls)
        control->removeSelf();
    m_controls.clear();
    m_field.reset();
}

void ResetPassword::cleanup()
{
    // Ending the drawing first also clears the list helper; the remaining steps release this
    // scene's own pointers, so none outlives the visit.
    endDrawing();
    removeControls();
    m_answer.reset();
}

}
