#!/usr/bin/env bash
# Renders the game's main screens with the QA runner and puts them on one contact sheet.
#   tools/contact_sheet.sh [BUILD_DIR] [OUT_PNG]     (defaults: build, docs/contact-sheet.png)
# Needs ImageMagick's montage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/contact-sheet.png}
bin=$build/hosts/chalkstorm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=$work/shots
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run() {  # run NAME ARGS... < script
  "$bin" --headless --settings "$work/settings-$1" --shots "$shots" "${@:2}" >/dev/null 2>&1
}
printf 'wait 1.5\nshot splash\n' | run splash
printf 'wait 3\nshot loading\n' | run loading --start Scene_Loading --set level=99
run home --start Scene_Home --script "$root/tests/scenarios/menus_home_shots.qa"
run map --start Scene_Selection --script "$root/tests/scenarios/menus_map_shots.qa"
run bonus --start Scene_DailyBonus --set DAY=3 --set ARRVAL=3 --script "$root/tests/scenarios/menus_bonus_shots.qa"
run level1 --start Scene_Disturb_Teacher --script "$root/tests/scenarios/level1_playthrough.qa"
run level2 --start Scene_GirlCleanUp --script "$root/tests/scenarios/level2_playthrough.qa"
run level3 --start Scene_OutSideClass --script "$root/tests/scenarios/level3_playthrough.qa"
run level5 --start Scene_CarCleanup --script "$root/tests/scenarios/level5_playthrough.qa"
run level7 --start Scene_RoomCleanUp --script "$root/tests/scenarios/level7_playthrough.qa"
run bouquet --start Scene_Bouquet --script "$root/tests/scenarios/bouquet_playthrough.qa"
run dinner --start Scene_Dinner --script "$root/tests/scenarios/dinner_playthrough.qa"
run doctor --start Scene_Doctor --script "$root/tests/scenarios/doctor_playthrough.qa"
run minigame --start Scene_Experiment_5_MiniGame --seed 7 --script "$root/tests/scenarios/minigame_playthrough.qa"

cells=()
add() { cells+=(-label "$2" "$shots/$1.png"); }
add splash "splash"
add loading "loading"
add home_before_prank "home"
add home_prank "home: the prank"
add home_exit_popup "exit popup"
add map_pointer "level map"
add bonus_three_ticked "daily bonus"
add level1_story "level 1: story card"
add level1_wobble "level 1: tool bar"
add level1_sparkle "level 1: a task done"
add level1_explosion "level 1: cut-scene"
add level1_complete "completion panel"
add level1_noteboard_done "note board"
add level1_noteboard_coin_popup "coin popup"
add level1_noteboard_mini_store "mini store"
add level2_painting_half "level 2: the face mask"
add level3_hammer_swinging "level 3: schoolyard"
add doctor_tweezers_pinch "level 4: the doctor"
add minigame_four_boxes "mini-game"
add level5_showering_half "level 5: car wash"
add bouquet_card "level 6: bouquet"
add level7_dusting_half "level 7: dusting"
add dinner_back "dinner table"
mkdir -p "$(dirname "$out")"
montage "${cells[@]}" -font DejaVu-Sans -pointsize 18 -geometry 240x411+6+6 -tile 9x -background '#FFF1D6' \
  -depth 8 "$work/sheet.png"
mv "$work/sheet.png" "$out"
echo "$out"
