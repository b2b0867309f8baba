#!/usr/bin/env bash
# Checks that the spoken lines can be understood:
#   sound_words.sh ASSETS_DIR SOUND_SOURCES_DIR [alone|music|chime]   (alone by default)
#
# A child hears each narration, greeting and praise word once, with no caption
# to read. An offline speech recogniser (pocketsphinx with its US English
# model) stands in for a listener: it is given each built mp3 and its words are
# compared with the text the recipe speaks. The word error rate (substituted,
# dropped and added words over the words of the text) must stay under a bound
# for every line of more than two words, and for all lines together. The bounds
# leave room for the recogniser's own mistakes (it hears "oh" as "but") and
# fail a voice that mumbles whole phrases.
#
# The game never plays a line alone: the home music loops under every level, and
# a praise word starts in the same frame as the done sparkle's chime. So every
# line is heard three ways: alone, mixed with the music loop (from its start)
# and, for the praise words, mixed with the chime, each sound at the level it
# was built at and played at volume 1 as the game plays it. Over the music the
# same bounds hold as alone; of the praise words over the chime at least as
# many must be heard word for word as a fixed count (the recogniser hears 7 of
# the 10 alone: single words without context are its weak spot). Each pass is
# named by the third argument. Every clip is brought to the same peak before the
# recogniser hears it, a mix as a whole, so its balance stays: pocketsphinx
# hears the same line worse a few dB louder (its cepstral means start from fixed
# values), which a listener's volume knob would not do.
#
# The text of a sound is every `speak` line of its recipe, in order; recipes
# that make sounds without words (the scream) use other functions and are not
# checked.
set -uo pipefail

if [[ $# -lt 2 || $# -gt 3 || ! -d $1 || ! -d $2 || ! ${3:-alone} =~ ^(alone|music|chime)$ ]]; then
	echo "usage: $0 ASSETS_DIR SOUND_SOURCES_DIR [alone|music|chime]" >&2
	exit 2
fi
assets=$1
sources=$2
pass=${3:-alone}

# Highest word error rate of one line of three or more words, and of all lines.
LINE_BOUND=0.65
TOTAL_BOUND=0.40
# Praise words heard word for word over the chime, of the ten.
PRAISE_HEARD=7
MUSIC=m_bg
CHIME=m_sparking

for tool in sox pocketsphinx_continuous; do
	if ! command -v "$tool" >/dev/null; then
		echo "needs '$tool' (Debian packages: sox libsox-fmt-mp3 pocketsphinx pocketsphinx-en-us)" >&2
		exit 2
	fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sound-words.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Lower case words without punctuation ("Let's" stays one word).
words() {
	tr '[:upper:]' '[:lower:]' | tr -c "a-z'\n" ' ' | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

# The recipe's spoken text: the quoted second argument of every `speak` line.
spoken_text() {
	sed -n 's/^[[:space:]]*speak[[:space:]]\{1,\}[A-Za-z0-9_]\{1,\}[[:space:]]\{1,\}"\([^"]*\)".*/\1/p' "$1" | words
}

# What the recogniser hears in an mp3 (16 kHz mono with a little silence around
# it), alone or with a second sound under it: heard LINE.mp3 WAV [UNDER.mp3].
# Both play at volume 1 from the same moment; the mix lasts as long as the line.
heard() {
	local mp3=$1 wav=$2 under=${3:-} inputs
	inputs=(-v 1 "$mp3")
	[[ -z $under ]] || inputs=(-m -v 1 "$mp3" -v 1 "$under")
	# -R and -D: no random dither, so the recogniser hears the same samples every run.
	sox -V1 -R "${inputs[@]}" -D -r 16000 -c 1 -b 16 "$wav" trim 0 "$(soxi -D "$mp3")" gain -n -8 pad 0.3 0.3 ||
		return 1
	pocketsphinx_continuous -infile "$wav" -logfn /dev/null 2>/dev/null | words
}

# "ERRORS WORDS" between a reference and a hypothesis (word-level edit distance).
# A word of the text heard in two pieces ("school yard") counts as heard.
errors() {
	awk -v ref="$1" -v hyp="$2" 'BEGIN {
		n = split(ref, r, " "); k = split(hyp, parts, " ")
		for (i = 1; i <= n; i++) known[r[i]] = 1
		m = 0
		for (i = 1; i <= k; i++) {
			if (i < k && (parts[i] parts[i + 1]) in known) { h[++m] = parts[i] parts[i + 1]; i++ }
			else h[++m] = parts[i]
		}
		for (j = 0; j <= m; j++) d[0, j] = j
		for (i = 1; i <= n; i++) {
			d[i, 0] = i
			for (j = 1; j <= m; j++) {
				c = d[i - 1, j - 1] + (r[i] != h[j])
				if (d[i - 1, j] + 1 < c) c = d[i - 1, j] + 1
				if (d[i, j - 1] + 1 < c) c = d[i, j - 1] + 1
				d[i, j] = c
			}
		}
		printf "%d %d\n", d[n, m], n
	}'
}

# The lines to check: every recipe that speaks.
names=()
for recipe in "$sources"/*.sound; do
	text=$(spoken_text "$recipe")
	[[ -n $text ]] || continue
	name=$(basename "$recipe" .sound)
	names+=("$name")
	printf '%s\n' "$text" >"$work/$name.ref"
done
if [[ ${#names[@]} -eq 0 ]]; then
	echo "no recipe in $sources speaks a line" >&2
	exit 2
fi

passed=0
failed=0

# Recognises every line at once (the model load is most of the time):
# recognise PASS [UNDER.mp3] NAME... writes $work/PASS/NAME.hyp.
recognise() {
	local pass=$1 under=$2
	shift 2
	mkdir -p "$work/$pass"
	printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} bash -c \
		'if [[ -f "$1/$2.mp3" ]]; then heard "$1/$2.mp3" "$3/$2.wav" "$4" >"$3/$2.hyp"; fi' \
		_ "$assets" {} "$work/$pass" "$under"
}

# "ERRORS WORDS" of one line of a pass.
line_errors() {
	errors "$(cat "$work/$2.ref")" "$(cat "$work/$1/$2.hyp" 2>/dev/null || true)"
}

# Scores a pass against the bounds: score PASS NAME...
score() {
	local pass=$1 name ref hyp errs count rate total total_errors=0 total_words=0
	shift
	for name in "$@"; do
		ref=$(cat "$work/$name.ref")
		if [[ ! -f $assets/$name.mp3 ]]; then
			failed=$((failed + 1))
			printf 'FAIL  %-6s %-18s missing: %s\n' "$pass" "$name" "$assets/$name.mp3"
			continue
		fi
		hyp=$(cat "$work/$pass/$name.hyp" 2>/dev/null || true)
		read -r errs count <<<"$(line_errors "$pass" "$name")"
		total_errors=$((total_errors + errs))
		total_words=$((total_words + count))
		rate=$(awk -v e="$errs" -v n="$count" 'BEGIN { printf "%.2f", e / n }')
		if ((count >= 3)) && awk -v r="$rate" -v b="$LINE_BOUND" 'BEGIN { exit !(r > b) }'; then
			failed=$((failed + 1))
			printf 'FAIL  %-6s %-18s WER %s (at most %s): said "%s", heard "%s"\n' "$pass" "$name" "$rate" "$LINE_BOUND" "$ref" "$hyp"
		else
			passed=$((passed + 1))
			printf 'ok    %-6s %-18s WER %s  said "%s", heard "%s"\n' "$pass" "$name" "$rate" "$ref" "$hyp"
		fi
	done
	((total_words > 0)) || return
	total=$(awk -v e="$total_errors" -v n="$total_words" 'BEGIN { printf "%.3f", e / n }')
	if awk -v r="$total" -v b="$TOTAL_BOUND" 'BEGIN { exit !(r > b) }'; then
		failed=$((failed + 1))
		echo "FAIL  $pass all lines: WER $total ($total_errors of $total_words words; at most $TOTAL_BOUND)"
	else
		passed=$((passed + 1))
		echo "ok    $pass all lines: WER $total ($total_errors of $total_words words)"
	fi
}

export -f heard words
if [[ $pass == alone ]]; then
	recognise alone "" "${names[@]}"
	score alone "${names[@]}"
elif [[ $pass == music && -f $assets/$MUSIC.mp3 ]]; then
	recognise music "$assets/$MUSIC.mp3" "${names[@]}"
	score music "${names[@]}"
elif [[ $pass == music ]]; then
	failed=$((failed + 1))
	echo "FAIL  music  missing: $assets/$MUSIC.mp3"
fi

praise=()
for name in "${names[@]}"; do [[ $name == m_random_* ]] && praise+=("$name"); done
if [[ $pass != chime ]]; then
	:
elif [[ ! -f $assets/$CHIME.mp3 ]]; then
	failed=$((failed + 1))
	echo "FAIL  chime  missing: $assets/$CHIME.mp3"
elif ((${#praise[@]} > 0)); then
	recognise chime "$assets/$CHIME.mp3" "${praise[@]}"
	clear=0
	for name in "${praise[@]}"; do
		read -r errs _ <<<"$(line_errors chime "$name")"
		((errs == 0)) && clear=$((clear + 1))
		printf '      chime  %-18s said "%s", heard "%s"\n' "$name" "$(cat "$work/$name.ref")" \
			"$(cat "$work/chime/$name.hyp" 2>/dev/null || true)"
	done
	if ((clear >= PRAISE_HEARD)); then
		passed=$((passed + 1))
		echo "ok    chime  praise words heard over the chime: $clear of ${#praise[@]} (at least $PRAISE_HEARD)"
	else
		failed=$((failed + 1))
		echo "FAIL  chime  praise words heard over the chime: $clear of ${#praise[@]} (at least $PRAISE_HEARD)"
	fi
fi

echo "spoken lines: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
