#pragma once
// The base of every screen: a scene built with the app's context, keeping its chrome in `m_listHelper`.

#include "app/scripts/shell/ListHelper.h"
#include "platform/DisplayObject.h"
#include "platform/Scene.h"

#include <memory>
#include <vector>

namespace app {

class AppContext;

class Screen : public platform::Scene {
public:
    explicit Screen(AppContext& context)
        : m_context(context)
    {
    }

    // Absent while the screen is not shown; the request function stops its spinner after the last failure.
    ListHelper* listHelper() const { return m_listHelper.get(); }

protected:
    // Takes what a screen drew off the stage and forgets it.
    static void removeDisplayObjects(std::vector<std::shared_ptr<platform::DisplayObject>>& objects)
    {
        for (auto& object : objects)
            object->removeSelf();
        objects.clear();
    }
    // Releases the chrome; the request function then sees that this screen was left.
    void releaseListHelper()
    {
        if (m_listHelper)
            m_listHelper->cleanup();
        m_listHelper.reset();
    }

    AppContext& m_context;
    std::unique_ptr<ListHelper> m_listHelper;
};

}
