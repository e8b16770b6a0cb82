/*
 * Builds rule sets as JSON text and plays games with a known result: m_play starts games and plays
 * rounds, while m_server takes the posted requests. Both rule builders begin with the built-in
 * Default rules, and the level variant then zeroes the point values. The game helpers check
 * outcomes with EXPECT, so a mismatch fails the calling test but the game's id is still returned.
 * The other methods post a single request as the given login and hand back the reply.
 */
#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// The rounds, the multiplier and the switches; every other number is a point value.
bool keepsItsNumber(const std::string& key)
{
    return key == "m_rounds" || key == "m_fantasyLandLose" || key == "m_pineapple" || key == "m_jokers"
        || key == "m_fantasyLand" || key == "m_fantasyLandVisible" || key == "m_royaltiesOnLosingHand";
}

// Works on its own copy, since rules is taken by value. Only one level of nesting is entered, and
// there every entry becomes 0 whatever its key, so the names in keepsItsNumber count at the top
// level only.
json levelled(json rules)
{
    for (auto& [key, value] : rules.items()) {
        // JSON true and false are not numbers here, so switches stored that way pass untouched;
        // the exempt names matter for switches stored as 0 or 1.
        if (value.is_number() && !keepsItsNumber(key))
            value = 0;
        if (value.is_object()) {
            for (auto& entry : value)
                entry = 0;
        }
    }
    return rules;
}

// A JSON boolean never equals a JSON number, so both spellings of a set switch are tested; null
// gives false.
bool isOn(const json& value) { return value == true || value == 1; }

}

std::string rulesWith(bool pineapple, bool jokers, int rounds)
{
    json rules = json::parse(builtInRules("Default", rounds));
    rules["m_fantasyLand"] = false;
    rules["m_pineapple"] = pineapple;
    rules["m_jokers"] = jokers;
    return rules.dump();
}

std::string levelRules(bool pineapple, bool jokers, int rounds)
{
    return levelled(json::parse(rulesWith(pineapple, jokers, rounds))).dump();
}

std::string SocialTable::gameGivenUp(const Login& winner, const Login& loser, const std::string& rules)
{
    m_server.clock().advance(1);
    const std::string gameID = m_play.startGame(winner, loser, rules);
    const json reply = m_server.postAs(loser, "declineGame.php",
        { { "playerID", loser.playerID }, { "gameID", gameID }, { "quit", "true" } });
    EXPECT_EQ(reply["result"], true) << reply.dump();
    return gameID;
}

std::string SocialTable::gameWonByGiveUp(const Login& winner, const Login& loser, const std::string& rules)
{
    m_server.clock().advance(1);
    json twoRounds = levelled(json::parse(rules));
    // Overrides the round count of the passed rules: with two rounds the game is still open after
    // the one played below, so there is something left to give up.
    twoRounds["m_rounds"] = 2;
    const std::string gameID = m_play.startGame(winner, loser, twoRounds.dump());
    m_play.playRound(winner, loser, gameID, isOn(twoRounds.value("m_pineapple", json())));
    const json reply = m_server.postAs(loser, "declineGame.php",
        { { "playerID", loser.playerID }, { "gameID", gameID }, { "quit", "true" } });
    EXPECT_EQ(reply["result"], true) << reply.dump();
    return gameID;
}

std::string SocialTable::tiedGame(const Login& creator, const Login& invited, bool pineapple)
{
    m_server.clock().advance(1);
    const std::string gameID = m_play.startGame(creator, invited, levelRules(pineapple, false, 1));
    const json over = m_play.playRound(creator, invited, gameID, pineapple);
    EXPECT_EQ(gameDataOf(over).value("m_winner", ""), "TIE");
    return gameID;
}

json SocialTable::opponents(const Login& who) const
{
    return m_server.postAs(who, "getOpponents.php", { { "playerID", who.playerID }, { "sort", "0" } });
}

json SocialTable::browse(const Login& who, bool namingCaller) const
{
    Fields fields;
    if (namingCaller)
        fields.emplace_back("playerID", who.playerID);
    return m_server.postAs(who, "browseOpponents.php", fields);
}

json SocialTable::search(const Login& who, const std::string& text) const
{
    return m_server.postAs(who, "searchOpponents.php", { { "search", text }, { "playerID", who.playerID } });
}

json SocialTable::send(const Login& from, const std::string& toID, const std::string& messageID,
    const std::string& text) const
{
    return m_server.postAs(from, "createChat.php",
        { { "fromPlayerID", from.playerID }, { "toPlayerID", toID }, { "messageID", messageID }, { "message", text } });
}

json SocialTable::conversation(const Login& who, const std::string& partnerID) const
{
    return m_server.postAs(who, "getChatBetween.php", { { "fromPlayerID", who.playerID }, { "toPlayerID", partnerID } });
}

json SocialTable::friends(const Login& who) const
{
    return m_server.postAs(who, "getChatFriendList.php", { { "playerID", who.playerID } });
}

json elementWith(const json& list, const std::string& key, const std::string& value)
{
    if (list.is_array()) {
        for (const json& element : list) {
            // Each element must be an object, as value() throws on other types; one without the
            // key yields null, which equals no string.
            if (element.value(key, json()) == value)
                return element;
        }
    }
    return nullptr;
}

}
