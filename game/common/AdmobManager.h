#pragma once

namespace eng {
class Engine;
}

// The host's ad manager: each call reaches the host's static method of the same name, if it has one.
class AdmobManager {
public:
    static void ShowInterstitialAd(eng::Engine& engine);
    static void ShowBannerAd(eng::Engine& engine);
    static void HideBannerAd(eng::Engine& engine);
};
