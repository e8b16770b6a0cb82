#pragma once
// The game rules' names for the hand record, which lives with the records.

#include "records/TarrowindHand.h"
#include "server/game/Card.h"
#include "server/game/Expected.h"

namespace server::game {

using records::BOARD_SIZE;
using records::HandType;
using records::ROW_CAPACITY;
using records::rowKey;
using records::TarrowindHand;
using enum records::HandType;

}
