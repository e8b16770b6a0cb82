#pragma once
// Made by bench_computer_positions --header /tmp/risk/w3.h --default /tmp/risk/default1.txt --joker /tmp/risk/joker0.txt
// from the positions that bench_computer_positions --play wrote for each rules set; do not edit by hand.

#include "server/game/MissetRisk.h"

namespace server::game {

inline constexpr RiskWeights DEFAULT_RISK_WEIGHTS {
    -2.50398, -0.507364, -0.943802, -1.27473, -1.45724, 0,
    1.4948, 1.46108, 0.413484, -0.665013, -2.42024, -0.652856,
    0.595568, -0.841967, 1.70059, -0.0177664, 0.323178, 2.05878,
    0.55888, -0.109324, 0.449797, 0.030451, 0.180052, -0.938923,
    -0.865322, 0, 0, 0.0907632, 0.132725, 0.83482
};

inline constexpr RiskWeights JOKER_RISK_WEIGHTS {
    -2.50715, -0.423442, -0.769718, -1.03474, -1.16794, 0,
    -0.189777, 1.59147, 0.126236, -0.923585, -1.71785, -0.300785,
    0.134583, 0.3774, 1.05341, -0.199606, -0.109565, 1.96361,
    -0.847609, 1.28034, 0.201268, 0.0750629, 0.42668, -0.815449,
    -0.105015, 0.562946, 0.057108, 0.0159385, -0.077815, 1.05669
};

inline constexpr RiskWeights PINEAPPLE_RISK_WEIGHTS {
    -4, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0
};

}
