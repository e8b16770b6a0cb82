/*
 * Plays the card game from the client's side for the server tests: it reads a player's view out of
 * a reply, picks a turn by one fixed rule and posts the changed hand back. `playTurn` runs that
 * path once, through `handIn`, `plainTurn` and `submittedGameData`, and `playRound` repeats it for
 * two players. The last part makes the same turns directly on the game rules, without a server, to
 * learn where a deck seed leads. The gtest checks made here record a failure and let the caller
 * carry on.
 */
#include "tests/server/PlayTestSupport.h"

#include "BuildSettings.h"
#include "server/game/Deck.h"
#include "server/game/Round.h"

#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace servertest {

namespace {

// Rows run top, middle, bottom, so index 2 is the bottom row, and a full board has 13 cards.
// `ROW_KEYS` must keep the same order.
constexpr std::array<std::size_t, 3> CAPACITY { 3, 5, 5 };
constexpr const char* ROW_KEYS[] = { "m_shortHand", "m_middleHand", "m_longHand" };

// Empty codes are dropped, so an empty row text gives no cards rather than one blank card, and
// "AS||KD" gives two cards.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> codes;
    std::stringstream in(text);
    std::string code;
    while (std::getline(in, code, '|')) {
        if (!code.empty())
            codes.push_back(code);
    }
    return codes;
}

std::string join(const std::vector<std::string>& codes)
{
    std::string text;
    for (const std::string& code : codes)
        text += (text.empty() ? "" : "|") + code;
    return text;
}

std::string replaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

bool contains(const std::vector<std::string>& codes, const std::string& code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}

// Edits the stored rules as text instead of writing them out again from parsed JSON, so everything
// but the edited values keeps its exact spelling and order.
std::string builtInRules(const std::string& name, int rounds, bool fantasyLand)
{
    const char* sourceDir = std::getenv("TARROWIND_SOURCE_DIR");
    std::ifstream file(std::string(sourceDir ? sourceDir : buildsettings::SOURCE_DIR) + "/data/builtin_scoring_rules.json");
    const nlohmann::json sets = nlohmann::json::parse(file);
    for (const auto& set : sets) {
        if (set["name"] != name)
            continue;
        std::string text = set["data"];
        const std::string roundsKey = "\"m_rounds\":";
        // `at` is the first character after the key's colon, and the value runs up to the next
        // comma: with `rounds` 2, `"m_rounds":5,` becomes `"m_rounds":2,`. The key therefore has
        // to be there with another member after it.
        const std::size_t at = text.find(roundsKey) + roundsKey.size();
        text.replace(at, text.find(',', at) - at, std::to_string(rounds));
        if (!fantasyLand)
            text = replaceOnce(text, "\"m_fantasyLand\":true", "\"m_fantasyLand\":false");
        return text;
    }
    ADD_FAILURE() << "no built-in rules named " << name;
    return "{}";
}

nlohmann::json gameDataOf(const nlohmann::json& roundState)
{
    // The game travels as JSON text inside the JSON reply. A reply without it reads as an empty
    // object, so `whoseTurn`, `gameState` and `roundOf` give their defaults.
    return nlohmann::json::parse(roundState.value("gameData", "{}"));
}

SeenHand handIn(const nlohmann::json& roundState, const std::string& player)
{
    SeenHand hand;
    const nlohmann::json game = gameDataOf(roundState);
    // Each hand is JSON text once more, inside the game's own text, hence the second parse. The
    // player must have a hand in this view, because indexing a const object does not add a missing
    // key.
    hand.raw = nlohmann::json::parse(game["m_playerHands"][player].get<std::string>());
    for (int row = 0; row < 3; ++row)
        hand.rows[row] = split(hand.raw.value(ROW_KEYS[row], ""));
    hand.dealt = split(hand.raw.value("m_playableCards", ""));
    if (hand.raw.contains("m_discard"))
        hand.discard = hand.raw["m_discard"].get<std::string>();
    hand.cardOrders = hand.raw.value("m_cardOrders", nlohmann::json());
    return hand;
}

// Five cards on an empty board all go to the bottom row. Three cards after that, with a discard,
// lose the first and put two in the middle. Fourteen cards with a discard lose one and fill an
// empty board 5, 5 and 3.
Turn plainTurn(const SeenHand& hand, bool withDiscard, const std::string& jokerCard)
{
    Turn turn;
    std::vector<std::string> cards = hand.dealt;
    if (withDiscard && !cards.empty()) {
        turn.discard = cards.front();
        cards.erase(cards.begin());
    }
    for (const std::string& card : cards) {
        for (int row = 2; row >= 0; --row) {
            // Counts the cards added in this turn too, or one deal could overfill a row. A card
            // that fits nowhere is left out.
            if (hand.rows[row].size() + turn.added[row].size() < CAPACITY[row]) {
                turn.added[row].push_back(card);
                break;
            }
        }
    }
    turn.jokerCard = jokerCard;
    return turn;
}

std::string submittedGameData(const nlohmann::json& roundState, const std::string& player, const Turn& turn)
{
    nlohmann::json game = gameDataOf(roundState);
    const SeenHand seen = handIn(roundState, player);
    nlohmann::json hand = seen.raw;
    std::array<std::vector<std::string>, 3> rows = seen.rows;
    std::size_t placed = 0;
    for (int row = 0; row < 3; ++row) {
        rows[row].insert(rows[row].end(), turn.added[row].begin(), turn.added[row].end());
        placed += rows[row].size();
    }
    // The joker gets its value only when this turn brings the board to 13 cards; until then it
    // stays "RR". The chosen card goes to the end of the joker's row, and a joker in the bottom
    // row gives `m_jokerWhichHand` 2.
    for (int row = 0; row < 3 && placed == 13 && turn.jokerCard; ++row) {
        auto joker = std::find(rows[row].begin(), rows[row].end(), "RR");
        if (joker == rows[row].end())
            continue;
        rows[row].erase(joker);
        rows[row].push_back(*turn.jokerCard);
        hand["m_jokerValue"] = *turn.jokerCard;
        hand["m_jokerWhichHand"] = row;
    }
    for (int row = 0; row < 3; ++row)
        hand[ROW_KEYS[row]] = join(rows[row]);
    if (turn.discard)
        hand["m_discard"] = *turn.discard;
    // The hand carries the outcome of the turn, not the dealt cards or the turn numbers seen in
    // the view.
    hand.erase("m_playableCards");
    hand.erase("m_cardOrders");
    game["m_playerHands"][player] = hand.dump();
    return game.dump();
}

std::string PlayTable::newGameID(const Login& creator) const
{
    // Two ids made for one creator while the clock reads the same are equal, so a test that needs
    // a second game adds to the time itself.
    return std::to_string(m_server.clock().now()) + creator.playerID;
}

nlohmann::json PlayTable::createGame(const Login& creator, const std::string& opponentID, const std::string& rules,
    const std::string& gameID) const
{
    // Parsing without exceptions lets a test send broken rules: they count as 0 rounds here, and
    // the text still goes to the server as given.
    const nlohmann::json decoded = nlohmann::json::parse(rules, nullptr, false);
    const int rounds = decoded.is_object() ? decoded.value("m_rounds", 0) : 0;
    return m_server.postAs(creator, "createGame.php",
        { { "playerID", creator.playerID }, { "gameID", gameID }, { "numPlayers", "2" }, { "version", "217" },
            { "scoringRules", rules }, { "rounds", std::to_string(rounds) }, { "player2", opponentID },
            { "player3", "" }, { "player4", "" } });
}

std::string PlayTable::startGame(const Login& creator, const Login& invited, const std::string& rules) const
{
    const std::string gameID = newGameID(creator);
    EXPECT_EQ(createGame(creator, invited.playerID, rules, gameID)["result"], true);
    EXPECT_EQ(m_server.postAs(invited, "confirmPlayer.php", { { "playerID", invited.playerID }, { "gameID", gameID } })["result"],
        true);
    return gameID;
}

nlohmann::json PlayTable::state(const Login& who, const std::string& gameID, int round) const
{
    return m_server.postAs(who, "isItMyTurn.php",
        { { "gameID", gameID }, { "playerID", who.playerID }, { "roundID", std::to_string(round) } });
}

nlohmann::json PlayTable::sendTurn(const Login& who, const std::string& gameID, int round, const std::string& gameData) const
{
    return m_server.postAs(who, "updateRound.php",
        { { "gameID", gameID }, { "playerID", who.playerID }, { "gameData", gameData }, { "roundID", std::to_string(round) } });
}

nlohmann::json PlayTable::playTurn(const Login& who, const std::string& gameID, bool pineapple, const std::string& jokerCard) const
{
    // Round 1000 asks for the round in play, whatever its number; the turn is then sent with the
    // number read from the reply.
    const nlohmann::json current = state(who, gameID, 1000);
    const SeenHand hand = handIn(current, who.playerID);
    const bool withDiscard = pineapple && (hand.dealt.size() == 3 || hand.dealt.size() == 14);
    const Turn turn = plainTurn(hand, withDiscard, jokerCard);
    return sendTurn(who, gameID, roundOf(current), submittedGameData(current, who.playerID, turn));
}

nlohmann::json PlayTable::deal(const Login& who, const std::string& gameID, int scoredRound) const
{
    return m_server.postAs(who, "dealNewRound.php",
        { { "gameID", gameID }, { "playerID", who.playerID }, { "roundID", std::to_string(scoredRound) } });
}

nlohmann::json PlayTable::playRound(const Login& a, const Login& b, const std::string& gameID, bool pineapple) const
{
    // Stops a round that makes no progress. With single cards each player needs 9 turns for 13
    // cards (5, then 8 times 1), 18 for both, well below 40.
    for (int turn = 0; turn < 40; ++turn) {
        const nlohmann::json seenByA = state(a, gameID, 1000);
        const nlohmann::json seenByB = state(b, gameID, 1000);
        expectOpponentHidden(seenByA, a.playerID, b.playerID);
        expectOpponentHidden(seenByB, b.playerID, a.playerID);
        if (!gameState(seenByA).empty())
            return seenByA;
        const Login& mover = whoseTurn(seenByA) == a.playerID ? a : b;
        const nlohmann::json reply = playTurn(mover, gameID, pineapple);
        EXPECT_EQ(reply.value("result", nlohmann::json()), 1) << reply.dump();
        expectOpponentHidden(reply, mover.playerID, mover.playerID == a.playerID ? b.playerID : a.playerID);
    }
    ADD_FAILURE() << "the round did not end";
    return {};
}

void expectOpponentHidden(const nlohmann::json& roundState, const std::string& viewer, const std::string& opponent)
{
    const SeenHand theirs = handIn(roundState, opponent);
    for (const std::string& card : theirs.dealt)
        EXPECT_EQ(card, "BB") << viewer << " sees a card dealt to the opponent";
    EXPECT_FALSE(theirs.discard) << viewer << " sees the opponent's discard";
    if (theirs.cardOrders.is_object()) {
        std::vector<std::string> board;
        for (const auto& row : theirs.rows)
            board.insert(board.end(), row.begin(), row.end());
        // A joker on a full board stands in its row as the card chosen for it, while its turn
        // number may still be listed under "RR"; without this entry that number would fail the
        // check below.
        if (theirs.raw.contains("m_jokerValue"))
            board.push_back("RR");
        for (const auto& [code, order] : theirs.cardOrders.items())
            EXPECT_TRUE(contains(board, code)) << viewer << " sees the turn number of " << code << ", not on the board";
    }
}

std::string whoseTurn(const nlohmann::json& roundState)
{
    return gameDataOf(roundState).value("m_whosTurn", "");
}

std::string gameState(const nlohmann::json& roundState)
{
    return gameDataOf(roundState).value("m_gameState", "");
}

int roundOf(const nlohmann::json& roundState)
{
    return gameDataOf(roundState).value("m_round", 0);
}

std::uint64_t seedDealingJokerWithin(std::size_t cards)
{
    // Tries seeds from 1 upwards and so gives the lowest one that fits. `cards` must be at least
    // 1: no deck has a joker within its first 0 cards, and the search would not end.
    for (std::uint64_t seed = 1;; ++seed) {
        if (dealsJokerWithin(seed, cards))
            return seed;
    }
}

bool dealsJokerWithin(std::uint64_t seed, std::size_t cards)
{
    const server::game::Deck shuffled(seed, true);
    const auto& deck = shuffled.cards();
    return std::find(deck.begin(), deck.begin() + cards, "RR") != deck.begin() + cards;
}

namespace {

// The hand after the turn `plainTurn` makes of its dealt cards.
void placePlainly(server::game::TarrowindHand& hand, bool pineapple)
{
    // Only rows and dealt cards are filled in, because `plainTurn` reads nothing else. Its joker
    // card is not used, so a joker is placed as "RR".
    SeenHand seen;
    seen.rows = hand.m_rows;
    seen.dealt = hand.m_playableCards;
    const bool withDiscard = pineapple && (seen.dealt.size() == 3 || seen.dealt.size() == 14);
    const Turn turn = plainTurn(seen, withDiscard);
    for (int row = 0; row < 3; ++row)
        hand.m_rows[row].insert(hand.m_rows[row].end(), turn.added[row].begin(), turn.added[row].end());
    if (turn.discard)
        hand.m_discard = turn.discard;
    hand.m_playableCards.clear();
}

// Plays the round dealt in `game` to its end; the scores, or none when the server's rules refuse a step.
std::optional<server::game::RoundScores> playOut(server::game::Game& game, const server::game::ScoringRules& rules,
    std::uint64_t seed)
{
    for (int turn = 0; turn < 40; ++turn) {
        const std::string player = game.m_whosTurn.value_or("");
        server::game::TarrowindHand* hand = game.hand(player);
        if (!hand)
            return std::nullopt;
        placePlainly(*hand, rules.pineapple());
        // The game is moved into the step and comes back in its result, so `hand` may not be used
        // after this call, nor `game` after a refused step.
        auto progress = server::game::passTurn(std::move(game), rules, seed, player);
        if (!progress)
            return std::nullopt;
        server::game::RoundProgress step = std::move(progress).value();
        game = std::move(step.game);
        if (step.scores)
            return step.scores;
    }
    return std::nullopt;
}

// Round 1 of a game between "creator" and "invited", and when `secondRound`, round 2 as well; the
// creator's score of the last round played, or none when the creator enters no fantasy land.
std::optional<server::game::RoundScore> creatorInFantasyLand(const std::string& rulesText, std::uint64_t seed, bool secondRound)
{
    using namespace server::game;
    const auto rules = ScoringRules::read(rulesText);
    if (!rules)
        return std::nullopt;
    auto game = startGame(newInvitation("1700000000creator", "creator", "invited"), rules.value(), seed);
    if (!game)
        return std::nullopt;
    Game played = std::move(game).value();
    // `playOut` leaves the scored game in `played`, from which the second round is then dealt.
    auto first = playOut(played, rules.value(), seed);
    if (!first || !first->at("creator").fantasy)
        return std::nullopt;
    if (!secondRound)
        return first->at("creator");
    auto next = dealNextRound(played, rules.value(), seed);
    if (!next)
        return std::nullopt;
    played = std::move(next).value();
    auto second = playOut(played, rules.value(), seed);
    return second ? std::optional(second->at("creator")) : std::nullopt;
}

}

bool entersFantasyLand(const std::string& rules, std::uint64_t seed)
{
    return creatorInFantasyLand(rules, seed, false).has_value();
}

bool punishesFantasyLand(const std::string& rules, std::uint64_t seed)
{
    auto second = creatorInFantasyLand(rules, seed, true);
    // False also when the creator does not enter fantasy land in round 1 or a step is refused,
    // because `second` is then empty.
    return second && second->punishmentBonus && !second->misset;
}

}
