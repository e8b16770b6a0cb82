#pragma once

#include "server/game/Board.h"
#include "server/game/Card.h"
#include "server/game/Game.h"
#include "server/game/JsonText.h"
#include "server/game/ScoringRules.h"
#include "server/game/Simulation.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace gametest {

// One of the five built-in rules texts by name ("Default", "Fantasy Land", "Wild Joker ", ...).
inline std::string builtinRules(const std::string& name)
{
    const char* source = std::getenv("TARROWIND_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/data/builtin_scoring_rules.json");
    std::stringstream text;
    text << file.rdbuf();
    for (const auto& set : nlohmann::json::parse(text.str())) {
        if (set.at("name") == name)
            return set.at("data").get<std::string>();
    }
    throw std::runtime_error("no built-in rules named " + name);
}

inline server::game::ScoringRules rules(const std::string& text) { return server::game::ScoringRules::read(text).value(); }

// A rules text changed in a few keys.
inline std::string rulesWith(const std::string& base, const nlohmann::json& changes)
{
    nlohmann::json rules = nlohmann::json::parse(base);
    rules.update(changes);
    return rules.dump();
}

inline std::vector<server::game::Card> cards(const std::string& codes)
{
    std::vector<server::game::Card> parsed;
    for (const std::string& code : server::game::splitCodes(codes))
        parsed.push_back(server::game::parseCard(code).value());
    return parsed;
}

// Card ids from "|"-joined codes, the joker's among them.
inline std::vector<server::game::CardId> cardIds(const std::string& codes)
{
    std::vector<server::game::CardId> parsed;
    for (const std::string& code : server::game::splitCodes(codes))
        parsed.push_back(server::game::parseDealtId(code).value());
    return parsed;
}

// A partly filled board of the computer's searches from three "|"-joined rows.
inline server::game::SimBoard simBoard(const std::string& top, const std::string& middle, const std::string& bottom)
{
    return server::game::SimBoard::of({ cardIds(top), cardIds(middle), cardIds(bottom) });
}

inline server::game::HandValue row(const std::string& codes) { return server::game::evaluateRow(cards(codes)); }

// A complete hand from three "|"-joined rows.
inline server::game::TarrowindHand hand(const std::string& top, const std::string& middle, const std::string& bottom)
{
    server::game::TarrowindHand made;
    made.m_rows = { server::game::splitCodes(top), server::game::splitCodes(middle), server::game::splitCodes(bottom) };
    return made;
}

inline server::game::BoardValue board(const std::string& top, const std::string& middle, const std::string& bottom)
{
    return server::game::evaluateBoard(hand(top, middle, bottom)).value();
}

// The whole `gameData` a client would send: the stored record with the player's rows replaced.
inline std::string submission(const server::game::Game& stored, const std::string& player,
    const std::string& top, const std::string& middle, const std::string& bottom, const nlohmann::json& extra = {})
{
    nlohmann::json record = stored.toJson();
    nlohmann::json hand = nlohmann::json::parse(record["m_playerHands"][player].get<std::string>());
    hand["m_shortHand"] = top;
    hand["m_middleHand"] = middle;
    hand["m_longHand"] = bottom;
    if (extra.is_object())
        hand.update(extra);
    record["m_playerHands"][player] = hand.dump();
    return record.dump();
}

}
