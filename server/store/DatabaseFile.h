#pragma once
// The SQLite database file on disk: private to the server's user (the file 0600, so its -wal
// and -shm are too, in a folder made 0700), and refused at once when the server cannot write it.

#include <string>

namespace store {

// Makes the missing folders and an empty file with private modes; throws DatabaseError, saying
// why, when the file or its folder exists but cannot be written.
void prepareDatabaseFile(const std::string& path);

}
