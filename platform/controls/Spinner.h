#pragma once
// The busy spinner: a wheel that turns while running. Unlike the other controls its x and y name its
// centre, so it can be centred on a point and scaled about it.

#include "platform/Timers.h"
#include "platform/controls/ControlSupport.h"

#include <memory>

namespace platform {

class Image;

struct SpinnerOptions {
    double size { 48 }; // the spinner's natural side
};

class Spinner : public Control {
public:
    static std::shared_ptr<Spinner> create(Runtime& runtime, const SpinnerOptions& options = {});

    void start();
    void stop();
    bool isRunning() const;
    // The wheel's turn in degrees, for tests that watch it move.
    double angle() const;

private:
    explicit Spinner(Runtime& runtime);
    void build(double size);
    bool touch(const TouchEvent&) override { return false; }

    std::shared_ptr<Image> m_wheel;
    TimerHandle m_timer;
};

}
