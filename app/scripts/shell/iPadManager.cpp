/*
 * Builds the wrapped default manager on the runtime passed in.
 */
#include "app/scripts/shell/iPadManager.h"

namespace app {

iPadManager::iPadManager(platform::Runtime& runtime)
    : m_defaultManager(runtime)
{
}

}
