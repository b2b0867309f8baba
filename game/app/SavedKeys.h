#pragma once

// Every integer the game keeps between runs. Keys are case-sensitive: "coin" and "COINS" differ.
namespace keys {

inline constexpr const char* kCoin = "coin";        // coin balance
inline constexpr const char* kCoins = "COINS";      // credited by the reward scene, not yet in the balance
inline constexpr const char* kLevel = "level";      // level index 0..6 chosen on the map
inline constexpr const char* kDay = "DAY";          // bonus days collected, 0..7
inline constexpr const char* kArrval = "ARRVAL";    // bonuses collected; index into the bonus thresholds
inline constexpr const char* kDbcount = "DBCOUNT";  // days counted towards the next bonus
inline constexpr const char* kLastDay = "LASTDAY";  // yyyymmdd of the last day counted into DBCOUNT
inline constexpr const char* kHighestScoreTools = "HighestScoreTools";  // read by the mini-game only
inline constexpr const char* kMode = "mode";                            // read by the mini-game only

// Decoration items are saved under their own names ("note1", "blush3", "crown12", ...): 0 = not
// bought, the price paid once bought.

}  // namespace keys
