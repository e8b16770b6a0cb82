// Runs bench/app_startup.sh on this build, so `./dev bench` prints the app's start-up figures too.

#include "BuildSettings.h"

#include <cstdlib>
#include <string>

int main()
{
    const std::string command = std::string("sh '") + buildsettings::SOURCE_DIR + "/bench/app_startup.sh' '"
        + buildsettings::BUILD_DIR + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
