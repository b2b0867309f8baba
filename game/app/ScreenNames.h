#pragma once
#include <string_view>

// Every screen of the game by its class name. Call sites name a screen through these constants, so a
// mistyped name does not compile instead of silently creating nothing.
struct ScreenName {
    const char* text;
    constexpr std::string_view view() const { return text; }
    friend constexpr bool operator==(ScreenName a, ScreenName b) { return a.view() == b.view(); }
};

namespace screens {

inline constexpr ScreenName kSplash{"Scene_Splash"};
inline constexpr ScreenName kLoading{"Scene_Loading"};
inline constexpr ScreenName kHome{"Scene_Home"};
inline constexpr ScreenName kSelection{"Scene_Selection"};
inline constexpr ScreenName kDailyBonus{"Scene_DailyBonus"};
inline constexpr ScreenName kRewardVideo{"Reward_Video"};
inline constexpr ScreenName kDisturbTeacher{"Scene_Disturb_Teacher"};
inline constexpr ScreenName kNoteBoard{"Scene_Disturb_Teacher_Pop"};
inline constexpr ScreenName kGirlCleanUp{"Scene_GirlCleanUp"};
inline constexpr ScreenName kOutSideClass{"Scene_OutSideClass"};
inline constexpr ScreenName kDoctor{"Scene_Doctor"};
inline constexpr ScreenName kMiniGame{"Scene_Experiment_5_MiniGame"};
inline constexpr ScreenName kCarCleanup{"Scene_CarCleanup"};
inline constexpr ScreenName kBouquet{"Scene_Bouquet"};
inline constexpr ScreenName kRoomCleanUp{"Scene_RoomCleanUp"};
inline constexpr ScreenName kDinner{"Scene_Dinner"};

inline constexpr ScreenName kAll[] = {
    kSplash,      kLoading,      kHome,   kSelection, kDailyBonus, kRewardVideo, kDisturbTeacher, kNoteBoard,
    kGirlCleanUp, kOutSideClass, kDoctor, kMiniGame,  kCarCleanup, kBouquet,     kRoomCleanUp,    kDinner};

// The map's levels by saved index 0..6.
inline constexpr ScreenName kLevels[] = {kDisturbTeacher, kGirlCleanUp, kOutSideClass, kDoctor,
                                         kCarCleanup,     kBouquet,     kRoomCleanUp};

}  // namespace screens
