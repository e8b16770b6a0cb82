#pragma once
// Page 3 of the help tour.

#include "app/scripts/side/HelpPage.h"

namespace app {

class Help3 final : public HelpPage {
public:
    explicit Help3(AppContext& context)
        : HelpPage(context, 3)
    {
    }
};

}
