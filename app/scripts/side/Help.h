#pragma once
// Page 1 of the help tour.

#include "app/scripts/side/HelpPage.h"

namespace app {

class Help final : public HelpPage {
public:
    explicit Help(AppContext& context)
        : HelpPage(context, 1)
    {
    }
};

}
