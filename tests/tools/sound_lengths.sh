#!/usr/bin/env bash
# Checks the built game sounds:  sound_lengths.sh ASSETS_DIR
#
# Every sound the game plays must be there, decode, be neither silent nor
# clipped, and fit the moment it plays in: a click is over long before the next
# tap, a narration ends before its story card leaves, a praise word is over
# when the sparkle stops. The home music must end quietly so its loop has no
# seam. Lengths are measured as sox decodes the mp3, which keeps the encoder's
# delay and padding (about 0.05 s); the limits allow for that.
set -uo pipefail

if [[ $# -ne 1 || ! -d $1 ]]; then
	echo "usage: $0 ASSETS_DIR" >&2
	exit 2
fi
dir=$1

# name | shortest | longest (seconds) | when it plays (why the limit)
checks="
m_click            0.02 0.20  every button press and tool pick
m_btn              0.05 0.30  a tool icon lands in the bar
m_popUp            0.05 0.40  a bar or spot pops up (0.1 s bounces)
m_coin             0.20 1.00  a coin flies to the counter in 0.5 s
m_sparking         0.30 1.20  the done sparkle runs for 1 s
m_scene_done       0.50 3.00  the completion burst
m_wrong            0.15 1.00  buying without enough coins
m_hammer           0.05 1.00  one hammer swing every 1.2 s
m_pump             0.10 1.00  one pump stroke every 1 s
m_spray            0.05 0.40  spray puffs 0.4 s apart
m_towel            0.10 1.00  rubbing, every 15th stroke
m_brush            0.10 0.60  one broom sweep every 0.6 s
m_shower           0.30 1.50  the shower, every 15th stroke
m_splash           0.30 1.50  the home prank; the water fades in over 1 s
m_trash            0.10 1.00  rubbing lands in the bin
m_explosion        0.50 2.00  the bomb; the scream follows 2 s later
m_tha              0.10 2.00  the teacher sits down; the blast follows 2 s later
m_scream           0.40 2.00  the scream; the next step follows 2 s later
m_cry              0.20 1.00  the hurt teacher, a 0.4 s pinch
m_happy            0.30 2.00  the teacher is bandaged
m_morning          0.50 2.10  the greeting; she sits 2.1 s later
m_name             0.30 2.00  the title has spun in
m_random_1         0.20 1.50  praise while the sparkle runs (1 s)
m_random_2         0.20 1.50  praise
m_random_3         0.20 1.50  praise
m_random_4         0.20 1.50  praise
m_random_5         0.20 1.50  praise
m_random_6         0.20 1.50  praise
m_random_7         0.20 1.50  praise
m_random_8         0.20 1.50  praise
m_random_9         0.20 1.50  praise
m_random_10        0.20 1.50  praise
m_sdt_story_1      1.00 5.00  level 1 card, held 5 s
m_sgc_story_1      1.00 5.00  level 2 and level 4 cards, held 5 s
m_soc_story_1      0.80 3.00  level 3 card, next line after 3 s
m_soc_story_2      0.80 3.00  level 3 card, leaves 3 s later
m_scc_story        1.00 5.00  level 5 card, held 5 s
m_bouquet_story_1  0.80 3.00  level 6 card, next line after 3 s
m_bouquet_story_2  0.80 3.00  level 6 card, leaves 3 s later
m_src_story_1      1.00 5.00  level 7 card, held 5 s
m_bg               8.00 16.5  the home music loop
"

passed=0
failed=0
declare -A rms

pass() {
	passed=$((passed + 1))
	printf 'ok    %-18s %6.3f s  %s\n' "$1" "$2" "$3"
}

fail() {
	failed=$((failed + 1))
	printf 'FAIL  %-18s %s\n' "$1" "$2"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/sound-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints "LENGTH PEAK" of a decoded file.
measure() {
	sox "$1" -n stat 2>&1 | awk '
		/^Length/            { len = $3 }
		/^Maximum amplitude/ { max = $3 }
		/^Minimum amplitude/ { min = -$3 }
		END { if (len != "") printf "%s %s\n", len, (max > min ? max : min) }'
}

# RMS level of a decoded file in dB (full scale = 0).
rms_db() {
	sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'
}

# The loudest sample of the last TAIL seconds.
tail_peak() {
	sox "$1" -n trim "-$2" stat 2>&1 | awk '
		/^Maximum amplitude/ { max = $3 }
		/^Minimum amplitude/ { min = -$3 }
		END { printf "%s\n", (max > min ? max : min) }'
}

check_sound() {
	local name=$1 shortest=$2 longest=$3 what=$4 file="$dir/$1.mp3" m len peak verdict
	if [[ ! -f $file ]]; then
		fail "$name" "missing: $file"
		return
	fi
	# Decode once, completely: sox guesses an mp3's length from its first
	# frames, so reading positions from the end of the mp3 itself is unreliable.
	local wav="$work/$name.wav"
	if ! sox -V1 "$file" "$wav" 2>"$work/err"; then
		fail "$name" "does not decode: $(tail -n 1 "$work/err")"
		return
	fi
	m=$(measure "$wav")
	if [[ -z $m ]]; then
		fail "$name" "decodes to nothing"
		return
	fi
	read -r len peak <<<"$m"
	verdict=$(awk -v l="$len" -v lo="$shortest" -v hi="$longest" -v p="$peak" 'BEGIN {
		if (l < lo) { printf "too short: %.3f s (at least %s s)", l, lo; exit }
		if (l > hi) { printf "too long: %.3f s (at most %s s)", l, hi; exit }
		if (p < 0.1) { printf "nearly silent: peak %.3f", p; exit }
		if (p > 0.99) { printf "clipped: peak %.3f", p; exit }
	}')
	if [[ -n $verdict ]]; then
		fail "$name" "$verdict ($what)"
		return
	fi
	if [[ $name == m_bg ]]; then
		# The last 0.1 s covers the encoder padding and the end of the music.
		local end
		end=$(tail_peak "$wav" 0.1)
		if awk -v e="$end" 'BEGIN { exit !(e > 0.02) }'; then
			fail "$name" "the loop ends loud (peak $end in its last 0.1 s), so it would click when it starts again"
			return
		fi
	fi
	rms[$name]=$(rms_db "$wav")
	rm -f "$wav"
	pass "$name" "$len" "$what"
}

if ! sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* mp3'; then
	echo "sox cannot read mp3 here (Debian package libsox-fmt-mp3)" >&2
	exit 2
fi

while read -r name shortest longest what; do
	[[ -n $name ]] || continue
	check_sound "$name" "$shortest" "$longest" "$what"
done <<<"$checks"

# The bomb is the payoff of level 1: it must be the loudest effect, well above
# a button click (voices and the music are not effects).
check_payoff() {
	local loudest=m_explosion name
	[[ -n ${rms[$loudest]:-} && -n ${rms[m_click]:-} ]] || return
	for name in "${!rms[@]}"; do
		[[ $name == "$loudest" || $name == m_bg || $name == m_random_* || $name == *story* ]] && continue
		[[ $name == m_morning || $name == m_happy || $name == m_cry || $name == m_scream || $name == m_name ]] && continue
		if awk -v a="${rms[$name]}" -v b="${rms[$loudest]}" 'BEGIN { exit !(a >= b) }'; then
			fail "$loudest" "RMS ${rms[$loudest]} dB is not louder than $name (${rms[$name]} dB)"
			return
		fi
	done
	if awk -v a="${rms[m_click]}" -v b="${rms[$loudest]}" 'BEGIN { exit !(b - a < 8) }'; then
		fail "$loudest" "RMS ${rms[$loudest]} dB is less than 8 dB above the click (${rms[m_click]} dB)"
		return
	fi
	passed=$((passed + 1))
	printf 'ok    %-18s the loudest effect: RMS %s dB, click %s dB\n' "$loudest" "${rms[$loudest]}" "${rms[m_click]}"
}
check_payoff

echo "sounds: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
