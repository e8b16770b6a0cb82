/*
 * Passes texts to analytics when it is present and turns JSON values into display text.
 */
#include "app/scripts/side/SideSupport.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app::side {

void track(AppContext& context, const std::string& text)
{
    if (context.state().m_analytics)
        context.state().m_analytics->track(text);
}

std::string textAsSent(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Integers are written out directly, so a long one keeps every digit instead of losing some in
    // a double.
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number())
        return shortestNumber(value.get<double>());
    return "";
}

}
