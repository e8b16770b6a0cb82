#pragma once
// How the computer's tools write a row of a board: its cards joined by commas, "-" for none.

#include "server/game/Simulation.h"

#include <string>

namespace bench {

template <typename WriteCard>
std::string rowText(const server::game::SimRow& row, WriteCard writeCard)
{
    if (row.size == 0)
        return "-";
    std::string text;
    for (int index = 0; index < row.size; ++index) {
        if (index > 0)
            text += ',';
        text += writeCard(row.cards[index]);
    }
    return text;
}

}
