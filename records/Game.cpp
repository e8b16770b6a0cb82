/*
 * Moves a game between its JSON text and optional fields, and answers questions about turns,
 * rounds and scores from those fields. Reading goes through a GameForm, checks each value's type
 * and leaves a field empty when it does not fit; writing skips empty fields. Hands are read last
 * because their reading depends on the round and the fantasy-land flags already stored. The
 * queries report a missing value as nothing, null or false rather than failing.
 */
#include "records/Game.h"

#include "records/ScoringRules.h"
#include "records/GameForm.h"
#include "records/JsonText.h"

#include <charconv>
#include <limits>

namespace app {

using records::isFlagOn;
using records::wholeNumber;

namespace {

using Json = nlohmann::json;

// A JSON null counts as a missing key, so it is not written back either.
std::optional<Json> valueOf(const Json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return *found;
}

// One entry that is not a text discards the whole list, so callers never see a partial set of
// players.
std::optional<std::vector<std::string>> playersOf(const Json& object)
{
    auto found = object.find("m_players");
    if (found == object.end() || !found->is_array())
        return std::nullopt;
    std::vector<std::string> players;
    for (const auto& player : *found) {
        if (!player.is_string())
            return std::nullopt;
        players.push_back(player.get<std::string>());
    }
    return players;
}

// The form's reader has decoded a nested JSON text holding an object; anything else read as no value.
std::optional<Json> nestedObjectOf(const Json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_object() ? std::optional<Json>(*found) : std::nullopt;
}

// The whole text must be a number: "12" and "-3" are read, while "", " 3", "+3" and "12a" give
// nothing, as does a number too large for a long long.
std::optional<long long> numericText(const std::string& text)
{
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

}

std::string Game::serialize() const
{
    records::GameForm form;
    Json& object = form.fields;
    if (m_id)
        object["m_id"] = *m_id;
    if (m_players)
        object["m_players"] = *m_players;
    if (m_whoStartsRound)
        object["m_whoStartsRound"] = *m_whoStartsRound;
    if (m_whosTurn)
        object["m_whosTurn"] = *m_whosTurn;
    if (m_round)
        object["m_round"] = *m_round;
    if (m_currentTotalScore)
        object["m_currentTotalScore"] = *m_currentTotalScore;
    if (m_fantasyLand)
        object["m_fantasyLand"] = *m_fantasyLand;
    if (m_turns)
        object["m_turns"] = *m_turns;
    if (m_winner)
        object["m_winner"] = *m_winner;
    if (m_gameState)
        object["m_gameState"] = *m_gameState;
    if (m_quit)
        object["m_quit"] = *m_quit;
    if (m_playerHands) {
        // Created before the loop, so an empty set of hands is written as an empty object and
        // stays distinct from no hands at all.
        form.hands.emplace();
        for (const auto& [player, hand] : *m_playerHands)
            (*form.hands)[player] = hand.serialize(records::HandForm::TURN);
    }
    return records::writeGameForm(form);
}

bool Game::unserialize(const std::string& text, const Json& rules)
{
    records::Expected<records::GameForm> read = records::readGameForm(text, records::Reading::LENIENT);
    // A refused text leaves an empty form, and the assignments below then clear each field, so
    // nothing from an earlier read survives.
    records::GameForm form = read ? read.value() : records::GameForm {};
    const Json& object = form.fields;

    m_id = records::textOf(object, "m_id");
    m_players = playersOf(object);
    m_whoStartsRound = records::textOf(object, "m_whoStartsRound");
    m_whosTurn = records::textOf(object, "m_whosTurn");
    m_round = valueOf(object, "m_round");
    if (m_round && !m_round->is_number() && !m_round->is_string())
        m_round.reset();
    m_currentTotalScore = nestedObjectOf(object, "m_currentTotalScore");
    m_fantasyLand = nestedObjectOf(object, "m_fantasyLand");
    // Without a numeric value here the field ends up empty, not at the 0 a new Game starts with.
    m_turns = valueOf(object, "m_turns");
    if (m_turns && !m_turns->is_number())
        m_turns.reset();
    m_winner = records::textOf(object, "m_winner");
    m_gameState = records::textOf(object, "m_gameState");
    // Kept with whatever type it has; hasQuit() decides what it means.
    m_quit = valueOf(object, "m_quit");

    // This must follow the assignments to m_round and m_fantasyLand, which isInFantasyLand()
    // consults for each hand.
    if (form.hands)
        readHands(*form.hands, rules);
    else
        m_playerHands.reset();
    return read.ok();
}

void Game::readHands(const std::map<std::string, std::string>& hands, const Json& rules)
{
    bool pineapple = ScoringRules(rules).isPineapple();
    // Replaces the hands of an earlier read, which invalidates pointers handed out by
    // getPlayerHand().
    m_playerHands.emplace();
    for (const auto& [player, handText] : hands) {
        TarrowindHand hand;
        hand.unserialize(handText, isInFantasyLand(player), pineapple);
        m_playerHands->emplace(player, std::move(hand));
    }
}

bool Game::isInFantasyLand(const std::string& id) const
{
    // The smallest long long is turned away because subtracting 1 from it below would overflow.
    auto round = getRound();
    if (!m_fantasyLand || !round || *round == std::numeric_limits<long long>::min())
        return false;
    auto player = m_fantasyLand->find(id);
    if (player == m_fantasyLand->end() || !player->is_object())
        return false;
    // The flag is looked up under the previous round's number. With {"p1": {"2": true}}, p1 is in
    // fantasy land in round 3, while round 4 looks for "3" and finds nothing.
    auto flag = player->find(std::to_string(*round - 1));
    return flag != player->end() && isFlagOn(*flag);
}

std::optional<std::string> Game::whoseTurn() const
{
    // A non-empty state takes precedence over the stored player, so isItMyTurn() then compares the
    // id with the state text.
    if (!m_gameState || m_gameState->empty())
        return m_whosTurn;
    return m_gameState;
}

bool Game::isItMyTurn(const std::string& id) const
{
    auto turn = whoseTurn();
    return turn && *turn == id;
}

// The pointer leads into the stored map, so edits through it reach serialize(). It is null when
// there are no hands or none for this id.
TarrowindHand* Game::getPlayerHand(const std::string& id)
{
    if (!m_playerHands)
        return nullptr;
    auto found = m_playerHands->find(id);
    return found == m_playerHands->end() ? nullptr : &found->second;
}

const TarrowindHand* Game::getPlayerHand(const std::string& id) const
{
    // Casting const away is sound here because the other overload just looks the hand up and
    // changes nothing.
    return const_cast<Game*>(this)->getPlayerHand(id);
}

std::optional<long long> Game::getRound() const
{
    if (!m_round)
        return std::nullopt;
    if (m_round->is_string())
        return numericText(m_round->get<std::string>());
    // A float such as 3.0 counts as 3; 2.5 gives no round.
    return wholeNumber(*m_round);
}

std::optional<std::string> Game::getOtherPlayer(const std::string& id) const
{
    if (!m_players)
        return std::nullopt;
    // Searches from the end, so the last player with a different id is returned. For ["a", "b"],
    // "a" gives "b" and "b" gives "a"; an id not in the list gives "b".
    for (auto player = m_players->rbegin(); player != m_players->rend(); ++player) {
        if (*player != id)
            return *player;
    }
    return std::nullopt;
}

bool Game::isWinning(const std::string& id) const
{
    auto other = getOtherPlayer(id);
    if (!other)
        return false;
    auto mine = getTotalScore(id);
    auto theirs = getTotalScore(*other);
    // Both totals must be known, and a tie is not a win.
    return mine && theirs && *mine > *theirs;
}

bool Game::hasQuit() const
{
    // Any stored value except the boolean false counts, including 0 or an empty text.
    return m_quit && !(m_quit->is_boolean() && !m_quit->get<bool>());
}

std::optional<double> Game::getTotalScore(const std::string& id) const
{
    if (!m_currentTotalScore)
        return std::nullopt;
    auto found = m_currentTotalScore->find(id);
    if (found == m_currentTotalScore->end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

std::vector<std::string> Game::getHandPlayers() const
{
    std::vector<std::string> players;
    if (m_playerHands) {
        for (const auto& entry : *m_playerHands)
            players.push_back(entry.first);
    }
    return players;
}

}
