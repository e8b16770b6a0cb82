#pragma once
// A value between two bounds with a "-" half and a "+" half; a tap on a half steps by one and stops at
// the bound. Its content spans (0, 0) to (width, height); the halves are named "-" and "+".

#include "platform/controls/ControlSupport.h"

#include <functional>
#include <memory>

namespace platform {

class Image;
class Rect;

struct StepperOptions {
    double width { 0 }; // 0: the picture's natural size
    double height { 0 };
    int minimumValue { 0 };
    int maximumValue { 100 };
    int initialValue { 0 };
};

enum class StepperPhase { Increment, Decrement };

struct StepperEvent {
    StepperPhase phase { StepperPhase::Increment };
    int value { 0 }; // the new value
    std::shared_ptr<DisplayObject> target {};
};

class Stepper : public Control {
public:
    static std::shared_ptr<Stepper> create(Runtime& runtime, const StepperOptions& options);

    int value() const { return m_value; }
    // Clamped to the bounds; tells no listener.
    void setValue(int value);
    int minimumValue() const { return m_minimum; }
    int maximumValue() const { return m_maximum; }

    // A step happened; a tap on a half at its bound changes nothing and is not reported.
    std::function<void(const StepperEvent&)> onPress;

private:
    Stepper(Runtime& runtime, const StepperOptions& options);
    void build(double width, double height);
    bool touch(const TouchEvent& event) override;
    int halfAt(const TouchEvent& event) const; // -1, +1, or 0 off the stepper
    void showPressed(int half);
    void step(int delta);
    void showBounds();

    int m_minimum;
    int m_maximum;
    int m_value;
    int m_pressedHalf { 0 };
    std::shared_ptr<Image> m_minus;
    std::shared_ptr<Image> m_plus;
    std::shared_ptr<Rect> m_minusArea;
    std::shared_ptr<Rect> m_plusArea;
};

}
