/*
 * Maps lifecycle event and touch phase values to fixed strings. Neither switch has a default, so a
 * compiler can warn about an enumerator left without a name; values outside the enum give
 * "unknown".
 */
#include "platform/Events.h"
#include "platform/Touch.h"

namespace platform {

const char* systemEventName(SystemEventType type)
{
    switch (type) {
    case SystemEventType::Exit: return "applicationExit";
    case SystemEventType::Suspend: return "applicationSuspend";
    case SystemEventType::Resume: return "applicationResume";
    case SystemEventType::Open: return "applicationOpen";
    }
    return "unknown";
}

const char* phaseName(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
    }
    return "unknown";
}

}
