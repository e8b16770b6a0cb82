/*
 * Lets the player name a rules text and stores it under that name. enter reads the scene
 * parameters before it draws, because the field starts from the name, and drawing measures before
 * it places anything. OK stores the text and goes to CREATE_GAME1_SCENE, while a failed store
 * keeps the player here with an alert. Back goes to CREATE_GAME2_SCENE with nothing stored. Both
 * ways pass on the opponent when one was given.
 */
#include "app/scripts/lobby/SaveScoringRules.h"

#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/ScoringRuleSet.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

using Json = nlohmann::json;

const platform::Colour NAME_ORANGE { 255, 128, 0, 255 };
// A new set's name that starts the field empty.
constexpr const char* UNNAMED_SET = "New";

}

SaveScoringRules::SaveScoringRules(AppContext& context)
    : Screen(context)
{
}

void SaveScoringRules::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

void SaveScoringRules::initialize(const Json& params)
{
    m_scoring = textField(params, "scoring", "");
    m_name = textField(params, "name", "");
    // Null stands for no opponent; the key is then left out of the parameters sent on.
    m_opponent = params.is_object() && params.contains("opponent") ? params.at("opponent") : Json();
}

void SaveScoringRules::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    m.m_screenEntries["dialog.x"] = 0.5 * (content.width - m.textBox.width);
    m.m_screenEntries["dialog.y"] = 0.5 * (content.height - m.textBox.height);
    m.m_screenEntries["label.x"] = m.m_screenEntries["dialog.x"];
    // The label's top lies one field height above the top of the field.
    m.m_screenEntries["label.y"] = m.m_screenEntries["dialog.y"] - m.textBox.height;
    m.m_screenEntries["submitButton.x"] = 0.5 * content.width;
    // This is the button's centre, so half a button height stays free below the field. With
    // content 480 high, a field of 40 and a button of 50, the field spans 220 to 260 and the
    // button 285 to 335.
    m.m_screenEntries["submitButton.y"] = m.m_screenEntries["dialog.y"] + m.textBox.height + m.button.height;
}

void SaveScoringRules::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    // Must precede the drawing of label, field and button: they read their positions with at(),
    // which throws for an entry not yet set.
    calculateMeasurements();
    drawBackground(view);

    m_listHelper->drawTabBar(view, "Save");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawLabel(view);
    drawField(view);
    drawOkButton(view);
    m_listHelper->titleBarToFront();
}

void SaveScoringRules::drawLabel(const std::shared_ptr<platform::Group>& view)
{
    const Measurements& m = m_listHelper->getMeasurements();
    auto label = m_context.runtime().display().newText(
        view, { .text = "Save As", .font = platform::SYSTEM_FONT, .fontSize = m.fontSize, .colour = platform::BLACK });
    label->setReferencePoint(platform::ReferencePoint::TopLeft);
    label->setPosition(m.m_screenEntries.at("label.x"), m.m_screenEntries.at("label.y"));
}

void SaveScoringRules::drawField(const std::shared_ptr<platform::Group>& view)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::TextInputOptions options;
    options.left = m.m_screenEntries.at("dialog.x");
    options.top = m.m_screenEntries.at("dialog.y");
    options.width = m.textBox.width;
    options.height = m.textBox.height;
    options.fontSize = m.fontSize;
    options.textColour = NAME_ORANGE;
    // A set still called "New" starts with an empty field, so OK does nothing until a name is
    // typed.
    options.text = m_name == UNNAMED_SET ? "" : m_name;
    m_field = platform::TextField::create(m_context.runtime(), options);
    m_field->setName("name field");
    m_field->onUserInput = [this](const platform::TextEditEvent& event) {
        // Submitting from the keyboard only puts the keyboard away; storing takes the OK button.
        if (event.phase == platform::EditPhase::Submitted)
            platform::dismissKeyboard(m_context.runtime());
    };
    view->insert(m_field);
}

void SaveScoringRules::drawOkButton(const std::shared_ptr<platform::Group>& view)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::ImageButtonOptions options;
    options.defaultFile = "images/button.png";
    options.overFile = "images/button_over.png";
    options.width = m.button.width;
    options.height = m.button.height;
    options.label = "OK";
    options.font = m_context.state().m_font;
    options.fontSize = m.fontSize;
    auto button = platform::ImageButton::create(m_context.runtime(), options);
    button->setReferencePoint(platform::ReferencePoint::Center);
    button->setPosition(m.m_screenEntries.at("submitButton.x"), m.m_screenEntries.at("submitButton.y"));
    button->onPress = [this](const platform::ButtonEvent&) { onOk(); };
    view->insert(button);
}

void SaveScoringRules::onOk()
{
    // The name is read from the field at the press, not followed while typing; having no field
    // counts as an empty name.
    std::string name = m_field ? m_field->text() : "";
    if (name.empty())
        return;
    // The prefix and the name form the settings key: a set named House is stored under
    // "scoring_House", and listRuleSets shows it as House again. Having no settings object is
    // handled like a failed save.
    std::optional<SaveToFile>& settings = m_context.state().m_settings;
    // Leaving for the list as if stored would lose the edited set without a word.
    if (!settings || !settings->saveSetting(SAVED_RULES_PREFIX + name, m_scoring)) {
        m_context.runtime().showAlert("Alert", SAVE_FAILED_TEXT, { "OK" }, nullptr);
        return;
    }
    platform::dismissKeyboard(m_context.runtime());
    Json params = Json::object();
    if (!m_opponent.is_null())
        params["opponent"] = m_opponent;
    m_context.runtime().gotoScene(CREATE_GAME1_SCENE, { .params = std::move(params) });
}

void SaveScoringRules::onBack()
{
    // The rules and the name go back as they came in; text typed into the field is dropped.
    Json params = { { "scoring", m_scoring }, { "name", m_name }, { "editable", true } };
    if (!m_opponent.is_null())
        params["opponent"] = m_opponent;
    m_context.runtime().gotoScene(CREATE_GAME2_SCENE, { .params = std::move(params) });
}

void SaveScoringRules::exit(platform::SceneEvent&)
{
    // onBack does not dismiss the keyboard itself, so on that path it is put away here.
    platform::dismissKeyboard(m_context.runtime());
}

void SaveScoringRules::cleanup()
{
    endDrawing();
    // With the field gone, onOk would read an empty name and return without storing.
    m_field.reset();
}

}
