/*
 * Turns an image by a fixed angle on a repeating timer while the spinner runs. create() makes the
 * wheel before handing the spinner out, start() does nothing if a timer is already going, and
 * stop() cancels it and clears the handle. Whether it runs is asked of the runtime's timers as
 * well as the handle.
 */
#include "platform/controls/Spinner.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"

#include <cmath>

namespace platform {

namespace {
// One spoke of twelve per tick, so the wheel seems to turn without blurring.
constexpr int64_t TICK_MS = 80;
constexpr double TICK_DEGREES = 30;
}

std::shared_ptr<Spinner> Spinner::create(Runtime& runtime, const SpinnerOptions& options)
{
    auto made = std::shared_ptr<Spinner>(new Spinner(runtime));
    made->build(options.size);
    return made;
}

Spinner::Spinner(Runtime& runtime)
    : Control(runtime)
{
}

void Spinner::build(double size)
{
    setLogger(runtime().logger());
    m_wheel = runtime().display().newImage(self(), currentTheme(runtime()).spinner, size, size);
    m_wheel->setPosition(0, 0);
}

void Spinner::start()
{
    if (isRunning())
        return;
    // A strong pointer in the callback would let the timer keep the spinner alive.
    std::weak_ptr<Spinner> weak = std::static_pointer_cast<Spinner>(shared_from_this());
    // A spinner dropped while running ends its own timer at the next tick.
    auto handle = std::make_shared<TimerHandle>();
    Runtime* owner = &runtime();
    // The timer's handle is known only once startTimer returns, so the callback shares a holder
    // that is filled in afterwards.
    m_timer = runtime().startTimer(
        TICK_MS,
        [weak, handle, owner] {
            auto spinner = weak.lock();
            if (!spinner) {
                owner->cancelTimer(*handle);
                return;
            }
            // The angle wraps: 330 plus 30 gives 0, not 360.
            spinner->m_wheel->setRotation(std::fmod(spinner->m_wheel->rotation() + TICK_DEGREES, 360));
        },
        TimerMode::Repeat);
    *handle = m_timer;
}

void Spinner::stop()
{
    if (isRunning())
        runtime().cancelTimer(m_timer);
    m_timer = {};
}

bool Spinner::isRunning() const { return m_timer.isValid() && runtime().timers().isRunning(m_timer); }

double Spinner::angle() const { return m_wheel->rotation(); }

}
