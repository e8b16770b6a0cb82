#include "server/social/Records.h"

namespace social {

nlohmann::ordered_json ratio(std::int64_t part, std::int64_t count)
{
    if (count == 0)
        return 0;
    if (part % count == 0)
        return part / count;
    return double(part) / double(count);
}

nlohmann::ordered_json WinLossRecord::toJson() const
{
    nlohmann::ordered_json record;
    record["won"] = won;
    record["loss"] = loss;
    record["tie"] = tie;
    record["win_rate"] = ratio(won, won + loss + tie);
    if (points)
        record["points"] = *points;
    return record;
}

}
