#pragma once
// The weights of the mis-set risk model, made by
//   computer_positions --header MissetRiskWeights.h --default default-0.txt,default-5000.txt --joker joker-0.txt
// from positions written by
//   computer_positions --play default-D.txt --rules Default --rounds 10000 --alternatives --first-deal D (D 0 and 5000), and joker-0.txt the same with --rules 'Wild Joker ' --first-deal 0, by the computer before it used this model
// Logistic regressions fitted on four fifths of the deals; do not edit by hand.

#include "server/game/MissetRisk.h"

namespace server::game {

inline constexpr RiskWeights DEFAULT_RISK_WEIGHTS {
    -1.86702, -0.469926, -0.87799, -1.22251, -1.47902, 0,
    1.0804, 1.80382, 0.622914, 1.2345, -0.0818154, -0.352731,
    -2.39753, -0.297449, 0.401368, 0.340585, 2.72664, 0.650931,
    1.55123, 0.279596, 0.0789632, 0.780913, -1.07757, 0.799068,
    0.178619, -0.155563, -0.00697802, -0.856782, -0.0557578, 0,
    0, 0.0416877, 0.0834688, 0.970167
};

inline constexpr RiskWeights JOKER_RISK_WEIGHTS {
    -2.17301, -0.400818, -0.771404, -1.08544, -1.26212, 0,
    0.481815, 1.39724, 0.381502, 1.38204, 0.291826, -0.215267,
    -2.59285, -0.0126357, 0.313982, -0.00356342, 3.13668, 0.595644,
    1.44676, 0.280534, 0.0411831, 0.550612, -1.0862, 0.665203,
    0.193302, -0.218156, 0.159772, -0.218297, -0.0186463, 0.201285,
    0.216845, 0.0582645, 0.0426979, 1.05979
};

}
