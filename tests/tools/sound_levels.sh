#!/usr/bin/env bash
# Checks how loud the built sounds are and how soon they start:  sound_levels.sh ASSETS_DIR SOUND_SOURCES_DIR
#
# Every recipe says what kind of sound it makes (`category voice|effect|payoff|music`, optionally
# with a level of its own). Each built mp3 is decoded as the game decodes it (gapless) and measured
# with ffmpeg's BS.1770 meter: its integrated loudness must lie in its kind's band, its true peak
# under -1 dBTP, and every sound but the music must start within 20 ms, so it is heard with the
# touch that plays it. Two sounds are held under others they play with: the music at least 12 LU
# under the quietest spoken line, and the done sparkle's chime at least 6 LU under every praise word
# (a praise word starts in the same frame). The bomb, a payoff, stays the loudest of the effects.
set -uo pipefail

if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
	echo "usage: $0 ASSETS_DIR SOUND_SOURCES_DIR" >&2
	exit 2
fi
assets=$1
sources=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../tools/sound/loudness.sh
. "$here/../../tools/sound/loudness.sh"

# kind | loudness band (LUFS) around its target; a recipe's own level gets +-1 LU around it.
declare -A LOWEST=([voice]=-17 [effect]=-22 [payoff]=-17 [music]=-35)
declare -A HIGHEST=([voice]=-15 [effect]=-18 [payoff]=-15 [music]=-33)
PEAK_LIMIT=-1     # dBTP
LATEST_LEAD=20    # ms
MUSIC_UNDER=12    # LU under the quietest spoken line
CHIME_UNDER=6     # LU under every praise word
CHIME=m_sparking

for tool in ffmpeg soxi; do
	if ! command -v "$tool" >/dev/null; then
		echo "needs '$tool' (Debian packages: ffmpeg sox)" >&2
		exit 2
	fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sound-levels.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() {
	passed=$((passed + 1))
	printf 'ok    %-18s %s\n' "$1" "$2"
}
fail() {
	failed=$((failed + 1))
	printf 'FAIL  %-18s %s\n' "$1" "$2"
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

declare -A lufs kind
names=()
for recipe in "$sources"/*.sound; do
	name=$(basename "$recipe" .sound)
	read -r cat own <<<"$(sed -n 's/^[[:space:]]*category[[:space:]]\{1,\}\([a-z]\{1,\}\)[[:space:]]*\(-[0-9.]*\)\{0,1\}.*/\1 \2/p' "$recipe" | head -n 1)"
	if [[ -z ${cat:-} || -z ${LOWEST[$cat]:-} ]]; then
		fail "$name" "its recipe says no kind of sound (category voice, effect, payoff or music)"
		continue
	fi
	file=$assets/$name.mp3
	if [[ ! -f $file ]]; then
		fail "$name" "missing: $file"
		continue
	fi
	wav=$work/$name.wav
	if ! ffmpeg -hide_banner -nostats -nostdin -y -i "$file" -c:a pcm_s16le "$wav" 2>/dev/null; then
		fail "$name" "does not decode: $file"
		continue
	fi
	if ! read -r level peak <<<"$(sound_loudness "$wav")" || ! lead=$(sound_lead_ms "$wav"); then
		fail "$name" "ffmpeg cannot measure $file"
		continue
	fi
	lo=${LOWEST[$cat]} hi=${HIGHEST[$cat]}
	if [[ -n ${own:-} ]]; then
		lo=$(awk -v t="$own" 'BEGIN { print t - 1 }')
		hi=$(awk -v t="$own" 'BEGIN { print t + 1 }')
	fi
	what="$cat $level LUFS (band $lo..$hi), peak $peak dBTP, lead $lead ms"
	if above "$lo" "$level" || above "$level" "$hi"; then
		fail "$name" "loudness out of its band: $what"
	elif ! above "$PEAK_LIMIT" "$peak"; then
		fail "$name" "peak not under $PEAK_LIMIT dBTP: $what"
	elif [[ $cat != music ]] && above "$lead" "$LATEST_LEAD"; then
		fail "$name" "starts late (more than $LATEST_LEAD ms): $what"
	else
		pass "$name" "$what"
	fi
	lufs[$name]=$level
	kind[$name]=$cat
	names+=("$name")
	rm -f "$wav"
done

# A sound held at least GAP LU under each of the others: under SOUND GAP WHY NAME...
under() {
	local sound=$1 gap=$2 why=$3 other worst=""
	shift 3
	[[ -n ${lufs[$sound]:-} ]] || return
	for other in "$@"; do
		[[ -n ${lufs[$other]:-} ]] || continue
		if [[ -z $worst ]] || above "${lufs[$worst]}" "${lufs[$other]}"; then worst=$other; fi
	done
	[[ -n $worst ]] || return
	if awk -v a="${lufs[$worst]}" -v b="${lufs[$sound]}" -v g="$gap" 'BEGIN { exit !(a - b >= g) }'; then
		pass "$sound" "${lufs[$sound]} LUFS, at least $gap LU under $worst (${lufs[$worst]}): $why"
	else
		fail "$sound" "${lufs[$sound]} LUFS is not $gap LU under $worst (${lufs[$worst]}): $why"
	fi
}

spoken=()
praise=()
effects=()
for name in "${names[@]}"; do
	grep -q '^[[:space:]]*speak[[:space:]]' "$sources/$name.sound" && spoken+=("$name")
	[[ $name == m_random_* ]] && praise+=("$name")
	[[ ${kind[$name]} == effect ]] && effects+=("$name")
done
for music in "${names[@]}"; do
	[[ ${kind[$music]} == music ]] && under "$music" "$MUSIC_UNDER" "the words stay clear over the music" "${spoken[@]}"
done
under "$CHIME" "$CHIME_UNDER" "the praise word that starts with it stays clear" "${praise[@]}"
loudest=""
for name in "${effects[@]}"; do
	if [[ -z $loudest ]] || above "${lufs[$name]}" "${lufs[$loudest]}"; then loudest=$name; fi
done
if [[ -n ${lufs[m_explosion]:-} && -n $loudest ]]; then
	if above "${lufs[m_explosion]}" "${lufs[$loudest]}"; then
		pass m_explosion "${lufs[m_explosion]} LUFS, louder than every effect (the loudest: $loudest, ${lufs[$loudest]})"
	else
		fail m_explosion "${lufs[m_explosion]} LUFS is not louder than $loudest (${lufs[$loudest]}): the bomb is the payoff"
	fi
fi

echo "sound levels: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
