#pragma once
// The game rules' names for the records' JSON readers and writer.

#include "records/JsonText.h"

namespace server::game {

using records::dumpJson;
using records::isSwitchOn;
using records::parseObject;
using records::wholeNumber;

}
