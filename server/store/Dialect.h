#pragma once
// The one place where the server's SQL (written as SQLite reads it, kept to what both engines
// accept) is turned into PostgreSQL's: placeholders ? and ?N become $N; LIKE becomes ILIKE
// (SQLite's LIKE ignores ASCII case); `column COLLATE NOCASE` becomes `lower(column) COLLATE "C"`;
// REAL becomes DOUBLE PRECISION, INTEGER becomes BIGINT (SQLite's integers are 64-bit) and
// INTEGER PRIMARY KEY an identity column. Text in quotes and comments is left as it is.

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

}
