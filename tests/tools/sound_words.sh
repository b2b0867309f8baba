#!/usr/bin/env bash
# Checks that the spoken lines can be understood:  sound_words.sh ASSETS_DIR SOUND_SOURCES_DIR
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
# The text of a sound is every `speak` line of its recipe, in order; recipes
# that make sounds without words (the scream) use other functions and are not
# checked.
set -uo pipefail

if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
	echo "usage: $0 ASSETS_DIR SOUND_SOURCES_DIR" >&2
	exit 2
fi
assets=$1
sources=$2

# Highest word error rate of one line of three or more words, and of all lines.
LINE_BOUND=0.65
TOTAL_BOUND=0.40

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

# What the recogniser hears in an mp3 (16 kHz mono with a little silence around it).
heard() {
	local mp3=$1 wav=$2
	# -R and -D: no random dither, so the recogniser hears the same samples every run.
	sox -V1 -R "$mp3" -D -r 16000 -c 1 -b 16 "$wav" pad 0.3 0.3 || return 1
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

# Recognise every spoken sound at once (the model load is most of the time).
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

export -f heard words
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c \
	'if [[ -f "$1/$2.mp3" ]]; then heard "$1/$2.mp3" "$3/$2.wav" >"$3/$2.hyp"; fi' _ "$assets" {} "$work"

passed=0
failed=0
total_errors=0
total_words=0
for name in "${names[@]}"; do
	ref=$(cat "$work/$name.ref")
	if [[ ! -f $assets/$name.mp3 ]]; then
		failed=$((failed + 1))
		printf 'FAIL  %-18s missing: %s\n' "$name" "$assets/$name.mp3"
		continue
	fi
	hyp=$(cat "$work/$name.hyp" 2>/dev/null || true)
	read -r errs count <<<"$(errors "$ref" "$hyp")"
	total_errors=$((total_errors + errs))
	total_words=$((total_words + count))
	rate=$(awk -v e="$errs" -v n="$count" 'BEGIN { printf "%.2f", e / n }')
	if ((count >= 3)) && awk -v r="$rate" -v b="$LINE_BOUND" 'BEGIN { exit !(r > b) }'; then
		failed=$((failed + 1))
		printf 'FAIL  %-18s WER %s (at most %s): said "%s", heard "%s"\n' "$name" "$rate" "$LINE_BOUND" "$ref" "$hyp"
	else
		passed=$((passed + 1))
		printf 'ok    %-18s WER %s  said "%s", heard "%s"\n' "$name" "$rate" "$ref" "$hyp"
	fi
done

total=$(awk -v e="$total_errors" -v n="$total_words" 'BEGIN { printf "%.3f", e / n }')
if awk -v r="$total" -v b="$TOTAL_BOUND" 'BEGIN { exit !(r > b) }'; then
	failed=$((failed + 1))
	echo "FAIL  all lines: WER $total ($total_errors of $total_words words; at most $TOTAL_BOUND)"
else
	passed=$((passed + 1))
	echo "ok    all lines: WER $total ($total_errors of $total_words words)"
fi

echo "spoken lines: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
