#pragma once
// Touch events: one finger (the mouse in the window), delivered top-down through visible objects.

#include <memory>

namespace platform {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* phaseName(TouchPhase phase);

struct TouchEvent {
    TouchPhase phase { TouchPhase::Began };
    double x { 0 }; // content coordinates
    double y { 0 };
    double xStart { 0 }; // where this touch began
    double yStart { 0 };
    int id { 0 }; // one number per touch, from began to ended or cancelled
    std::shared_ptr<DisplayObject> target {}; // the object whose handler runs
};

struct TapEvent {
    double x { 0 };
    double y { 0 };
    int numTaps { 1 };
    std::shared_ptr<DisplayObject> target {};
};

}
