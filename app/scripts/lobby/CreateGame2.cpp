/*
 * Shows one rules record as rows and, when allowed, edits it in place. Entering reads the
 * parameters, and each drawing parses m_data afresh into m_rows. The record itself is not changed
 * while editing: controls write the chosen values to m_values under the row's index, and saving
 * combines both into a new record. m_edit decides between plain text and controls, so switching
 * mode means changing the flag and redrawing. Leaving goes either to the Save screen with the
 * edited record or back to the caller's scene with its own fields.
 */
#include "app/scripts/lobby/CreateGame2.h"

#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "platform/Runtime.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Stepper.h"
#include "platform/controls/Switch.h"

namespace app {

namespace {

using Json = nlohmann::json;

const platform::Colour HEADER_GREY { 61, 61, 61, 255 };
const platform::Colour CATEGORY_ORANGE { 246, 124, 4, 255 };

platform::RowOptions rowOptions(const ScoringEditorRow& row)
{
    platform::RowOptions options;
    // The replace handler puts a substitute character where the text is not valid UTF-8; the
    // default handler would throw.
    options.params = row.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    if (row.kind == EditorRowKind::Header)
        options.rowColour = HEADER_GREY;
    else if (row.kind == EditorRowKind::Category)
        options.rowColour = CATEGORY_ORANGE;
    // The touched colour equals the row's own, so headers and categories do not change under a
    // finger; rows without a colour use white.
    options.overColour = options.rowColour.value_or(platform::WHITE);
    return options;
}

}

CreateGame2::CreateGame2(AppContext& context)
    : Screen(context)
{
}

void CreateGame2::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

void CreateGame2::initialize(const Json& params)
{
    m_data = textField(params, "scoring", "");
    m_name = textField(params, "name", "");
    // Only a JSON boolean true counts; the text "true" or the number 1 leaves the set view-only.
    m_editable = fieldOf(params, "editable") == true;
    // A caller that names no scene to return to is taken to be the rules list.
    m_back = textField(params, "back", CREATE_GAME1_SCENE);
    m_gameID = fieldOf(params, "gameID");
    m_roundID = fieldOf(params, "roundID");
    m_opponent = fieldOf(params, "opponent");
    // Values are keyed by row index, so those from an earlier record would land on the wrong rows
    // of this one.
    m_values.clear();
    // Needs m_editable and m_name from above. A custom set that is not editable still opens as a
    // view.
    m_edit = m_editable && m_name == CUSTOM_SET_NAME;
}

// Serves both the first drawing and each change of mode. m_values is left alone here, and since
// m_data is unchanged between redraws, its indexes still fit the rebuilt rows.
void CreateGame2::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);

    m_listHelper->drawTabBar(view, m_name);
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    // Parsing without exceptions means that damaged text reaches the row builder as a discarded
    // value instead of throwing out of the drawing.
    m_rows = buildEditorRows(Json::parse(m_data, nullptr, false));
    if (m_rows.empty())
        drawRefusal(view);
    else {
        // Offered in view mode too, where the first press starts editing.
        if (m_editable)
            m_listHelper->addButton(view, "check", [this] { onCheck(); });
        drawList(view);
    }
    m_listHelper->titleBarToFront();
}

void CreateGame2::drawList(const std::shared_ptr<platform::Group>& view)
{
    platform::ListViewOptions options = listBelowTitleBar();
    m_list = platform::ListView::create(m_context.runtime(), options);
    m_list->setName("rules list");
    view->insert(m_list);
    // The handler is in place before the first row is inserted. It finds its row by index in
    // m_rows, so rows are inserted in that same order.
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { drawRow(event); };
    for (const auto& row : m_rows)
        m_list->insertRow(rowOptions(row));
}

// Only records this app never writes get here: the chrome stays so that Back still leads out.
void CreateGame2::drawRefusal(const std::shared_ptr<platform::Group>& view)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    auto message = m_context.runtime().display().newText(view,
        { .text = "These scoring rules cannot be shown.", .font = m_context.state().m_font, .fontSize = m.fontSize,
            .wrapWidth = content.width - 2 * m.m_leftPadding, .align = platform::TextAlign::Center,
            .colour = platform::BLACK });
    message->setReferencePoint(platform::ReferencePoint::TopCenter);
    message->setPosition(0.5 * content.width, m.topLeft.y + m.verticalPadding);
}

void CreateGame2::drawRow(const platform::RowRenderEvent& event)
{
    if (event.index >= m_rows.size())
        return;
    // This reference and the event are valid only during the call; the control handlers below
    // therefore copy the index.
    const ScoringEditorRow& row = m_rows[event.index];
    drawLabel(event, row);
    // Headers and categories carry a label only and have no value to show or edit.
    if (row.kind == EditorRowKind::Header || row.kind == EditorRowKind::Category)
        return;
    if (!m_edit)
        drawViewValue(event, row);
    else if (row.kind == EditorRowKind::Number)
        drawNumberStepper(event, row);
    else if (row.kind == EditorRowKind::OnOff)
        drawSwitch(event, row);
    else
        drawThresholdStepper(event, row);
}

void CreateGame2::drawLabel(const platform::RowRenderEvent& event, const ScoringEditorRow& row)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Colour colour = row.kind == EditorRowKind::Header ? platform::WHITE : platform::BLACK;
    auto label = m_context.runtime().display().newText(event.view,
        { .text = row.name, .font = m_context.state().m_font, .fontSize = m.fontSize, .colour = colour });
    label->setReferencePoint(platform::ReferencePoint::CenterLeft);
    label->setPosition(m.m_leftPadding, 0.5 * event.row.height);
}

// The text is anchored at its right edge, so values of different lengths line up and grow to the
// left. It is returned so that callers can name it or update it later.
std::shared_ptr<platform::Text> CreateGame2::drawValueText(
    const std::shared_ptr<platform::Group>& rowView, const std::string& text, double right, double centerY)
{
    const Measurements& m = m_listHelper->getMeasurements();
    auto value = m_context.runtime().display().newText(rowView,
        { .text = text, .font = m_context.state().m_font, .fontSize = m.fontSize, .colour = platform::BLACK });
    value->setReferencePoint(platform::ReferencePoint::CenterRight);
    value->setPosition(right, centerY);
    return value;
}

void CreateGame2::drawViewValue(const platform::RowRenderEvent& event, const ScoringEditorRow& row)
{
    // Looked up through m_values as well as the rows, so that a redrawn row takes the player's
    // choices into account.
    Json value = currentValue(m_rows, m_values, event.index);
    std::string text;
    if (row.kind == EditorRowKind::Number)
        text = numberText(value);
    else if (row.kind == EditorRowKind::OnOff)
        text = isYes(value) ? "Yes" : "No";
    else
        text = value.is_string() ? thresholdDescription(row.thresholds(), value.get<std::string>()) : "";
    const Measurements& m = m_listHelper->getMeasurements();
    double right = m_context.runtime().contentSize().width - m.m_leftPadding;
    drawValueText(event.view, text, right, 0.5 * event.row.height)->setName("value " + row.name);
}

void CreateGame2::drawNumberStepper(const platform::RowRenderEvent& event, const ScoringEditorRow& row)
{
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    double centerY = 0.5 * event.row.height;
    Json value = currentValue(m_rows, m_values, event.index);
    platform::StepperOptions options;
    options.width = m.stepperSize.width;
    options.height = m.stepperSize.height;
    // The lower limit belongs to the row, while the upper limit is shared by all the number rows.
    options.minimumValue = row.min;
    options.maximumValue = EDITOR_MAXIMUM;
    options.initialValue = stepperStart(value);
    auto stepper = platform::Stepper::create(m_context.runtime(), options);
    stepper->setName("stepper " + row.name);
    stepper->setReferencePoint(platform::ReferencePoint::CenterRight);
    stepper->setPosition(width - m.m_leftPadding, centerY);
    event.view->insert(stepper);

    // Ends one padding left of the stepper. With width 1000, padding 20 and stepper 150, the
    // stepper spans 830 to 980 and the text ends at 1000 - 40 - 150 = 810.
    double right = width - 2 * m.m_leftPadding - m.stepperSize.width;
    // Held weakly, so the stepper's handler does not keep the text alive after its row is gone.
    std::weak_ptr<platform::Text> shown = drawValueText(event.view, numberText(value), right, centerY);
    size_t index = event.index;
    stepper->onPress = [this, index, shown](const platform::StepperEvent& step) {
        // The value is recorded first, whether or not the text still exists, because saving reads
        // m_values and not the screen.
        m_values[index] = step.value;
        if (auto text = shown.lock())
            text->setText(std::to_string(step.value));
    };
}

void CreateGame2::drawSwitch(const platform::RowRenderEvent& event, const ScoringEditorRow& row)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::SwitchOptions options;
    options.width = m.radioSize;
    options.height = m.radioSize;
    options.initialSwitchState = isYes(currentValue(m_rows, m_values, event.index));
    auto box = platform::Switch::create(m_context.runtime(), options);
    box->setName("switch " + row.name);
    box->setReferencePoint(platform::ReferencePoint::CenterRight);
    box->setPosition(m_context.runtime().contentSize().width - 2 * m.m_leftPadding, 0.5 * event.row.height);
    event.view->insert(box);
    size_t index = event.index;
    // Stored as a boolean, whatever form the record's own value had; isYes reads the starting
    // state.
    box->onRelease = [this, index](const platform::SwitchEvent& press) { m_values[index] = press.isOn; };
}

// The stepper counts positions in the list of hands, from 1 to its size, while the vector counts
// from 0. Each use of a position therefore subtracts 1: position 3 is list[2].
void CreateGame2::drawThresholdStepper(const platform::RowRenderEvent& event, const ScoringEditorRow& row)
{
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    double centerY = 0.5 * event.row.height;
    // The press handler keeps a reference to this list, so the list has to outlive the stepper.
    const std::vector<HandThreshold>& list = row.thresholds();
    // Empty when the current hand is not in the list.
    std::optional<int> position = thresholdPosition(list, currentValue(m_rows, m_values, event.index));
    platform::StepperOptions options;
    options.width = m.stepperSize.width;
    options.height = m.stepperSize.height;
    options.minimumValue = 1;
    options.maximumValue = static_cast<int>(list.size());
    // A hand outside the list shows no description until the player steps to an entry.
    options.initialValue = position.value_or(1);
    auto stepper = platform::Stepper::create(m_context.runtime(), options);
    stepper->setName("stepper " + row.name);
    stepper->setReferencePoint(platform::ReferencePoint::CenterRight);
    stepper->setPosition(width - m.m_leftPadding, centerY);
    event.view->insert(stepper);

    // Tests the position itself and not the stepper's start value, which is 1 even for an unlisted
    // hand and would show the wrong description.
    std::string description = position ? list[static_cast<size_t>(*position - 1)].description : "";
    double right = width - 2 * m.m_leftPadding - m.stepperSize.width;
    std::weak_ptr<platform::Text> shown = drawValueText(event.view, description, right, centerY);
    size_t index = event.index;
    stepper->onPress = [this, index, shown, &list](const platform::StepperEvent& step) {
        // at throws for a position outside the list instead of reading past it.
        const HandThreshold& entry = list.at(static_cast<size_t>(step.value - 1));
        // The hand is what gets saved, not its position, so the record does not depend on the
        // order of the list.
        m_values[index] = entry.hand;
        if (auto text = shown.lock())
            text->setText(entry.description);
    };
}

// The same button has two meanings: the first press on a viewed set starts editing, the next one
// saves. A custom set is already in edit mode, so its first press saves.
void CreateGame2::onCheck()
{
    if (m_edit) {
        save();
        return;
    }
    m_edit = true;
    redraw();
}

void CreateGame2::onBack()
{
    // Back from editing a named set returns to its view first, and a second Back leaves. A custom
    // set opened in edit mode, so it has no view to fall back to and leaves at once.
    if (m_edit && m_name != CUSTOM_SET_NAME) {
        m_edit = false;
        redraw();
        return;
    }
    leave();
}

void CreateGame2::redraw()
{
    // Without a drawn screen there is no view to draw into; the changed m_edit then takes effect
    // at the next drawing.
    if (isDrawn())
        drawScreen(view());
}

void CreateGame2::save()
{
    // Builds a new record from the rows and the chosen values; m_data keeps the text that came in.
    Json record = editedRules(m_rows, m_values);
    Json params = { { "scoring", record.dump(-1, ' ', false, Json::error_handler_t::replace) }, { "name", m_name } };
    // The key is left out when there is no opponent, so the Save screen does not receive an
    // explicit null.
    if (!m_opponent.is_null())
        params["opponent"] = m_opponent;
    m_edit = false;
    m_context.runtime().gotoScene(SAVE_SCORING_RULES_SCENE, { .params = std::move(params) });
}

// Returns to the scene named in m_back with the fields it sent. Absent ones are skipped: a caller
// that gave only a gameID gets an object with that one key, and one that gave none gets an empty
// object.
void CreateGame2::leave()
{
    Json params = Json::object();
    // Holds pointers to the members, so only the values that are handed back are copied.
    const std::pair<const char*, const Json*> handedBack[] = { { "gameID", &m_gameID }, { "roundID", &m_roundID },
        { "opponent", &m_opponent } };
    for (auto [key, value] : handedBack)
        if (!value->is_null())
            params[key] = *value;
    m_context.runtime().gotoScene(m_back, { .params = std::move(params) });
}

void CreateGame2::cleanUp()
{
    endDrawing();
    m_list.reset();
}

}
