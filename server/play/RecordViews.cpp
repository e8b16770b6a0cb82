/*
 * Caches views in sixteen least-recently-used lists, each under its own lock. viewOf hashes the
 * key to a shard, takes the entry out with find, compares its texts and, when they differ, calls
 * make and stores the result with keep. No lock is held during the comparison or make, so two
 * threads that miss together both build the view and the later keep replaces the earlier.
 */
#include "server/play/RecordViews.h"

#include <algorithm>

namespace play {

namespace {

// Workers look views up at once; each shard has a lock of its own.
constexpr std::size_t SHARDS = 16;

// The game id's length first, so that no two pairs of ids make the same key.
std::string keyOf(const std::string& gameID, const std::string& viewer)
{
    // Game "12" with viewer "3" gives "2:123", while game "1" with viewer "23" gives "1:123".
    return std::to_string(gameID.size()) + ':' + gameID + viewer;
}

}

// The default 4096 gives 256 entries per shard. A capacity below 16 still leaves one per shard,
// since a limit of zero would evict each entry as it is added.
RecordViews::RecordViews(std::size_t capacity)
    : m_capacityPerShard(std::max<std::size_t>(1, capacity / SHARDS))
    , m_shards(SHARDS)
{
}

std::shared_ptr<const RecordView> RecordViews::viewOf(const std::string& gameID, const std::string& viewer,
    const std::string& gameData, const std::string& rules, const std::function<bool(const RecordView&)>& wantsText,
    const std::function<RecordView()>& make)
{
    const std::string key = keyOf(gameID, viewer);
    Shard& shard = shardOf(key);
    // The texts are compared outside the lock: a kept entry never changes.
    const std::shared_ptr<const Kept> kept = find(shard, key);
    // A view made without its text is rebuilt once wantsText asks for it, and the rebuilt one
    // takes its place.
    if (kept && kept->gameData == gameData && kept->rules == rules && (kept->view->text || !wantsText(*kept->view)))
        return kept->view;
    auto made = std::make_shared<const Kept>(Kept { gameData, rules, std::make_shared<const RecordView>(make()) });
    keep(shard, key, made);
    return made->view;
}

RecordViews::Shard& RecordViews::shardOf(const std::string& key)
{
    return m_shards[std::hash<std::string> {}(key) % m_shards.size()];
}

std::shared_ptr<const RecordViews::Kept> RecordViews::find(Shard& shard, const std::string& key)
{
    std::lock_guard lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    if (found == shard.byKey.end())
        return nullptr;
    // splice moves the node without invalidating its iterator, so byKey stays correct.
    shard.used.splice(shard.used.begin(), shard.used, found->second);
    return found->second->second;
}

void RecordViews::keep(Shard& shard, const std::string& key, std::shared_ptr<const Kept> kept)
{
    std::lock_guard lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    if (found != shard.byKey.end()) {
        found->second->second = std::move(kept);
        shard.used.splice(shard.used.begin(), shard.used, found->second);
        return;
    }
    shard.used.emplace_front(key, std::move(kept));
    shard.byKey.emplace(key, shard.used.begin());
    if (shard.used.size() > m_capacityPerShard) {
        // The map entry goes first because its key is read from the node that pop_back destroys.
        shard.byKey.erase(shard.used.back().first);
        shard.used.pop_back();
    }
}

}
