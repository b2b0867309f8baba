/*
 * Forwards three ad requests to the host as a class name plus a method name, keeping no state and
 * reporting no result to the caller.
 */
#include "game/common/AdmobManager.h"

#include "engine/Engine.h"
#include "engine/services/HostBridge.h"

void AdmobManager::ShowInterstitialAd(eng::Engine& engine) {
    engine.host().callHostMethod("AdmobManager", "ShowInterstitialAd");
}
void AdmobManager::ShowBannerAd(eng::Engine& engine) {
    engine.host().callHostMethod("AdmobManager", "ShowBannerAd");
}
void AdmobManager::HideBannerAd(eng::Engine& engine) {
    engine.host().callHostMethod("AdmobManager", "HideBannerAd");
}
