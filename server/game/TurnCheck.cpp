/*
 * Decides whether a player's submitted turn may be applied, and applies it to a copy of the stored
 * game. submitTurn() parses the text, answers a resend, asks turnRefusal() whether the player may
 * move, and has readTurn() reduce the submitted board to a TurnPlay holding only what is new.
 * playTurn() then checks that play and passes the changed copy to passTurn(). A refusal hands back
 * the stored game with a message, so `stored` is never modified.
 */
#include "server/game/TurnCheck.h"

#include "server/game/JsonText.h"
#include "server/game/Round.h"

#include <algorithm>
#include <stdexcept>

namespace server::game {

namespace {

// Thrown while a submitted hand is read or its joker restored, and turned into a failed Expected
// before it leaves this code. Its text becomes the refusal message.
struct BadTurn : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The part of a submitted hand the server reads.
struct SubmittedHand {
    // The rows as sent: a joker that was given its card appears as that card until restoreJoker()
    // puts "RR" back.
    std::array<std::vector<std::string>, 3> rows;
    std::optional<std::string> discard;
    std::optional<std::string> jokerValue;
    std::optional<int> jokerWhichHand;
    std::optional<long long> turns; // the record's turn count as the sender last saw it
};

const char* ROW_NAMES[] = { "top", "middle", "bottom" };

std::optional<std::string> optionalText(const nlohmann::json& hand, const char* key)
{
    auto found = hand.find(key);
    // Missing and null both count as unset, so a sender may write null for a discard it doesn't
    // have.
    if (found == hand.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw BadTurn("Your hand's " + std::string(key) + " is not a text.");
    return found->get<std::string>();
}

SubmittedHand readSubmittedHand(const std::string& player, std::string_view gameData)
{
    std::optional<nlohmann::json> game = parseObject(gameData);
    if (!game)
        throw BadTurn("The game data sent is not a JSON object.");
    auto hands = game->find("m_playerHands");
    // The order matters: contains() must come before the [] lookup, which would add a null entry
    // to this mutable object for an absent player.
    if (hands == game->end() || !hands->is_object() || !hands->contains(player) || !(*hands)[player].is_string())
        throw BadTurn("The game data sent holds no hand of yours.");
    // The hand is itself JSON text inside the game's JSON, so it needs a second parse.
    std::optional<nlohmann::json> hand = parseObject((*hands)[player].get<std::string>());
    if (!hand)
        throw BadTurn("Your hand in the game data is not a JSON object.");
    SubmittedHand submitted;
    // The count is optional. Without a whole number here the hand can't be taken for a resend, and
    // the turn goes through the normal checks.
    if (auto turns = game->find("m_turns"); turns != game->end())
        submitted.turns = wholeNumber(*turns);
    for (int row = SHORT; row <= LONG; ++row) {
        std::optional<std::string> text = optionalText(*hand, rowKey(row));
        submitted.rows[row] = splitCodes(text.value_or(""));
        for (const std::string& code : submitted.rows[row]) {
            if (!isDealtCode(code))
                throw BadTurn("\"" + code + "\" in your " + ROW_NAMES[row] + " row is not a card.");
        }
    }
    submitted.discard = optionalText(*hand, "m_discard");
    submitted.jokerValue = optionalText(*hand, "m_jokerValue");
    auto which = hand->find("m_jokerWhichHand");
    if (which != hand->end()) {
        std::optional<long long> number = wholeNumber(*which);
        // A bad row number is dropped, not refused. It matters only if restoreJoker() needs it,
        // and that reports the missing row.
        if (number && *number >= SHORT && *number <= LONG)
            submitted.jokerWhichHand = static_cast<int>(*number);
    }
    return submitted;
}

// Takes out one copy only, so lists are matched card for card: two equal codes need two equal
// cards on the other side.
bool removeOne(std::vector<std::string>& codes, const std::string& code)
{
    auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end())
        return false;
    codes.erase(found);
    return true;
}

bool contains(const std::vector<std::string>& codes, std::string_view code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Searches from the top row down and gives -1 when no row holds the code.
int rowHolding(const TarrowindHand& hand, std::string_view code)
{
    for (int row = SHORT; row <= LONG; ++row) {
        if (contains(hand.m_rows[row], code))
            return row;
    }
    return -1;
}

bool sameRows(const TarrowindHand& hand, const SubmittedHand& submitted)
{
    for (int row = SHORT; row <= LONG; ++row) {
        // Sorted copies make the order within a row irrelevant while duplicates still count.
        std::vector<std::string> mine = hand.m_rows[row];
        std::vector<std::string> sent = submitted.rows[row];
        std::sort(mine.begin(), mine.end());
        std::sort(sent.begin(), sent.end());
        if (mine != sent)
            return false;
    }
    return true;
}

// The request of a turn already applied, sent again: it carries the record from before that turn (fewer
// turns than stored) and the board, discard and joker card as they now stand. A record as current as
// the stored one that adds nothing is not a resend but a turn that leaves its cards out.
bool isResend(const Game& stored, const TarrowindHand& hand, const SubmittedHand& submitted)
{
    // For example, a sender that last saw turn 4 while 5 is stored, with an identical board, is
    // repeating itself. The rows must be compared before restoreJoker() touches them, because
    // applyPlay() stores the joker's chosen card and not "RR". A stored record without a turn
    // count is taken as 0.
    return hand.placedCount() > 0 && submitted.turns && *submitted.turns < stored.m_turns.value_or(0)
        && sameRows(hand, submitted) && submitted.discard == hand.m_discard
        && (!hand.m_jokerValue || submitted.jokerValue == hand.m_jokerValue);
}

// A submitted board whose joker was given its card: that card stands back as "RR" in the joker's row.
void restoreJoker(const TarrowindHand& stored, SubmittedHand& submitted, TurnPlay& play)
{
    const int storedRow = rowHolding(stored, JOKER);
    // The joker may lie in a row since an earlier turn or be among the cards just dealt; either
    // way it is the player's to give a card to.
    const bool holdsJoker = storedRow >= 0 || contains(stored.m_playableCards, JOKER);
    const bool jokerShown = submitted.discard == JOKER
        || std::any_of(submitted.rows.begin(), submitted.rows.end(), [](const auto& row) { return contains(row, JOKER); });
    // Nothing to restore when the player has no joker, when "RR" is still visible in the rows or
    // discard, or when no card was chosen.
    if (!holdsJoker || jokerShown || !submitted.jokerValue)
        return;
    if (!isCardCode(*submitted.jokerValue))
        throw BadTurn("Choose a real card for the joker to stand for.");
    // A joker already placed fixes the row, whatever row was sent. The sent row is used only for a
    // joker dealt this turn.
    const int row = storedRow >= 0 ? storedRow : submitted.jokerWhichHand.value_or(-1);
    if (row < SHORT || row > LONG)
        throw BadTurn("The joker's row is missing.");
    auto& cards = submitted.rows[row];
    // Searches from the end, so if the row holds the chosen code twice, the later one becomes the
    // joker and the earlier stays a real card.
    auto chosen = std::find(cards.rbegin(), cards.rend(), *submitted.jokerValue);
    if (chosen == cards.rend())
        throw BadTurn("The joker's card is not in the joker's row.");
    *chosen = std::string(JOKER);
    // Kept in the play because the row now shows "RR" again; applyPlay() needs the value to swap
    // the card back in.
    play.jokerValue = submitted.jokerValue;
}

Expected<SubmittedHand> submittedHand(const std::string& player, std::string_view gameData)
{
    try {
        return readSubmittedHand(player, gameData);
    } catch (const BadTurn& error) {
        return fail(error.what());
    }
}

// The outcome carries a copy of the stored game, so a caller has a valid record even on refusal.
TurnOutcome refused(const Game& stored, std::string message)
{
    return TurnOutcome { TurnVerdict::REFUSED, stored, std::nullopt, std::move(message) };
}

// Returns the first reason the player can't move now, or nothing. The game's state is tested
// before whose turn it is, so that a finished round is reported as such and not as a wrong turn.
std::optional<std::string> turnRefusal(const Game& stored, const std::string& player)
{
    if (!stored.isPlayer(player))
        return "You are not a player of this game.";
    if (!stored.isAccepted())
        return "The game has not been accepted yet.";
    if (stored.state() == ROUND_DONE)
        return "This round is over.  Deal the next round to play on.";
    if (stored.state() == GAME_DONE)
        return "This game is over.";
    // Having no cards to play also means it isn't this player's turn. The null test comes first so
    // that the dereference after it is valid.
    if (stored.m_whosTurn != player || !stored.hand(player) || stored.hand(player)->m_playableCards.empty())
        return "It is not your turn.";
    return std::nullopt;
}

// Crosses each card of the play off a copy of the dealt ones; the play fits when nothing is
// missing and nothing is left. With three cards dealt and one discard, two placed cards and the
// discard must empty the list.
std::optional<std::string> cardsRefusal(const TarrowindHand& hand, const TurnPlay& play, std::size_t discards)
{
    std::vector<std::string> dealt = hand.m_playableCards;
    for (const auto& row : play.added) {
        for (const std::string& code : row) {
            if (!removeOne(dealt, code))
                return "\"" + code + "\" was not dealt to you this turn, or a card already placed was moved.";
        }
    }
    if (discards == 0 && play.discard)
        return std::string("This turn has no discard.");
    if (discards == 1 && !play.discard)
        return std::string("Discard one of the cards dealt this turn.");
    // Tested after the placed cards are crossed off, so a single dealt card can't be both placed
    // and discarded.
    if (play.discard && !removeOne(dealt, *play.discard))
        return "The discard \"" + *play.discard + "\" is not one of the cards dealt this turn.";
    if (!dealt.empty())
        return std::string("Place every card dealt to you this turn.");
    return std::nullopt;
}

// Ties the joker's card to the board's completion in both directions: a choice needs a full board
// holding the joker, and such a board needs a choice.
std::optional<std::string> jokerRefusal(const TarrowindHand& hand, const TurnPlay& play)
{
    bool jokerInRows = hand.holdsJokerInRows();
    // Counts the board as it would stand after the play: the stored cards plus those added.
    std::size_t placed = hand.placedCount();
    for (const auto& row : play.added) {
        placed += row.size();
        jokerInRows = jokerInRows || contains(row, JOKER);
    }
    if (play.jokerValue && !isCardCode(*play.jokerValue))
        return std::string("Choose a real card for the joker to stand for.");
    if (play.jokerValue && (placed != BOARD_SIZE || !jokerInRows))
        return std::string("The joker's card is chosen only when the board is complete.");
    if (placed == BOARD_SIZE && jokerInRows && !play.jokerValue)
        return std::string("Choose the card the joker stands for.");
    return std::nullopt;
}

// Expects a play that checkPlay() accepted: the hand is dereferenced without a null test, and a
// joker value is taken to mean that some row holds the joker.
Game applyPlay(const Game& stored, const std::string& player, const TurnPlay& play)
{
    Game game = stored;
    TarrowindHand& hand = *game.hand(player);
    for (int row = SHORT; row <= LONG; ++row)
        hand.m_rows[row].insert(hand.m_rows[row].end(), play.added[row].begin(), play.added[row].end());
    // Comes after the rows are filled, so that a joker placed this very turn is found. The chosen
    // card replaces "RR" at the row's end, and the value and row are recorded so that boardCodes()
    // can tell it from a real card.
    if (play.jokerValue) {
        const int row = rowHolding(hand, JOKER);
        removeOne(hand.m_rows[row], std::string(JOKER));
        hand.m_rows[row].push_back(*play.jokerValue);
        hand.m_jokerValue = play.jokerValue;
        hand.m_jokerWhichHand = row;
    }
    // A turn without a discard leaves the previous one standing; isResend() and readTurn() compare
    // submissions with it.
    if (play.discard)
        hand.m_discard = play.discard;
    // With no playable cards left, turnRefusal() turns the player away until new ones are dealt.
    hand.m_playableCards.clear();
    return game;
}

}

// Gets the play by subtraction: the submitted board less the stored one, row by row. It
// establishes only that placed cards stayed where they were; whether the new cards were dealt and
// fit is left to checkPlay().
Expected<TurnPlay> readTurn(const Game& stored, const ScoringRules& rules, const std::string& player,
    std::string_view submittedGameData)
{
    const TarrowindHand* hand = stored.hand(player);
    if (!hand)
        return fail("You are not a player of this game.");
    Expected<SubmittedHand> submitted = submittedHand(player, submittedGameData);
    if (!submitted)
        return fail(submitted.error());
    TurnPlay play;
    const TurnShape shape = currentTurnShape(*hand, stored.isInFantasyLand(player), rules.pineapple());
    // A submitted hand may still carry an earlier turn's discard. When this turn has none, an
    // unchanged one is ignored, while a different one is kept so that cardsRefusal() can refuse
    // it.
    if (shape.discards > 0 || submitted->discard != hand->m_discard)
        play.discard = submitted->discard;
    try {
        // Must run before the subtraction below. Otherwise a stored "RR" would look removed, and
        // the card chosen for the joker would look like a newly added one.
        restoreJoker(*hand, submitted.value(), play);
    } catch (const BadTurn& error) {
        return fail(error.what());
    }
    for (int row = SHORT; row <= LONG; ++row) {
        std::vector<std::string> added = submitted->rows[row];
        for (const std::string& code : hand->m_rows[row]) {
            // Each stored card must be found in the same row. With two stored and four sent, the
            // two left over are this turn's additions.
            if (!removeOne(added, code))
                return fail("A card already placed in your " + std::string(ROW_NAMES[row]) + " row was moved or removed.");
        }
        play.added[row] = std::move(added);
    }
    return play;
}

// Judges the play against the stored hand alone, because playTurn() also takes plays that never
// went through readTurn().
std::optional<std::string> checkPlay(const Game& stored, const ScoringRules& rules, const std::string& player,
    const TurnPlay& play)
{
    const TarrowindHand* hand = stored.hand(player);
    if (!hand)
        return "You are not a player of this game.";
    for (int row = SHORT; row <= LONG; ++row) {
        // Stored and added cards are counted together, so a row of capacity 3 already holding 2
        // takes one more.
        if (hand->m_rows[row].size() + play.added[row].size() > ROW_CAPACITY[row])
            return "Your " + std::string(ROW_NAMES[row]) + " row holds only " + std::to_string(ROW_CAPACITY[row]) + " cards.";
    }
    const TurnShape shape = currentTurnShape(*hand, stored.isInFantasyLand(player), rules.pineapple());
    if (std::optional<std::string> refusal = cardsRefusal(*hand, play, shape.discards))
        return refusal;
    return jokerRefusal(*hand, play);
}

TurnOutcome playTurn(const Game& stored, const ScoringRules& rules, std::uint64_t seed, const std::string& player,
    const TurnPlay& play)
{
    if (std::optional<std::string> refusal = turnRefusal(stored, player))
        return refused(stored, *refusal);
    if (std::optional<std::string> refusal = checkPlay(stored, rules, player, play))
        return refused(stored, *refusal);
    // applyPlay() works on a copy, so if passTurn() fails, the untouched stored game is still
    // there to return.
    Expected<RoundProgress> progress = passTurn(applyPlay(stored, player, play), rules, seed, player);
    if (!progress)
        return refused(stored, progress.error());
    return TurnOutcome { TurnVerdict::ACCEPTED, std::move(progress->game), std::move(progress->scores), {} };
}

TurnOutcome submitTurn(const Game& stored, const ScoringRules& rules, std::uint64_t seed, const std::string& player,
    std::string_view submittedGameData)
{
    const TarrowindHand* hand = stored.hand(player);
    // A player without a hand gets the message that the game isn't accepted, and a stranger the
    // other one.
    if (!stored.isPlayer(player) || !hand)
        return refused(stored, stored.isPlayer(player) ? "The game has not been accepted yet." : "You are not a player of this game.");
    Expected<SubmittedHand> submitted = submittedHand(player, submittedGameData);
    if (!submitted)
        return refused(stored, submitted.error());
    // Must come before turnRefusal(): once a turn has been applied, its cards are gone, and a
    // repeated request would be refused as out of turn instead of being acknowledged.
    if (isResend(stored, *hand, submitted.value()))
        return TurnOutcome { TurnVerdict::REPEATED, stored, std::nullopt, {} };
    if (std::optional<std::string> refusal = turnRefusal(stored, player))
        return refused(stored, *refusal);
    // Parses the text again into its own SubmittedHand, so the joker's restoration there doesn't
    // affect the one compared above.
    Expected<TurnPlay> play = readTurn(stored, rules, player, submittedGameData);
    if (!play)
        return refused(stored, play.error());
    return playTurn(stored, rules, seed, player, play.value());
}

}
