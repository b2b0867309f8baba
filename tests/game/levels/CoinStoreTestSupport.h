#pragma once
// Shared by the coin store, reward video, note board and bouquet tests: where the player touches a
// decoration screen (the note board unless another is named), a look at the note board inside a
// running session, and the saved settings as a fresh start would see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/SettingsStore.h"
#include "game/scenes/levels/CoinStore.h"
#include "game/scenes/levels/Scene_Disturb_Teacher_Pop.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace storetest {

using Board = Scene_Disturb_Teacher_Pop;

// Touch points: category buttons at rest (30 below their homes), item buttons, popup buttons.
template <class Screen = Board>
eng::Vec2 categorySpot(int c) {
    return Screen::kCategoryHomes[c] - eng::Vec2{0, 30};
}
template <class Screen = Board>
eng::Vec2 itemSpot(int n) {
    return Screen::kItemSpots[n];
}
// The coin popup (360 x 300) rests at (320, 548): its buttons sit at (100, 58) and (260, 58) inside it.
constexpr eng::Vec2 kBuy{240, 456};
constexpr eng::Vec2 kCancel{400, 456};
constexpr eng::Vec2 kStoreVideo{320, 668};
constexpr eng::Vec2 kStoreHint{320, 468};
constexpr eng::Vec2 kStoreClose{610, 808};
constexpr eng::Vec2 kReturn{120, 978};

// The category buttons have dropped in 1 s + 3 x 0.3 s + 0.6 s after creation.
constexpr double kIntroOver = 2.6;
// A popup brought in by MyClass::buyCoins / miniGameBtn is at rest after 1 s.
constexpr double kPopupIn = 1.0;

using harness::topLayer;

inline Board* board(qa::Session& s) {
    return topLayer<Board>(s);
}

// The saved values a new run would read, straight from the settings folder.
inline int savedOnDisk(const std::filesystem::path& folder, const std::string& key, int def = 0) {
    eng::SettingsStore store(folder, [](const std::string&) {});
    return store.getInt(key, def);
}

// The note board, its intro over, with the given saved values.
inline qa::Options boardOptions(const std::filesystem::path& folder,
                                std::vector<std::pair<std::string, int>> sets = {}) {
    return harness::optionsWithSaved(folder, "Scene_Disturb_Teacher_Pop", std::move(sets));
}

template <class Screen = Board>
void openCategory(qa::Session& s, int c) {
    s.tap(categorySpot<Screen>(c));
    s.frames(1);
}

// Opens category c and taps item n, then waits `settle` seconds: by default until a locked item's
// popup is at rest.
template <class Screen = Board>
void chooseItem(qa::Session& s, int c, int n, double settle = kPopupIn + 0.05) {
    openCategory<Screen>(s, c);
    s.tap(itemSpot<Screen>(n));
    s.wait(settle);
}

// Lines of the trace that are settings writes ("save coin 50").
inline std::vector<std::string> saves(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : harness::eventsStartingWith(s, "save ")) out.push_back(e.text);
    return out;
}

// The moments a decoration level's buttons wait through, each with the way it ends: a choice flying
// to the decoration, the coin popup of a locked item, the mini store offered for too few coins. Item 2
// is locked on a fresh start and the player has no coins.
struct WaitingMoment {
    const char* name;
    void (*begin)(qa::Session&);
    void (*end)(qa::Session&);
};
inline void PrintTo(const WaitingMoment& m, std::ostream* os) {
    *os << m.name;
}

template <class Screen = Board>
std::vector<WaitingMoment> waitingMoments() {
    return {
        {"choiceFlying", [](qa::Session& s) { chooseItem<Screen>(s, 1, 0, 0.3); },
         [](qa::Session& s) { s.wait(1.0); }},
        {"coinPopupOpen", [](qa::Session& s) { chooseItem<Screen>(s, 1, 2); },
         [](qa::Session& s) {
             s.tap(kCancel);
             s.frames(1);
         }},
        {"coinPopupComingIn", [](qa::Session& s) { chooseItem<Screen>(s, 1, 2, 0.2); },
         [](qa::Session& s) {
             s.wait(kPopupIn);
             s.tap(kCancel);
             s.frames(1);
         }},
        {"miniStoreOpen",
         [](qa::Session& s) {
             chooseItem<Screen>(s, 1, 2);
             s.tap(kBuy);
             s.wait(kPopupIn + 0.05);
         },
         [](qa::Session& s) {
             s.tap(kStoreClose);
             s.frames(1);
         }},
    };
}

}  // namespace storetest
