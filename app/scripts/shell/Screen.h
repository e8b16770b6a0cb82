#pragma once
// The base of every screen: a scene built with the app's context, keeping its chrome in `m_listHelper`.

#include "app/scripts/shell/ListHelper.h"
#include "platform/Scene.h"

#include <memory>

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
    AppContext& m_context;
    std::unique_ptr<ListHelper> m_listHelper;
};

}
