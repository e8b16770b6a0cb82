#pragma once
// How a received password digest is kept: PBKDF2-HMAC-SHA256 with a salt of its own, written as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" so the iteration count can change later.

#include <string>
#include <string_view>

namespace accounts {

std::string hashPassword(std::string_view digest, int iterations);
// False for a record that does not parse.
bool verifyPassword(std::string_view digest, std::string_view record);
// The work of one verification at `iterations` with nothing to compare, so that a login for an
// address no account has takes as long as one with a wrong password.
void spendVerifyWork(std::string_view digest, int iterations);

}
