#pragma once
// Page 2 of the help tour.

#include "app/scripts/side/HelpPage.h"

namespace app {

class Help2 final : public HelpPage {
public:
    explicit Help2(AppContext& context)
        : HelpPage(context, 2)
    {
    }
};

}
