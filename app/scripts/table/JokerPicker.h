#pragma once
// The panel on which the player picks the card the joker stands for: a suit and a value stepper, a preview
// of the card and the confirm button. It cannot be cancelled.

#include "app/scripts/table/TableMeasurements.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Group;
class Primitive;
class Runtime;
}

namespace app {

class DeckImages;
class Measurer;

// Suit stepper 1 to 4: "H", "S", "D", "C"; value stepper 2 to 14: "2" … "10", "J", "Q", "K", "A".
std::string suitForStepper(int value);
std::string rankForStepper(int value);

class JokerPicker {
public:
    JokerPicker(platform::Runtime& runtime, const TableMeasurements& measurements, const Measurements& chrome,
        const Measurer& measurer, DeckImages& deck);

    // Builds the panel in `parent`; `onConfirm` gets the chosen code once.
    // keepClearAbove: the bottom of the player's own board, which the panel leaves in sight (0: no need).
    void show(const std::shared_ptr<platform::Group>& parent, std::function<void(const std::string&)> onConfirm,
        double keepClearAbove = 0);
    const std::string& code() const { return m_code; }
    const std::shared_ptr<platform::Group>& panel() const { return m_panel; }
    void removeSelf();

private:
    void showPreview();

    platform::Runtime& m_runtime;
    const TableMeasurements& m_measurements;
    const Measurements& m_chrome;
    const Measurer& m_measurer;
    DeckImages& m_deck;
    std::string m_suit { "H" };
    std::string m_rank { "A" };
    std::string m_code { "AH" };
    std::shared_ptr<platform::Group> m_panel;
    std::shared_ptr<platform::Primitive> m_preview;
    double m_previewLeft { 0 };
    double m_previewCentreY { 0 };
    bool m_confirmed { false };
};

}
