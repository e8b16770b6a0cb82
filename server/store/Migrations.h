#pragma once
// The schema as numbered steps, the same on both engines. Each step runs once, in its own
// transaction, when the server starts, one starting instance at a time; the engine records the
// last step applied (SQLite's user_version, PostgreSQL's schema_version table). Append new steps to the list in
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
    // Only where the engines must be told apart (reading stored JSON): PostgreSQL's text.
    std::string postgresSql {};
};

const std::vector<Migration>& migrations();

// Applies the steps above the database's version; refuses a database made by a newer server.
void migrate(Database& db, const std::vector<Migration>& steps = migrations());

}
