#pragma once
// The schema as numbered steps. Each step runs once, in its own transaction, when the server
// starts; PRAGMA user_version records the last step applied. Append new steps to the list in
// Migrations.cpp with the next number; never edit a step that has shipped.

#include "server/store/Database.h"

#include <string>
#include <vector>

namespace store {

// The computer opponent's account, made by step 1. It has no password, so it can never log in.
inline constexpr const char* COMPUTER_PLAYER_ID = "computer";

struct Migration {
    int number;
    std::string sql;
};

const std::vector<Migration>& migrations();

// Applies the steps above the database's version; refuses a database made by a newer server.
void migrate(Database& db, const std::vector<Migration>& steps = migrations());

}
