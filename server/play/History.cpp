/*
 * Answers the game-history page: the sign-in form, or the finished games of the player who signed
 * in as CSV. A POST passes the login throttle first, then signedIn, and only a match goes on to
 * historyCsv. That function does no sign-in check of its own, so whoever calls it must already
 * know the player may see the data. Both kinds of page are marked no-store, which keeps them out
 * of browser and proxy caches.
 */
#include "server/play/History.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/Crypto.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/LoginThrottle.h"
#include "server/accounts/PasswordHash.h"
#include "server/accounts/PasswordResets.h"
#include "server/game/TarrowindHand.h"
#include "server/play/GameFlow.h"
#include "server/play/GameSummaries.h"

#include <algorithm>

namespace play {

namespace {

// One text for each way signedIn can fail, so the answer does not tell whether the address has an
// account.
constexpr const char* WRONG = "The email address or password is not correct.";
// The limit given to pending() when the account's own password does not match.
constexpr int MAILED_PASSWORDS_KEPT = 3;

// The message is escaped before it goes into the page, and an empty one adds no paragraph.
std::string formPage(const std::string& message)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Tarrowind game history</title></head><body>\n"
                       "<h1>Game history</h1>\n"
                       "<p>Sign in to download your finished games as a spreadsheet (CSV).</p>\n";
    if (!message.empty())
        page += "<p id=\"message\" style=\"color:#c00\">" + http::escapeHtml(message) + "</p>\n";
    // The field names must stay those historyPage reads, `email` and `password`.
    page += "<form method=\"post\" action=\"GetHistory.php\">\n"
            "<p><label>Email<br><input type=\"email\" name=\"email\" id=\"email\" maxlength=\"254\" required></label></p>\n"
            "<p><label>Password<br><input type=\"password\" name=\"password\" id=\"password\" required></label></p>\n"
            "<p><button type=\"submit\" id=\"download\">Download History</button></p>\n"
            "</form>\n</body></html>\n";
    return page;
}

http::Page htmlPage(int status, const std::string& message)
{
    http::Page page;
    page.status = status;
    page.body = formPage(message);
    page.headers.push_back({ "Cache-Control", "no-store" });
    return page;
}

// The caller must have checked that passwordHash is set, as it is dereferenced here. Mailed
// passwords are looked up only after the account's own fails; with none pending the answer is
// false.
bool passwordMatches(store::Database& db, const accounts::Account& account, const std::string& digest)
{
    if (accounts::verifyPassword(digest, *account.passwordHash))
        return true;
    const auto mailed = accounts::PasswordResets(db).pending(account.playerID, MAILED_PASSWORDS_KEPT);
    return std::any_of(mailed.begin(), mailed.end(),
        [&](const accounts::PendingReset& reset) { return accounts::verifyPassword(digest, reset.passwordHash); });
}

// The player of a correct sign-in: a finished account whose password (or newest mailed password) matches.
std::optional<std::string> signedIn(http::RequestContext& context, const std::string& email, const std::string& password)
{
    // Turns away unusable input before any hashing. Sizes are in bytes, and a UTF-8 character
    // takes up to four, hence the factor. A password of 1024 bytes still goes on, one of 1025 does
    // not.
    if (email.empty() || email.size() > accounts::MAX_EMAIL * 4 || !accounts::isValidUtf8(email) || password.size() > 1024)
        return std::nullopt;
    // Stored hashes are checked against this digest, not against the password as typed.
    const std::string digest = accounts::clientDigest(password, context.config.passwordSalt);
    std::optional<accounts::Account> account = accounts::AccountStore(context.db).findByEmail(email);
    if (!account || account->kind != accounts::AccountKind::Account || !account->passwordHash || !account->confirmed) {
        // Spends hashing work although there is nothing to compare, because an immediate answer
        // would tell a missing account from a wrong password.
        accounts::spendVerifyWork(digest, context.config.pbkdf2Iterations);
        return std::nullopt;
    }
    if (!passwordMatches(context.db, *account, digest))
        return std::nullopt;
    return account->playerID;
}

// Quoted, and a leading formula character neutralised so a spreadsheet shows the text as text.
std::string csvText(const std::string& text)
{
    std::string cell = text;
    // Only the first character counts: =1+1 becomes '=1+1 inside the quotes, while 1=1 stays as it
    // is.
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(cell.begin(), '\'');
    std::string quoted = "\"";
    for (char c : cell) {
        // A quote within a quoted CSV cell is written twice, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string resultOf(const GameRow& game, const std::string& playerID)
{
    // Asked first, because a tie names no player and the comparison below would call it lost for
    // both.
    if (game.winner == std::string(server::game::TIE))
        return "Tie";
    return game.winner == playerID ? "Won" : "Lost";
}

std::string noteOf(const GameRow& game, const std::string& playerID)
{
    if (!game.quitBy)
        return "";
    return *game.quitBy == playerID ? "You gave up" : "Your opponent gave up";
}

// Falls back to the player id when the account no longer exists, so the line still names an
// opponent.
std::string aliasOf(accounts::AccountStore& accountStore, const std::string& playerID)
{
    std::optional<accounts::Account> account = accountStore.findById(playerID);
    return account ? account->alias : playerID;
}

}

std::string historyCsv(store::Database& db, const std::string& playerID)
{
    GameStore games(db);
    accounts::AccountStore accountStore(db);
    std::vector<GameRow> finished = games.gamesOf(playerID);
    // gamesOf also returns open invitations and games in play.
    std::erase_if(finished, [](const GameRow& game) { return game.status != GameStatus::FINISHED; });
    // gamesOf orders by last play, not by finish. The stable sort keeps that order among games
    // that finished in the same second.
    std::stable_sort(finished.begin(), finished.end(),
        [](const GameRow& a, const GameRow& b) { return a.finishedAt.value_or(0) > b.finishedAt.value_or(0); });
    // The order of these names must match the order in which the loop joins its cells.
    std::string csv = "Finished (UTC),Game,Opponent,Rounds,Your total,Opponent's total,Result,Note\r\n";
    for (const GameRow& game : finished) {
        // Both totals are taken from the record of the round the game ended on.
        const server::game::Game record = recordOf(requireRoundRow(games, game, game.currentRound));
        const std::string opponent = game.opponentOf(playerID);
        // Only the id and the alias need csvText; the other cells are dates, numbers and fixed
        // words without commas or quotes.
        csv += dateText(game.finishedAt.value_or(game.lastPlayedAt)) + "," + csvText(game.gameID) + ","
            + csvText(aliasOf(accountStore, opponent)) + "," + std::to_string(game.rounds) + ","
            + std::to_string(record.total(playerID)) + "," + std::to_string(record.total(opponent)) + ","
            + resultOf(game, playerID) + "," + noteOf(game, playerID) + "\r\n";
    }
    return csv;
}

http::Page historyPage(const http::PageRequest& request, http::RequestContext& context)
{
    if (request.method != "POST")
        return htmlPage(200, "");
    // Asked before the password is looked at, so a refused attempt costs no hashing and gets a 429
    // with the reason.
    accounts::LoginThrottle throttle(context, request.fields.get("email"));
    if (std::optional<std::string> refusal = throttle.begin())
        return htmlPage(429, *refusal);
    std::optional<std::string> player = signedIn(context, request.fields.get("email"), request.fields.get("password"));
    if (!player)
        return htmlPage(403, WRONG);
    // Reached only after a match; a failed sign-in returns above without it.
    throttle.succeeded();
    http::Page page;
    page.contentType = "text/csv; charset=utf-8";
    page.body = historyCsv(context.db, *player);
    // Makes the browser save the reply under this name instead of showing it.
    page.headers.push_back({ "Content-Disposition", "attachment; filename=\"tarrowind-history.csv\"" });
    page.headers.push_back({ "Cache-Control", "no-store" });
    return page;
}

}
