#pragma once
// Games with known outcomes and the social scripts' requests, for the records, chat and board tests.

#include "tests/server/PlayTestSupport.h"

#include <nlohmann/json.hpp>

#include <string>

namespace servertest {

// The "Default" rules with the two switches set, fantasy land off.
std::string rulesWith(bool pineapple, bool jokers, int rounds);
// The same with every point value 0, so that every round and game ends level.
std::string levelRules(bool pineapple, bool jokers, int rounds);

class SocialTable {
public:
    explicit SocialTable(TestServer& server) : m_server(server), m_play(server) { }

    PlayTable& play() { return m_play; }

    // A game that `loser` gives up at once; `winner` created it. Its id. Such a game counts on no record.
    std::string gameGivenUp(const Login& winner, const Login& loser, const std::string& rules = rulesWith(false, false, 1));
    // A game of two rounds (the rules' switches, no points) that `loser` gives up once the first
    // is scored level, so `winner` wins it on the records. Its id.
    std::string gameWonByGiveUp(const Login& winner, const Login& loser, const std::string& rules = rulesWith(false, false, 1));
    // A one-round game that ends level ("TIE"). Its id.
    std::string tiedGame(const Login& creator, const Login& invited, bool pineapple = true);

    nlohmann::json opponents(const Login& who) const;
    nlohmann::json browse(const Login& who, bool namingCaller) const;
    nlohmann::json search(const Login& who, const std::string& text) const;

    nlohmann::json send(const Login& from, const std::string& toID, const std::string& messageID,
        const std::string& text) const;
    nlohmann::json conversation(const Login& who, const std::string& partnerID) const;
    nlohmann::json friends(const Login& who) const;

private:
    TestServer& m_server;
    PlayTable m_play;
};

// The element of a list whose `key` is `value`, or null.
nlohmann::json elementWith(const nlohmann::json& list, const std::string& key, const std::string& value);

}
