/*
 * Derives layout sizes from the runtime's content size, asked anew on each call so that no stale
 * size is kept.
 */
#include "app/scripts/shell/DefaultManager.h"

#include "platform/Runtime.h"

namespace app {

DefaultManager::DefaultManager(platform::Runtime& runtime)
    : m_runtime(runtime)
{
}

void DefaultManager::exitApp()
{
    m_runtime.exitApp();
}

TextBoxBox DefaultManager::getTextBoxMeasurements(const ButtonBox& button) const
{
    return textBoxFor(button, m_runtime.contentSize().width);
}

double DefaultManager::getRowHeight() const
{
    // 76.8 for a content height of 480.
    return 0.16 * m_runtime.contentSize().height;
}

}
