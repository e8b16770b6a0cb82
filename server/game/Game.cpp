/*
 * Turns a game record into its stored JSON text and back, and answers questions about turn,
 * players, totals and hands from the fields. Reading starts in records::readGameForm, which
 * separates the plain fields from the hand texts; helpers then check the fields and throw BadGame
 * for a bad one, which unserialize turns into a failed Expected. Writing fills a GameForm from the
 * set fields, and serialize dumps it. An absent field becomes an empty optional and is skipped
 * again when written.
 */
#include "server/game/Game.h"

#include "server/game/JsonText.h"
#include "records/GameForm.h"

#include <algorithm>
#include <stdexcept>

namespace server::game {

namespace {

// Carries a message out of the nested readers; unserialize catches this type alone, so other
// exceptions pass through it.
struct BadGame : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The pointer leads into `object` and lasts no longer than it. A key holding JSON null counts as
// present.
const nlohmann::json* field(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> readText(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = field(object, key);
    if (!value)
        return std::nullopt;
    // Only a missing key means absent: a null or a number under the key throws.
    if (!value->is_string())
        throw BadGame(std::string("The game record's ") + key + " is not a text.");
    return value->get<std::string>();
}

std::optional<int> readInt(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = field(object, key);
    if (!value)
        return std::nullopt;
    std::optional<long long> number = wholeNumber(*value);
    // The bounds keep the cast to int lossless. Through wholeNumber 3.0 passes as 3, while 2.5 and
    // -1 throw.
    if (!number || *number < 0 || *number > 1000000)
        throw BadGame(std::string("The game record's ") + key + " is not a whole number.");
    return static_cast<int>(*number);
}

std::optional<std::vector<std::string>> readPlayers(const nlohmann::json& object)
{
    const nlohmann::json* value = field(object, "m_players");
    if (!value)
        return std::nullopt;
    // The size is tested before the elements are indexed. otherPlayer relies on there being two
    // ids.
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_string() || !(*value)[1].is_string())
        throw BadGame("The game record's m_players is not a list of two player ids.");
    return value->get<std::vector<std::string>>();
}

// A nested value, decoded by the form's reader from its JSON text.
std::optional<nlohmann::json> readNested(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = field(object, key);
    return value ? std::optional<nlohmann::json>(*value) : std::nullopt;
}

std::optional<std::map<std::string, long long>> readTotals(const nlohmann::json& object)
{
    std::optional<nlohmann::json> nested = readNested(object, "m_currentTotalScore");
    if (!nested)
        return std::nullopt;
    std::map<std::string, long long> totals;
    for (const auto& [id, total] : nested->items()) {
        // Totals have no range check, unlike readInt, so a negative total is accepted.
        std::optional<long long> number = wholeNumber(total);
        if (!number)
            throw BadGame("The game record's total of a player is not a whole number.");
        totals[id] = *number;
    }
    return totals;
}

std::optional<std::map<std::string, std::map<std::string, bool>>> readFantasy(const nlohmann::json& object)
{
    std::optional<nlohmann::json> nested = readNested(object, "m_fantasyLand");
    if (!nested)
        return std::nullopt;
    std::map<std::string, std::map<std::string, bool>> flags;
    for (const auto& [id, rounds] : nested->items()) {
        if (!rounds.is_object())
            throw BadGame("The game record's fantasy-land flags of a player are not an object.");
        // A flag of an unexpected type reads as off and does not throw. A player with no rounds
        // gets no entry, since flags[id] is created in this loop.
        for (const auto& [round, flag] : rounds.items())
            flags[id][round] = isSwitchOn(flag);
    }
    return flags;
}

std::map<std::string, TarrowindHand> readHands(const std::optional<std::map<std::string, std::string>>& texts)
{
    std::map<std::string, TarrowindHand> hands;
    if (!texts)
        return hands;
    for (const auto& [id, text] : *texts) {
        Expected<TarrowindHand> hand = TarrowindHand::unserialize(text);
        // The first hand that cannot be read fails the whole record with its own error.
        if (!hand)
            throw BadGame(hand.error());
        hands.emplace(id, std::move(hand).value());
    }
    return hands;
}

}

std::string Game::whoseTurn() const
{
    if (!isPlaying())
        return state();
    // Empty text means that nobody has the turn yet.
    return m_whosTurn.value_or("");
}

bool Game::isPlayer(const std::string& id) const
{
    return m_players && std::find(m_players->begin(), m_players->end(), id) != m_players->end();
}

std::string Game::otherPlayer(const std::string& id) const
{
    if (!isPlayer(id))
        return {};
    // isPlayer has shown that the list exists, so both places can be read.
    return (*m_players)[0] == id ? (*m_players)[1] : (*m_players)[0];
}

long long Game::total(const std::string& id) const
{
    if (!m_currentTotalScore)
        return 0;
    auto found = m_currentTotalScore->find(id);
    return found == m_currentTotalScore->end() ? 0 : found->second;
}

bool Game::isInFantasyLand(const std::string& id) const
{
    if (!m_fantasyLand)
        return false;
    auto player = m_fantasyLand->find(id);
    if (player == m_fantasyLand->end())
        return false;
    // In round 3 the key is "2"; in round 1, or with no round set, it is "0".
    auto flag = player->second.find(std::to_string(round() - 1));
    return flag != player->second.end() && flag->second;
}

// Null for an id without a hand. The pointer leads into this game's map and holds until that entry
// is removed.
const TarrowindHand* Game::hand(const std::string& id) const
{
    auto found = m_playerHands.find(id);
    return found == m_playerHands.end() ? nullptr : &found->second;
}

TarrowindHand* Game::hand(const std::string& id)
{
    auto found = m_playerHands.find(id);
    return found == m_playerHands.end() ? nullptr : &found->second;
}

nlohmann::json Game::toJson() const
{
    records::GameForm form;
    nlohmann::json& object = form.fields;
    auto put = [&](const char* key, const auto& value) {
        // This tests presence, not content: 0, an empty text or an m_quit holding JSON null is
        // still written.
        if (value)
            object[key] = *value;
    };
    put("m_id", m_id);
    put("m_players", m_players);
    put("m_whoStartsRound", m_whoStartsRound);
    put("m_whosTurn", m_whosTurn);
    put("m_round", m_round);
    if (m_currentTotalScore)
        object["m_currentTotalScore"] = *m_currentTotalScore;
    if (m_fantasyLand)
        object["m_fantasyLand"] = *m_fantasyLand;
    put("m_turns", m_turns);
    put("m_winner", m_winner);
    put("m_gameState", m_gameState);
    put("m_quit", m_quit);
    // Set even when there are no hands, so the form carries an empty map and not an absent one.
    form.hands.emplace();
    for (const auto& [id, hand] : m_playerHands)
        (*form.hands)[id] = hand.serialize();
    return records::gameFormJson(form);
}

std::string Game::serialize() const { return dumpJson(toJson()); }

Expected<Game> Game::unserialize(std::string_view text)
{
    Expected<records::GameForm> form = records::readGameForm(text, records::Reading::STRICT);
    if (!form)
        return fail(form.error());
    // Points into `form`, which has to outlive the reads below.
    const nlohmann::json* object = &form->fields;
    try {
        Game game;
        game.m_id = readText(*object, "m_id");
        game.m_players = readPlayers(*object);
        game.m_whoStartsRound = readText(*object, "m_whoStartsRound");
        game.m_whosTurn = readText(*object, "m_whosTurn");
        game.m_round = readInt(*object, "m_round");
        game.m_currentTotalScore = readTotals(*object);
        game.m_fantasyLand = readFantasy(*object);
        // Replaces the member's default of 0: a record without m_turns stays without it.
        game.m_turns = readInt(*object, "m_turns");
        game.m_winner = readText(*object, "m_winner");
        game.m_gameState = readText(*object, "m_gameState");
        // Kept as raw JSON of whatever type; hasQuit decides what it means.
        if (const nlohmann::json* quit = field(*object, "m_quit"))
            game.m_quit = *quit;
        game.m_playerHands = readHands(form->hands);
        return game;
    } catch (const BadGame& error) {
        return fail(error.what());
    }
}

}
