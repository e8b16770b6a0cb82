#pragma once
// Page 5 of the help tour.

#include "app/scripts/side/HelpPage.h"

namespace app {

class Help5 final : public HelpPage {
public:
    explicit Help5(AppContext& context)
        : HelpPage(context, 5)
    {
    }
};

}
