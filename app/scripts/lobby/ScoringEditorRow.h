#pragma once
// The rows of the rules viewer and editor, built from one rules record, and the record an edit gives.

#include "records/ScoringRules.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class EditorRowKind { Number, OnOff, Threshold, Header, Category };

inline constexpr int EDITOR_MAXIMUM = 100;

struct ScoringEditorRow {
    std::string name;
    // The set's value for the row; null when the set lacks its key.
    nlohmann::json defaultValue;
    std::string variable;
    std::string variableExtra;
    int min { 0 };
    EditorRowKind kind { EditorRowKind::Number };
    bool shortHand { false };

    bool hasVariable() const { return !variable.empty(); }
    const std::vector<HandThreshold>& thresholds() const;
    // The descriptor as the row carries it.
    nlohmann::json toJson() const;
};

// Values the player chose during one visit, by row position.
using ChosenValues = std::map<size_t, nlohmann::json>;

// Empty unless the record is an object holding an object under `m_ShortPairs`.
std::vector<ScoringEditorRow> buildEditorRows(const nlohmann::json& rules);

// The value chosen for the row, else its default.
nlohmann::json currentValue(const std::vector<ScoringEditorRow>& rows, const ChosenValues& chosen, size_t index);

// On for true, 1 and the text "true".
bool isYes(const nlohmann::json& value);
// A number in its shortest form, a text as sent, anything else as "0".
std::string numberText(const nlohmann::json& value);
// Where a stepper over the number starts, before it clamps it to its bounds.
int stepperStart(const nlohmann::json& value);
// The 1-based position of the entry holding this hand, none when no entry does.
std::optional<int> thresholdPosition(const std::vector<HandThreshold>& list, const nlohmann::json& hand);

// The record saved from the editor: every row's value, the two top-row objects, and `m_default` 0.
nlohmann::json editedRules(const std::vector<ScoringEditorRow>& rows, const ChosenValues& chosen);

}
