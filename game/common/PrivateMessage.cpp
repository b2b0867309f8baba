/*
 * Turns message texts into host actions: store pages open as links, ad requests go to the host
 * bridge. Matching is by exact, case-sensitive text, so a sender's spelling must agree with the
 * chain below, and nothing tells the sender whether a text matched.
 */
#include "game/common/PrivateMessage.h"

#include "engine/Engine.h"
#include "engine/services/HostBridge.h"
#include "engine/services/Trace.h"
#include "game/common/AdmobManager.h"

namespace store {
std::string appDetailsLink() {
    return std::string("https://play.google.com/store/apps/details?id=") + kPackageId;
}
std::string developerLink() {
    return std::string("https://play.google.com/store/apps/developer?id=") + kDeveloperId;
}
}  // namespace store

void privateMessage(eng::Engine& engine, const std::string& text) {
    // Recorded before matching, so texts without an action show up in the trace too.
    engine.trace().event("host", text);
    if (text == "rateUs") {
        engine.openLink(store::appDetailsLink());
    } else if (text == "moreGames") {
        engine.openLink(store::developerLink());
    } else if (text == "cacheSlot1") {
        // Preloading calls the host directly on another class; showing and hiding go through
        // AdmobManager.
        engine.host().callHostMethod("AppActivity", "preloadInterstitialAd");
    } else if (text == "showSlot1") {
        AdmobManager::ShowInterstitialAd(engine);
    } else if (text == "showSlotB") {
        AdmobManager::ShowBannerAd(engine);
    } else if (text == "hideSlotB") {
        AdmobManager::HideBannerAd(engine);
    }
    // Everything else ("promo", "loadBanners", "showSlotBT", "icon1", ...) has no host action.
}
