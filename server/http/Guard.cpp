/*
 * Compares a form's key with the configured request key.
 */
#include "server/http/Guard.h"

#include <openssl/crypto.h>

namespace http {

bool hasRequestKey(const Form& form, const Config& config)
{
    const std::string& key = form.get("key");
    // The sizes must match first, because CRYPTO_memcmp reads key.size() bytes from both.
    return key.size() == config.requestKey.size() && CRYPTO_memcmp(key.data(), config.requestKey.data(), key.size()) == 0;
}

}
