/*
 * Turns a games list, handed over as JSON or parsed from a reply body, into an ordered queue and
 * yields the waiting games one at a time. Both builders drop entries whose id gameIDOf rejects.
 * The shown flag on each entry is the sole record of progress, so getNextGame never yields the
 * same entry twice.
 */
#include "app/scripts/table/NextGameQueue.h"

#include "app/scripts/table/TableTexts.h"

namespace app {

std::optional<std::string> gameIDOf(const nlohmann::json& value)
{
    if (value.is_string() && !value.get_ref<const std::string&>().empty())
        return value.get<std::string>();
    // Fractions, null and the empty text give no id; the number 42 and the text "42" both give
    // "42".
    if (value.is_number_integer())
        return value.dump();
    return std::nullopt;
}

NextGameQueue NextGameQueue::fromParams(const nlohmann::json& list)
{
    NextGameQueue queue;
    if (!list.is_array())
        return queue;
    for (const auto& item : list) {
        if (!item.is_object())
            continue;
        auto gameID = gameIDOf(item.value("gameID", nlohmann::json()));
        if (!gameID)
            continue;
        // Only an entry marked exactly false still waits to be shown.
        auto shown = item.find("shown");
        bool waiting = shown != item.end() && *shown == false;
        queue.m_entries.push_back({ *gameID, item.value("roundID", nlohmann::json()), !waiting });
    }
    return queue;
}

NextGameQueue NextGameQueue::fromListReply(const std::string& body)
{
    NextGameQueue queue;
    // With exceptions switched off, a malformed body parses to a discarded value, which is no
    // array and so gives an empty queue.
    nlohmann::json list = nlohmann::json::parse(body, nullptr, false);
    if (!list.is_array())
        return queue;
    for (const auto& item : list) {
        if (!item.is_object())
            continue;
        auto gameID = gameIDOf(item.value("game_id", nlohmann::json()));
        nlohmann::json round = item.value("current_round", nlohmann::json());
        if (!gameID || !roundNumber(round))
            continue;
        queue.m_entries.push_back({ *gameID, round, false });
    }
    return queue;
}

void NextGameQueue::markShown(const std::string& gameID)
{
    // Runs through the whole list, since the same id may be queued more than once.
    for (auto& entry : m_entries) {
        if (entry.gameID == gameID)
            entry.shown = true;
    }
}

std::optional<NextGameEntry> NextGameQueue::getNextGame()
{
    for (auto& entry : m_entries) {
        if (!entry.shown) {
            entry.shown = true;
            return entry;
        }
    }
    return std::nullopt;
}

}
