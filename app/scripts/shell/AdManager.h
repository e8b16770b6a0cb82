#pragma once
// The fixed points at which the screens would show advertising.

namespace app {

class AdManager {
public:
    virtual ~AdManager() = default;
    virtual void initialize() = 0;
    virtual void showBigAd() = 0;
    virtual void showBannerAd() = 0;
    virtual void hideAd() = 0;
};

// The installed ad manager: every call is answered by doing nothing.
class NoAdManager final : public AdManager {
public:
    void initialize() override { }
    void showBigAd() override { }
    void showBannerAd() override { }
    void hideAd() override { }
};

}
