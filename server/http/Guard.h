#pragma once
// The check the server makes before any script runs.

#include "server/http/Config.h"
#include "server/http/Form.h"

namespace http {

// The form's `key` equals the configured request key (compared in constant time).
bool hasRequestKey(const Form& form, const Config& config);

}
