#pragma once
// The game rules' names for the card codes, which live with the records.

#include "records/Card.h"

namespace server::game {

using records::ACE;
using records::Card;
using records::CARD_BACK;
using records::JOKER;
using records::cardCode;
using records::isCardCode;
using records::isDealtCode;
using records::joinCodes;
using records::parseCard;
using records::rankText;
using records::splitCodes;

}
