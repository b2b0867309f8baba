#pragma once
// Shared by the bouquet, dinner and coin store tests: where the player touches on the bouquet level and
// a look at it inside a running session.
#include "game/scenes/levels/Scene_Bouquet.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace bouquet {

using Level = Scene_Bouquet;

// The picker is touched where the note board's is; the card button rests 30 below its home.
constexpr auto categorySpot = storetest::categorySpot<Level>;
constexpr auto itemSpot = storetest::itemSpot<Level>;
constexpr eng::Vec2 kCardButton{80, 353};
constexpr eng::Vec2 kFinish = Level::kFinishSpot;

// The card has told its story and the buttons have risen 12.7 s after the level was made.
constexpr double kIntroOver = 12.8;
// A choice flies for 1 s.
constexpr double kFlight = 1.0;
// The completion panel has come in 2.5 s after the finish, and grown in another 0.8 s.
constexpr double kPanelIn = 3.4;

enum Category { kPaper, kFlowers, kRibbon, kPattern };

inline Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

inline qa::Options options(const harness::TempFolder& folder,
                           std::vector<std::pair<std::string, int>> sets = {}) {
    return harness::optionsWithSaved(folder.path(), "Scene_Bouquet", std::move(sets));
}

inline void openCategory(qa::Session& s, int c) {
    storetest::openCategory<Level>(s, c);
}

// Opens category c and taps item n: a free or bought item has landed afterwards, a locked item's
// coin popup is at rest.
inline void chooseItem(qa::Session& s, int c, int n) {
    storetest::chooseItem<Level>(s, c, n, kFlight + 0.1);
}

// One free item of every category, then the card: the finish button shows.
inline void decorateAndTakeTheCard(qa::Session& s) {
    for (int c = 0; c < Level::kCategories; ++c) chooseItem(s, c, c % 2);
    s.tap(kCardButton);
    s.wait(kFlight + 0.1);
}

}  // namespace bouquet
