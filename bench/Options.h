#pragma once
// The benchmarks' command-line options: `--name VALUE` numbers and texts, and bare `--flag`s.

#include <cstdlib>
#include <string_view>

namespace bench {

// The whole number after `name` on the command line when it is at least `least`, else `fallback`.
inline int numberOption(int argc, char** argv, std::string_view name, int fallback, int least = 1)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name && std::atoi(argv[i + 1]) >= least)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// The text after `name` on the command line, or null when it is not there.
inline const char* optionText(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return argv[i + 1];
    return nullptr;
}

inline bool flagOption(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] == name)
            return true;
    return false;
}

}
