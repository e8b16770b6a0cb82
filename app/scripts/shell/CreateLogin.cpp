/*
 * Collects email, alias, password and location for a new account and passes them to the avatar
 * list. Drawing fills the fields and colours the labels from m_values and the two error flags;
 * submitting reads the fields back into m_values through validateForm. An invalid form is simply
 * drawn again from that state, while a valid one gets an id and a password digest before it is
 * handed on. m_values survives leaving the screen, the fields do not.
 */
#include "app/scripts/shell/CreateLogin.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChooseAvatar.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

const platform::Colour HINT_GREY { 128, 128, 128, 255 };
constexpr double EDGE = 5;
// Each label is at once the text on the screen, the key in m_displayObjects and the key in the
// form; the order is the drawing order.
const char* const LABELS[] = { EMAIL_LABEL, ALIAS_LABEL, PASSWORD_LABEL, REPEAT_PASSWORD_LABEL, LOCATION_LABEL };

bool isPasswordLabel(const std::string& label)
{
    return label == PASSWORD_LABEL || label == REPEAT_PASSWORD_LABEL;
}

}

CreateLogin::CreateLogin(AppContext& context)
    : Screen(context)
{
}

void CreateLogin::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

// An empty object would read as a valid, empty form, so it is told apart and does not wipe the one
// being kept.
void CreateLogin::initialize(const nlohmann::json& params)
{
    // Back from the avatar list hands the form back; from the login screen the last form stays.
    if (std::optional<AccountForm> received = AccountForm::fromJson(params); received && !params.empty())
        m_values = std::move(received);
}

void CreateLogin::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Play");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    double top = m_listHelper->getMeasurements().topLeft.y;
    // `top` is passed by reference and moved on by each entry, so extra notes push down what
    // follows, including the "Next" button.
    for (const char* label : LABELS)
        drawEntry(label, top);
    drawNextButton(top);
    m_listHelper->titleBarToFront();
}

void CreateLogin::drawNote(const std::string& text, platform::Colour colour, double& top)
{
    const Measurements& m = m_listHelper->getMeasurements();
    auto note = m_context.runtime().display().newText(
        layer(), { .text = text, .font = m.fontName, .fontSize = 0.9 * m.fontSize, .colour = colour });
    note->setReferencePoint(platform::ReferencePoint::TopLeft);
    note->setPosition(EDGE, top);
    top += 1.5 * m.fontSize;
}

// Draws label, notes and field from `top` downwards. With a type size of 20 and `top` at 100, the
// alias label sits at 100, its hint at 130 and its field at 160; a field 54 high then leaves `top`
// at 234.
void CreateLogin::drawEntry(const std::string& label, double& top)
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Colour colour = missingRequired(label) ? MESSAGE_RED : platform::BLACK;
    auto text = runtime.display().newText(
        layer(), { .text = label, .font = m.fontName, .fontSize = m.fontSize, .colour = colour });
    text->setReferencePoint(platform::ReferencePoint::TopLeft);
    text->setPosition(EDGE, top);
    top += 1.5 * m.fontSize;

    if (label == EMAIL_LABEL) {
        drawNote(EMAIL_HINT, HINT_GREY, top);
        if (m_emailError)
            drawNote(INVALID_EMAIL_TEXT, MESSAGE_RED, top);
    } else if (label == ALIAS_LABEL) {
        drawNote(ALIAS_HINT, HINT_GREY, top);
    } else if (label == REPEAT_PASSWORD_LABEL && m_passwordError) {
        drawNote(PASSWORD_MISMATCH_TEXT, MESSAGE_RED, top);
    }

    platform::Size content = runtime.contentSize();
    // Passwords come back empty after a mismatch or a finished submit, since both clear them in
    // the form.
    std::string shown = m_values ? m_values->valueOr(label) : "";
    auto field = makeWayInField(runtime,
        { .left = EDGE, .top = top, .width = content.width - 10, .height = 2.7 * m.fontSize, .fontSize = m.fontSize,
            .isSecure = isPasswordLabel(label), .text = shown });
    field->setName(label + " field");
    layer()->insert(field);
    // A redraw replaces the entry, so fieldText reads the field now on the screen.
    m_displayObjects[label] = field;
    top += field->height() + m.fontSize;
}

void CreateLogin::drawNextButton(double top)
{
    const Measurements& m = m_listHelper->getMeasurements();
    auto next = makeWayInButton(m_context.runtime(),
        { .label = "Next", .font = m.fontName, .fontSize = m.fontSize, .width = 3 * m.button.width, .height = m.button.height },
        [this] { submitLogin(); });
    next->setPosition(EDGE, top);
    layer()->insert(next);
}

// Before any form exists nothing counts as missing, so a first visit shows no red labels. Location
// is optional.
bool CreateLogin::missingRequired(const std::string& label) const
{
    if (!m_values || label == LOCATION_LABEL)
        return false;
    return m_values->valueOr(label).empty();
}

std::string CreateLogin::fieldText(const std::string& label) const
{
    auto found = m_displayObjects.find(label);
    return found == m_displayObjects.end() ? "" : found->second->text();
}

// Builds a fresh form from the fields, which drops an id, digest or avatar from an earlier round,
// and stores it even when it is invalid so that the redraw can show what was typed.
bool CreateLogin::validateForm()
{
    AccountForm form;
    for (const char* label : LABELS)
        form.set(label, fieldText(label));
    bool valid = true;
    for (const char* label : { EMAIL_LABEL, ALIAS_LABEL, PASSWORD_LABEL, REPEAT_PASSWORD_LABEL })
        valid = valid && !form.valueOr(label).empty();

    // Two empty passwords are equal and raise no mismatch; they fail through `valid` instead. On a
    // mismatch both are removed, so their fields are drawn empty and their labels red.
    m_passwordError = form.valueOr(PASSWORD_LABEL) != form.valueOr(REPEAT_PASSWORD_LABEL);
    if (m_passwordError) {
        form.remove(PASSWORD_LABEL);
        form.remove(REPEAT_PASSWORD_LABEL);
    }
    m_emailError = !containsEmailAddress(form.valueOr(EMAIL_LABEL));
    m_values = std::move(form);
    return valid && !m_passwordError && !m_emailError;
}

void CreateLogin::submitLogin()
{
    platform::dismissKeyboard(m_context.runtime());
    // The fields are read before drawScreen replaces them, and the redraw takes its texts and
    // errors from what validateForm stored.
    if (!validateForm()) {
        drawScreen(view());
        return;
    }
    AccountForm& form = *m_values;
    form.set("playerID", m_context.ids().generateUniqueID(form.valueOr(EMAIL_LABEL)));
    // The digest has to be taken before the two passwords are blanked, or it would be that of an
    // empty text. As `form` refers to m_values, the typed passwords leave both the kept form and
    // the record handed on.
    form.set("digestedPassword", digestPassword(form.valueOr(PASSWORD_LABEL)));
    form.set(PASSWORD_LABEL, "");
    form.set(REPEAT_PASSWORD_LABEL, "");
    m_context.runtime().gotoScene(CHOOSE_AVATAR_SCENE, { .params = form.toJson() });
}

// Does not read the fields, so text typed since the last submit is lost.
void CreateLogin::onBack()
{
    m_context.runtime().gotoScene(LOGIN_SCENE);
}

void CreateLogin::exit(platform::SceneEvent&)
{
    platform::dismissKeyboard(m_context.runtime());
    cleanup();
}

// m_values is left alone on purpose of initialize, which keeps the last form when no new one
// arrives.
void CreateLogin::cleanup()
{
    endDrawing();
    m_displayObjects.clear();
}

}
