#pragma once
// Creating a game under the client's id: the checks both creation scripts share.

#include "server/http/Form.h"
#include "server/http/Reply.h"
#include "server/http/RequestContext.h"
#include "server/play/GameFlow.h"
#include "server/play/GameStore.h"
#include "server/play/Seeds.h"

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// A game id is the Unix time of its making, within a day of now and without leading zeros,
// followed by the creator's player id.
std::optional<std::string> gameIdRefusal(const std::string& gameID, const std::string& creator, std::int64_t now);

// The rules text and the fields that must agree with it (`rounds`, `numPlayers`); the rules text or a refusal.
std::string requireRules(const http::Form& form);

// Stores a new game (accepted at once when the opponent is the computer) and answers.
http::Reply startNewGame(http::RequestContext& context, const std::string& gameID, const std::string& creator,
    const std::string& opponent, const std::string& rules, const SeedSource& seeds);

// The reply to a creation, also when it is a repeat.
http::Reply gameCreated();

// Accepts an open invitation (the game with its round 1): round 1 is dealt with a new deck.
void acceptInvitation(GameStore& games, Table& invitation, std::uint64_t seed, std::int64_t now);

}
