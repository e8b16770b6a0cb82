#pragma once
// The rate prompt's bookkeeping in the device settings file: one count of reached starts per client version.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app::RatePrompt {

std::string countKey(int version);
std::string markKey(int version);

// The stored count taken as a number: a JSON number or a text holding one; anything else gives no count.
std::optional<double> readCount(const nlohmann::json& settings, int version);

struct Step {
    nlohmann::json newCount;
    bool showAlert { false };
};

// What one reached start stores under the count key and whether it shows the rate alert.
Step nextStep(const nlohmann::json& settings, int version);

}
