/*
 * Shows the chosen account values for a last look, posts them to the server and puts the server's
 * answer in their place. enter() reads the form before drawing, because the column is built from
 * it. The button's request ends in drawMessage(), which hides the column and offers OK. Going back
 * hands the values to the avatar scene, while OK leaves without them.
 */
#include "app/scripts/shell/CreateLogin2.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Avatar.h"
#include "app/scripts/shell/ChooseAvatar.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"

namespace app {

CreateLogin2::CreateLogin2(AppContext& context)
    : Screen(context)
{
}

// Defined here, where Avatar is a complete type: the unique_ptr member needs that to delete it,
// and the header only declares the class.
CreateLogin2::~CreateLogin2() = default;

void CreateLogin2::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

void CreateLogin2::initialize(const nlohmann::json& params)
{
    // Parameters that give no form leave an empty one, never the values of an earlier visit.
    m_values = AccountForm::fromJson(params).value_or(AccountForm {});
}

void CreateLogin2::calculateMeasurements()
{
    Screen::calculateMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    // 2% of the content height, so 9.6 for a height of 480. drawColumn() and drawMessage() read
    // the entry with at(), which throws when it is absent, so this has to run before them.
    m_listHelper->getMeasurements().m_screenEntries["gap"] = 0.02 * content.height;
}

void CreateLogin2::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    // A request still pending from an earlier visit would otherwise keep the button dead until its
    // reply came.
    m_creating = false;
    calculateMeasurements();
    m_avatarImages = std::make_unique<Avatar>(m_context.runtime().display());
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Confirm");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawColumn(view);
    // The column was added after the bar and would cover it wherever the two overlap.
    m_listHelper->titleBarToFront();
}

// Stacks the parts in the column's own coordinates, centred on x = 0 and going down from y = 0,
// then moves the whole group into place. The total height need not be known beforehand.
void CreateLogin2::drawColumn(const std::shared_ptr<platform::Group>& view)
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    double gap = m.m_screenEntries.at("gap");
    m_column = runtime.display().newGroup(view);
    double top = 0;
    // Puts an object at the running top and moves the top past it: with a gap of 10, an object 30
    // high and two gaps take it from 0 to 50. The height is read here, so an object must have its
    // final size first.
    auto stack = [&](const std::shared_ptr<platform::DisplayObject>& object, int gapsAfter) {
        object->setReferencePoint(platform::ReferencePoint::TopCenter);
        object->setPosition(0, top);
        top += object->height() + gapsAfter * gap;
    };
    // One line, shrunk; a value the player confirms that is cut so takes two lines (then shrunk, and cut past
    // them), so that a long one is read whole. More lines, from a pasted line break, would push the column
    // under the title bar.
    auto text = [&](const std::string& shown, int gapsAfter, int lines) {
        auto line = runtime.display().newText(m_column, { .text = shown, .font = m.fontName, .fontSize = 1.5 * m.fontSize,
                                                            .align = platform::TextAlign::Center, .fit = platform::TextFit::Shrink,
                                                            .maxWidth = 0.95 * content.width });
        // The line height can be asked only once the text exists, so the height limit follows in a
        // second call.
        double lineHeight = line->lineHeight();
        line->setFit(platform::TextFit::Shrink, 0.95 * content.width, lineHeight);
        if (lines > 1 && line->isCut())
            line->setFit(platform::TextFit::Wrap, 0.95 * content.width, lines * lineHeight);
        stack(line, gapsAfter);
    };
    // Each constant is both the caption shown and the key of its value in the form, so rewording
    // one changes the lookup too.
    for (const char* label : { EMAIL_LABEL, ALIAS_LABEL, LOCATION_LABEL }) {
        text(label, 1, 1);
        text(m_values.valueOr(label), 2, 2);
    }
    text("Avatar", 1, 1);
    auto picture = m_avatarImages->getAvatar(m_values.valueOr("avatar"), m_column);
    // Both sides come from the width, which keeps the picture square: 54.4 for a content width of
    // 320.
    picture->setSize(0.17 * content.width, 0.17 * content.width);
    picture->setName("chosen avatar");
    stack(picture, 2);
    auto create = makeWayInButton(runtime,
        { .label = "Create Account", .font = m.fontName, .fontSize = m.fontSize, .width = 5.2 * m.button.width,
            .height = 1.3 * m.button.height },
        [this] { onCreateLogin(); });
    // The texts and the picture got the column as their parent when made; the button did not, and
    // must join it before it is placed in the column's coordinates.
    m_column->insert(create);
    stack(create, 0);
    // Set once all the parts are in, so that the centre is that of the full column.
    m_column->setReferencePoint(platform::ReferencePoint::Center);
    m_column->setPosition(0.5 * content.width, 0.5 * content.height);
    // Centred on the screen, a column of long values would reach under the title bar: it then starts below it.
    if (double under = m.topLeft.y - platform::getTop(*m_column); under > 0)
        m_column->setY(m_column->y() + under);
}

// The names sent differ in places from the form's keys: "password" is filled from
// "digestedPassword" and "avatarID" from "avatar".
FormBody CreateLogin2::requestBody() const
{
    const State& state = m_context.state();
    FormBody body;
    body.add("playerID", m_values.valueOr("playerID"))
        .add("password", m_values.valueOr("digestedPassword"))
        .add("location", m_values.valueOr(LOCATION_LABEL))
        .add("avatarID", m_values.valueOr("avatar"))
        .add("alias", m_values.valueOr(ALIAS_LABEL))
        .add("email", m_values.valueOr(EMAIL_LABEL))
        .add("key", state.m_key)
        .add("guest", "0")
        .add("version", state.m_version);
    return body;
}

// Sent once, without the retries and the alert of the other requests; a lost reply shows nothing.
void CreateLogin2::onCreateLogin()
{
    // A second press while a request is under way is dropped, so the same account is not asked for
    // twice.
    if (m_creating)
        return;
    // Set before post(), so that even a reply delivered at once would find it set and clear it.
    m_creating = true;
    State& state = m_context.state();
    std::string url = m_context.scriptUrl("createLogin.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    m_context.runtime().post(url, requestBody().text(), [this](const platform::HttpReply& reply) {
        // Cleared ahead of the early return, so that after a failed request the player can press
        // again.
        m_creating = false;
        if (reply.isError || !m_listHelper)
            return;
        drawMessage(reply.body);
    });
}

// A body that is not a JSON object gives the failure text. An object is a refusal when its result
// text is exactly "false", with the server's own message if it has one; another result gives the
// mailed text.
std::string CreateLogin2::answerText(const std::string& replyText)
{
    nlohmann::json reply = parseReply(replyText);
    if (!reply.is_object())
        return ACCOUNT_FAILED_TEXT;
    if (resultText(reply) == "false")
        return replyMessage(reply).value_or(ACCOUNT_FAILED_TEXT);
    return ACCOUNT_MAILED_TEXT;
}

void CreateLogin2::drawMessage(const std::string& replyText)
{
    platform::Runtime& runtime = m_context.runtime();
    auto view = layer();
    if (!view)
        return;
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    // Hidden rather than removed; the group stays held until cleanup().
    if (m_column)
        m_column->setVisible(false);
    if (m_answer)
        m_answer->removeSelf();
    m_answer = runtime.display().newGroup(view);
    auto text = runtime.display().newText(m_answer,
        { .text = answerText(replyText), .font = m.fontName, .fontSize = m.fontSize, .align = platform::TextAlign::Center,
            .fit = platform::TextFit::Wrap, .maxWidth = 0.95 * content.width });
    text->setPosition(0.5 * content.width, 0.4 * content.height);
    auto ok = makeWayInButton(runtime,
        { .label = "OK", .font = m.fontName, .fontSize = m.fontSize, .width = 3.9 * m.button.width,
            .height = 1.3 * m.button.height },
        [this] { goToLogin(); });
    ok->setReferencePoint(platform::ReferencePoint::Center);
    // The button's centre lies one text height and a gap below the text's y, so a longer message
    // pushes it down: y 192, height 60 and gap 10 give 262.
    ok->setPosition(0.5 * content.width, text->y() + text->height() + m.m_screenEntries.at("gap"));
    m_answer->insert(ok);
    m_listHelper->titleBarToFront();
}

void CreateLogin2::goToLogin()
{
    // No parameters go along, so the form's values end here.
    m_context.runtime().gotoScene(HELP_TOUR_SCENE);
}

void CreateLogin2::onBack()
{
    m_context.runtime().gotoScene(CHOOSE_AVATAR_SCENE, { .params = m_values.toJson() });
}

void CreateLogin2::exit(platform::SceneEvent&)
{
    cleanup();
}

void CreateLogin2::cleanup()
{
    endDrawing();
    m_column.reset();
    // drawMessage() calls removeSelf() on an answer it still holds, so one from this visit must
    // not be left for the next.
    m_answer.reset();
    m_avatarImages.reset();
}

}
