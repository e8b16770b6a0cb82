#pragma once
// The game record's JSON form (`gameData`), read and written in one place for the app and the server: plain
// values by key, the totals and the fantasy-land flags nested as JSON texts of objects, and the hands as an
// object of hand texts by player. Each side reads its typed record from the form.

#include "records/Expected.h"
#include "records/TarrowindHand.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace records {

struct GameForm {
    // Every key but the hands; a nested value is held decoded, as the object its text holds.
    nlohmann::json fields = nlohmann::json::object();
    // Absent when the record holds no hands.
    std::optional<std::map<std::string, std::string>> hands;
};

// Strictly, a malformed nested value or hands object refuses the record; leniently it reads as absent, and a
// hand that is no text reads as an empty text.
Expected<GameForm> readGameForm(std::string_view text, Reading reading);
nlohmann::json gameFormJson(const GameForm& form);
std::string writeGameForm(const GameForm& form);

}
