#pragma once
// Players and games as real players bring them, on the real server: aliases at the server's limit of 40
// characters, locations of 60, names in many scripts, 120 unread messages, long chat words, and a game in
// every kind of state the games list and the table show.

#include "tests/server/ServerFixture.h"
#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace realdata {

// 40 characters each where the script allows long names; the others as long as such names run.
inline const std::string ALIAS_LATIN = "Wilhelmina Wolfeschlegelsteinhausenberge";
inline const std::string ALIAS_CHINESE = "\u5f20\u4f1f\u7684\u724c\u684c\u4e0a\u6709\u4e94\u5f20\u724c\u548c\u4e00\u4e2a\u5c0f\u4e11"
                                         "\u7684\u724c\u684c\u4e0a\u6709\u4e94\u5f20\u724c\u548c\u4e00\u4e2a\u5c0f\u4e11"
                                         "\u7684\u724c\u684c\u4e0a\u6709\u4e94\u5f20\u724c";
inline const std::string ALIAS_JAPANESE = "\u9ad8\u6a4b\u3086\u3044\u3061\u308d\u3046\u30fb\u30ce\u30fc\u30b9\u30a6\u30c3\u30c9";
inline const std::string ALIAS_KOREAN = "\uae40\ubbfc\uc900\uc758 \ud3ec\ucee4 \ud14c\uc774\ube14";
inline const std::string ALIAS_CYRILLIC = "\u0410\u043b\u0435\u043a\u0441\u0430\u043d\u0434\u0440\u0430 "
                                          "\u041a\u043e\u043d\u0441\u0442\u0430\u043d\u0442\u0438\u043d\u043e\u0432\u043d\u0430 "
                                          "\u041f\u0440\u0435\u043e\u0431\u0440\u0430\u0436\u0435\u043d\u0441\u043a\u0430\u044f";
inline const std::string ALIAS_GREEK = "\u0391\u03b9\u03ba\u03b1\u03c4\u03b5\u03c1\u03af\u03bd\u03b7 "
                                       "\u03a0\u03b1\u03c0\u03b1\u03b4\u03bf\u03c0\u03bf\u03cd\u03bb\u03bf\u03c5-"
                                       "\u03a7\u03b1\u03c4\u03b6\u03b7\u03b3\u03b5\u03c9\u03c1\u03b3\u03af\u03bf\u03c5";
inline const std::string ALIAS_ARABIC = "\u0639\u0628\u062f \u0627\u0644\u0631\u062d\u0645\u0646 \u0628\u0646 "
                                        "\u0645\u062d\u0645\u062f \u0627\u0644\u0647\u0627\u0634\u0645\u064a";
inline const std::string ALIAS_HEBREW = "\u05d0\u05dc\u05d9\u05e2\u05d6\u05e8 \u05d1\u05df\u05be\u05d9\u05d4\u05d5\u05d3\u05d4 "
                                        "\u05de\u05d9\u05e8\u05d5\u05e9\u05dc\u05d9\u05dd";
// Scripts drawn from fonts of their own, with marks above and below the line.
inline const std::string ALIAS_THAI = "\u0e2a\u0e21\u0e28\u0e31\u0e01\u0e14\u0e34\u0e4c \u0e40\u0e08\u0e23\u0e34\u0e0d\u0e1e\u0e23"
                                      "\u0e0a\u0e31\u0e22 \u0e19\u0e31\u0e01\u0e44\u0e1e\u0e48\u0e1c\u0e39\u0e49\u0e22\u0e34\u0e48\u0e07"
                                      "\u0e43\u0e2b\u0e0d\u0e48";
inline const std::string ALIAS_DEVANAGARI = "\u0930\u093e\u091c\u0947\u0936 \u0915\u0941\u092e\u093e\u0930 "
                                            "\u0936\u094d\u0930\u0940\u0935\u093e\u0938\u094d\u0924\u0935 "
                                            "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0916\u093f\u0932\u093e\u0921\u093c\u0940";
inline const std::string LOCATION_60 = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch W";
inline const std::string EMAIL_30 = "wilhelmina.wolfe@example.co.uk";
inline const std::string LONG_WORD = "Supercalifragilisticexpialidocious-and-then-some-more-letters";
inline constexpr int UNREAD = 120;

struct Person {
    servertest::Login login;
    std::string alias;
};

// Rules under which a round lost in fantasy land counts twice, so the table shows the "2x" chip.
inline std::string fantasyRules(bool pineapple)
{
    auto rules = nlohmann::json::parse(servertest::builtInRules(pineapple ? "Pineapple" : "Fantasy Land", 3));
    rules["m_fantasyLandLose"] = 2;
    return rules.dump();
}

// The first seed from `from` up for which `holds` is true. Such seeds are rare: the callers start where
// the search last ended, which is found at once while the server shuffles as it does now.
template <typename Test> std::uint64_t seedWhere(Test holds, std::uint64_t from)
{
    std::uint64_t seed = from;
    while (!holds(seed))
        ++seed;
    return seed;
}

// The players, the games between them and the chat, made once through the protocol.
class World {
public:
    explicit World(servertest::TestServer& server)
        : m_server(server)
        , m_table(server)
    {
        me = person("me", ALIAS_LATIN);
        for (const std::string& alias : { ALIAS_CHINESE, ALIAS_JAPANESE, ALIAS_KOREAN, ALIAS_CYRILLIC, ALIAS_GREEK,
                 ALIAS_ARABIC, ALIAS_HEBREW, ALIAS_THAI, ALIAS_DEVANAGARI })
            others.push_back(person("p" + std::to_string(others.size()), alias));
        const Person& zh = others[0];
        const Person& ja = others[1];
        const Person& ko = others[2];
        const Person& ru = others[3];
        const Person& el = others[4];
        const Person& ar = others[5];
        const Person& he = others[6];
        auto& play = m_table.play();
        std::string plain = servertest::rulesWith(false, false, 3);
        fillTheBoards();

        games["dealt"] = play.startGame(me.login, zh.login, plain); // my first turn
        next();
        games["their turn"] = play.startGame(me.login, ja.login, plain);
        next();
        play.playTurn(me.login, games["their turn"], false);
        play.createGame(ko.login, me.login.playerID, plain, play.newGameID(ko.login)); // asks me
        next();
        play.createGame(me.login, ru.login.playerID, plain, play.newGameID(me.login)); // waits for them
        next();
        games["given up"] = m_table.gameGivenUp(el.login, me.login); // el is the winner, I quit
        next();
        games["quit mid-round"] = play.startGame(ja.login, me.login, plain); // cards on both boards, then I quit
        play.playTurn(ja.login, games["quit mid-round"], false);
        play.playTurn(me.login, games["quit mid-round"], false);
        m_server.postAs(me.login, "declineGame.php",
            { { "playerID", me.login.playerID }, { "gameID", games["quit mid-round"] }, { "quit", "true" } });
        next();
        games["scored"] = play.startGame(me.login, ar.login, plain);
        next();
        play.playRound(me.login, ar.login, games["scored"], false);
        games["pineapple"] = play.startGame(me.login, he.login, servertest::rulesWith(true, true, 3));
        next();
        games["tie"] = m_table.tiedGame(me.login, he.login, false);
        next();

        for (int i = 0; i < UNREAD; ++i)
            say(zh, i % 10 == 9 ? "Message " + std::to_string(i) + ": " + LONG_WORD : "Message " + std::to_string(i));
        say(he, "A long message that runs over several lines of its bubble, the way players write when the game "
                "is close and the last round decides it all.");
    }

    servertest::SocialTable& table() { return m_table; }
    // Game ids are made from the server's clock: one game a minute.
    void next() { m_server.clock().advance(60); }

    Person me;
    std::vector<Person> others;
    std::map<std::string, std::string> games;

private:
    // Games among the others, none of them mine, so that every board has rows of every script: last week
    // ten one-round games each (the points board wants ten rounds a week; the lifetime board five games),
    // this week one each for the weekly win board. The boards are read for pineapple with the joker.
    void fillTheBoards()
    {
        auto& play = m_table.play();
        const std::string rules = servertest::rulesWith(true, true, 1);
        auto playAll = [&](int gamesPerPair) {
            for (int game = 0; game < gamesPerPair; ++game)
                for (std::size_t i = 0; i < others.size(); ++i) {
                    const Person& a = others[i];
                    const Person& b = others[(i + 1) % others.size()];
                    next();
                    play.playRound(a.login, b.login, play.startGame(a.login, b.login, rules), true);
                }
        };
        playAll(5);
        m_server.clock().advance(7 * 24 * 3600);
        playAll(1);
    }

    void say(const Person& from, const std::string& text)
    {
        auto sent = m_table.send(from.login, me.login.playerID, servertest::newPlayerID(), text);
        EXPECT_TRUE(sent.contains("chat")) << sent.dump();
    }

    Person person(const std::string& name, const std::string& alias)
    {
        std::string email = name + "." + std::to_string(m_people++) + "@example.com";
        std::string playerID = servertest::newPlayerID();
        auto created = m_server.requestAccount(playerID, email, "secret", alias, LOCATION_60, "7");
        EXPECT_EQ(created.value("result", nlohmann::json()), true) << created.dump();
        EXPECT_EQ(m_server.followLink(email), 200);
        auto login = m_server.logIn(email, "secret");
        EXPECT_EQ(login.value("result", nlohmann::json()), true) << login.dump();
        return { { playerID, login.value("session", ""), email, m_server.digest("secret") }, alias };
    }

    servertest::TestServer& m_server;
    servertest::SocialTable m_table;
    int m_people { 0 };
};

// Fantasy-land games I created against the Korean player, each dealt every round from a deck of its own:
// `seed` is what the server deals from, set here before each game.
class FantasyGames {
public:
    FantasyGames(World& world, std::atomic<std::uint64_t>& seed)
        : opponent(&world.others[2])
        , m_world(world)
    {
        auto& play = m_world.table().play();
        const servertest::Login& me = m_world.me.login;
        seed = seedWhere([rules = fantasyRules(false)](std::uint64_t s) { return servertest::punishesFantasyLand(rules, s); }, 29289);
        scored = fantasyRound(false);
        nlohmann::json done = play.playRound(me, opponent->login, scored, false);
        auto detail = nlohmann::json::parse(done.value("scoreDetail", "{}"), nullptr, false);
        EXPECT_EQ(detail.value(me.playerID, nlohmann::json::object()).value("punishmentBonus", false), true) << done.dump();
        dealt = fantasyRound(false);
        seed = seedWhere([rules = fantasyRules(true)](std::uint64_t s) { return servertest::entersFantasyLand(rules, s); }, 1555);
        pineappleDealt = fantasyRound(true);
    }

    const Person* opponent;
    std::string scored; // round 1 took me to fantasy land; round 2, lost there, is scored
    std::string dealt; // round 2: my whole hand dealt at once
    std::string pineappleDealt; // the same with pineapple's fourteenth card

private:
    // A game whose round 1 took me to fantasy land, dealt on in round 2 up to my whole hand.
    std::string fantasyRound(bool pineapple)
    {
        auto& play = m_world.table().play();
        const servertest::Login& me = m_world.me.login;
        std::string gameID = play.startGame(me, opponent->login, fantasyRules(pineapple));
        m_world.next();
        play.playRound(me, opponent->login, gameID, pineapple);
        EXPECT_EQ(servertest::roundOf(play.deal(me, gameID, 1)), 2);
        play.playTurn(opponent->login, gameID, pineapple);
        auto mine = servertest::handIn(play.state(me, gameID, 2), me.playerID);
        EXPECT_EQ(mine.dealt.size(), pineapple ? 14u : 13u) << "not dealt in fantasy land";
        return gameID;
    }

    World& m_world;
};

}
