#pragma once
// The game rules' names for the records' value-or-refusal type.

#include "records/Expected.h"

namespace server::game {

using records::Expected;
using records::Failure;
using records::fail;

}
