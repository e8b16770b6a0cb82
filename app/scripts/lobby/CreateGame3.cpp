/*
 * Draws a confirmation screen for a chosen set of rules and an opponent, posts the new game to the
 * server and moves on to the games list once it is accepted. Both choices arrive in enter as JSON
 * texts and are kept undecoded: drawScreen and createGame each parse them for the fields they
 * need, and goBack hands the same texts on. The press of the button runs createGame, whose reply
 * ends in onGameCreated, either as an alert or as a change of scene.
 */
#include "app/scripts/lobby/CreateGame3.h"

#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/lobby/OpponentRecord.h"
#include "records/ScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"

namespace app {

namespace {

using Json = nlohmann::json;

// The rules list, reached by name only.
constexpr const char* RULES_LIST = "scripts.CreateGame1";
constexpr const char* NOT_CREATED = "The game could not be created.  Please try again.";

// Text that fails to parse arrives here as a discarded value, which is no object. Such an opponent
// therefore counts as not random and takes the createGame.php path.
bool isRandomOpponent(const Json& opponent)
{
    return opponent.is_object() && OpponentRecord::fromJson(opponent).isRandom();
}

}

CreateGame3::CreateGame3(AppContext& context)
    : Screen(context)
{
}

std::string CreateGame3::makeGameID(int64_t unixSeconds, const std::string& playerID)
{
    // Plain joining with no separator: second 1700000000 and player "42" give "170000000042". With
    // an empty player id the seconds stand alone.
    return std::to_string(unixSeconds) + playerID;
}

void CreateGame3::enter(platform::SceneEvent& event)
{
    // Both texts must be stored before drawScreen runs, because it parses them for the name and
    // alias it shows.
    m_scoring = textField(event.params, "scoring", "");
    m_opponent = textField(event.params, "opponent", "");
    drawScreen();
}

void CreateGame3::exit(platform::SceneEvent&)
{
    cleanUp();
}

void CreateGame3::drawScreen()
{
    beginDrawing();
    // The measurements have to be worked out before the entries are read below: at() throws on a
    // key that calculateMeasurements has not stored.
    initialize();
    calculateMeasurements();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Runtime& runtime = m_context.runtime();
    platform::Size content = runtime.contentSize();
    drawBackground(layer());
    m_listHelper->drawTabBar(layer(), "Select Opponent");
    m_listHelper->addBackButton(layer(), "Back", [this] { goBack(); });

    double labelFontSize = m.m_screenEntries.at("labelFontSize");
    double displayFontSize = m.m_screenEntries.at("displayFontSize");
    double paddingBetween = m.m_screenEntries.at("paddingBetween");
    // A value may fill nine tenths of the step to the next element. With a content height of 1000
    // the step is 100 and the room 90, so a value of full height still leaves 10 free.
    double valueRoom = 0.9 * paddingBetween;
    auto scoringLabel = drawText("Scoring", labelFontSize, m.topLeft.y);
    auto name = drawText(textField(Json::parse(m_scoring, nullptr, false), "name", ""), displayFontSize,
        platform::getBottom(*scoringLabel), valueRoom);
    // The step is taken from the top of the name, not its bottom, so a name that wraps to more
    // lines does not push the rest of the screen down.
    auto opponentLabel = drawText("Opponent", labelFontSize, platform::getTop(*name) + paddingBetween);
    auto alias = drawText(textField(Json::parse(m_opponent, nullptr, false), "alias", ""), displayFontSize,
        platform::getBottom(*opponentLabel), valueRoom);

    platform::ImageButtonOptions options { .defaultFile = "images/button.png", .overFile = "images/button_over.png",
        .width = 6 * m.button.width, .height = 1.3 * m.button.height, .label = "Create Game", .font = m.fontName,
        .fontSize = m.fontSize };
    auto button = platform::ImageButton::create(runtime, options);
    button->setReferencePoint(platform::ReferencePoint::TopCenter);
    button->setPosition(0.5 * content.width, platform::getTop(*alias) + paddingBetween);
    // The press parses the stored texts afresh in createGame; nothing decoded for drawing is
    // reused.
    button->onPress = [this](const platform::ButtonEvent&) { createGame(); };
    layer()->insert(button);
    // The title bar was drawn before the texts and the button, so it is raised above them at the
    // end.
    m_listHelper->titleBarToFront();
}

void CreateGame3::initialize()
{
}

void CreateGame3::calculateMeasurements()
{
    // The base class goes first, since the sizes below are multiples of the common font size. A
    // font size of 20 gives labels of 40 and values of 30.
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    m.m_screenEntries["labelFontSize"] = 2 * m.fontSize;
    m.m_screenEntries["displayFontSize"] = 1.5 * m.fontSize;
    m.m_screenEntries["paddingBetween"] = 0.1 * m_context.runtime().contentSize().height;
}

// A name from data is wrapped across the screen into the room above the next element, then shrunk and cut:
// set names and aliases that begin alike differ at their end.
std::shared_ptr<platform::DisplayObject> CreateGame3::drawText(const std::string& text, double size, double top, double room)
{
    // Labels leave room at its default, so their maxHeight is 0; the width limit of 95 percent of
    // the screen holds for labels and values alike.
    const Measurements& m = m_listHelper->getMeasurements();
    auto shown = m_context.runtime().display().newText(layer(), { .text = text, .font = m.fontName, .fontSize = size,
                                                                   .align = platform::TextAlign::Center,
                                                                   .fit = platform::TextFit::Wrap,
                                                                   .maxWidth = 0.95 * m_context.runtime().contentSize().width,
                                                                   .maxHeight = room });
    // With the top centre as reference, the given top is the upper edge of the text, which the
    // chain of getTop and getBottom in drawScreen builds on.
    shown->setReferencePoint(platform::ReferencePoint::TopCenter);
    shown->setPosition(0.5 * m_context.runtime().contentSize().width, top);
    return shown;
}

// ---- creating the game

void CreateGame3::createGame()
{
    State& state = m_context.state();
    const std::string me = state.m_playerID.value_or("");
    const std::string gameID = makeGameID(m_context.runtime().clock().nowSeconds(), me);
    // The scoring text has two parts in use: "name" is shown on the screen, while "data" holds the
    // rules that are sent and from which the rounds are read.
    const std::string rules = textField(Json::parse(m_scoring, nullptr, false), "data", "");
    std::optional<long long> rounds = ScoringRules::fromText(rules).rounds();
    Json opponent = Json::parse(m_opponent, nullptr, false);
    bool random = isRandomOpponent(opponent);

    FormBody body;
    body.add("playerID", me);
    body.add("gameID", gameID);
    body.add("numPlayers", 2);
    body.add("version", state.m_version);
    body.add("scoringRules", rules);
    // Rules that yield no number of rounds send an empty field, so the field itself is present
    // either way.
    body.add("rounds", rounds ? std::to_string(*rounds) : std::string());
    // A random game names no opponent, so the player fields are left out altogether. A game
    // against a chosen player sends all three, with the third and fourth empty because numPlayers
    // is 2.
    if (!random) {
        body.add("player2", OpponentRecord::fromJson(opponent).playerID);
        body.add("player3", "");
        body.add("player4", "");
    }
    // The body is moved into the request below, so further fields have to be added before that
    // call.
    body.add("key", state.m_key);
    // The same test that decided on the player fields picks the script, so the form and its
    // address cannot disagree.
    std::string url = m_context.scriptUrl(random ? "requestRandomGame.php" : "createGame.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    // The games list opens even when the reply comes after the player went back.
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) { onGameCreated(reply.body); },
        RequestParams { .body = std::move(body), .listenerLifetime = platform::Lifetime::App });
}

// A refusal is said, not shown as a new game: the list would not hold it.
void CreateGame3::onGameCreated(const std::string& body)
{
    // The alert leaves the scene as it is, so a player still on this screen can press the button
    // again, which makes an id from the new time.
    if (!isAccepted(body)) {
        std::optional<std::string> refusal = refusalMessage(body);
        // A refusal that carries no text would give an empty alert, so the general sentence stands
        // in for it.
        std::string message = refusal && !refusal->empty() ? *refusal : NOT_CREATED;
        m_context.runtime().showAlert(REFUSAL_TITLE, message, { "OK" });
        return;
    }
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE, { .params = { { "mode", static_cast<int>(ListOfGames::ALLGAMES) } } });
}

void CreateGame3::goBack()
{
    // Both choices travel along with the scene change, because this screen is where they are held
    // until then.
    m_context.runtime().gotoScene(RULES_LIST, { .params = { { "scoring", m_scoring }, { "opponent", m_opponent } } });
}

// ---- leaving

void CreateGame3::cleanUp()
{
    endDrawing();
}

}
