#pragma once
// What the games lists show of a game's stored round record for one player, kept per game and player
// for as long as the stored record and the game's rules text stay the same. A list read again, as
// the app reads it over and over, then parses only the records that changed since.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace play {

struct RecordView {
    std::string state;                   // the record's m_gameState, "" while the round is played
    std::optional<std::string> whosTurn; // absent until the invitation is accepted
    std::optional<std::string> text;     // the record as the player may see it, when it was asked for
};

class RecordViews {
public:
    // Keeps at most about `capacity` views, dropping the least lately used.
    explicit RecordViews(std::size_t capacity = 4096);

    // The view of the stored `gameData` under `rules` for `viewer`: the one kept when it was made
    // from the same texts and has its text if `wantsText` asks for it, else `make()`, which is kept.
    std::shared_ptr<const RecordView> viewOf(const std::string& gameID, const std::string& viewer,
        const std::string& gameData, const std::string& rules, const std::function<bool(const RecordView&)>& wantsText,
        const std::function<RecordView()>& make);

private:
    struct Kept {
        std::string gameData;
        std::string rules;
        std::shared_ptr<const RecordView> view;
    };
    struct Shard {
        std::mutex mutex;
        std::list<std::pair<std::string, std::shared_ptr<const Kept>>> used; // the latest used first
        std::unordered_map<std::string, decltype(used)::iterator> byKey;
    };

    Shard& shardOf(const std::string& key);
    std::shared_ptr<const Kept> find(Shard& shard, const std::string& key);
    void keep(Shard& shard, const std::string& key, std::shared_ptr<const Kept> kept);

    std::size_t m_capacityPerShard;
    std::vector<Shard> m_shards;
};

}
