#include "Pictures.h"

bool drawRulesPictures(const std::filesystem::path&)
{
    return true;
}
