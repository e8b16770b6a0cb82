#pragma once
// Page 4 of the help tour.

#include "app/scripts/side/HelpPage.h"

namespace app {

class Help4 final : public HelpPage {
public:
    explicit Help4(AppContext& context)
        : HelpPage(context, 4)
    {
    }
};

}
