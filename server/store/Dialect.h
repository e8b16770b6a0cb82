#pragma once
// The one place where the server's SQL (written as SQLite reads it, kept to what both engines
// accept) is turned into PostgreSQL's: placeholders ? and ?N become $N; LIKE becomes ILIKE
// (SQLite's LIKE ignores ASCII case); `column COLLATE NOCASE` becomes `lower(column) COLLATE "C"`;
// SUM(x) becomes CAST(SUM(x) AS BIGINT) (an integer, as SQLite sums integers); REAL becomes
// DOUBLE PRECISION, INTEGER becomes BIGINT (SQLite's integers are 64-bit) and
// INTEGER PRIMARY KEY an identity column. Text in quotes and comments is left as it is.

#include "server/store/Engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace store {

struct PostgresSql {
    std::string text;
    // Which parameters ($1 is index 0) the text uses; PostgreSQL must be told the type of the others.
    std::vector<bool> used;
};

PostgresSql toPostgres(std::string_view sqliteSql);

// What the engines spell differently, reading JSON texts kept in a column.
namespace json {

// 1 when `key` of the JSON object in `column` is true or the number 1, else 0.
std::string switchOn(EngineKind engine, const std::string& column, const char* key);
// A FROM item giving one row per member of the JSON object in `column`, as alias.key.
std::string members(EngineKind engine, const std::string& column, const std::string& alias);
// A condition: the member's value is an object.
std::string memberIsObject(EngineKind engine, const std::string& alias);
// The number under `field` of the member's object, or NULL.
std::string memberNumber(EngineKind engine, const std::string& alias, const char* field);

}

}
