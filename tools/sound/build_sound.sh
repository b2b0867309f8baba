#!/usr/bin/env bash
# Builds one game sound from its recipe:  build_sound.sh SRC.sound OUT.mp3
#
# The recipe runs in a private temp dir with the functions of lib.sh; its last
# part (`out PART`) is encoded with lame to a temp file next to OUT and moved
# into place, so OUT is either the complete new sound or untouched. On failure
# the script prints "SRC: reason" and leaves nothing behind.
set -euo pipefail

LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"
# shellcheck source=SCRIPTDIR/loudness.sh
. "$(dirname "$LIB")/loudness.sh"

if [[ $# -ne 2 ]]; then
	echo "usage: $0 SRC.sound OUT.mp3" >&2
	exit 2
fi
src=$1
out=$2

fail() {
	echo "$src: $*" >&2
	exit 1
}

[[ -f $src && -r $src ]] || fail "cannot read the recipe"
[[ $out == *.mp3 ]] || fail "output '$out' must end in .mp3"
for tool in sox soxi espeak-ng text2wave lame ffmpeg; do
	command -v "$tool" >/dev/null ||
		fail "needs '$tool' (Debian packages: sox libsox-fmt-mp3 espeak-ng festival festvox-us-slt-hts lame ffmpeg)"
done

src_abs=$(realpath "$src")
out_dir=$(dirname "$out")
mkdir -p "$out_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/chalk-sound.XXXXXX")
tmp_out="$out_dir/.$(basename "$out").$$.tmp"
trap 'rm -rf "$work"; rm -f "$tmp_out"' EXIT
trap 'exit 130' INT TERM HUP

# The recipe runs in its own shell so that `set -e` stops it at the first
# failing line (it would be ignored inside an `if`).
set +e
(
	cd "$work" || exit 1
	# shellcheck disable=SC2034 # read by die() in lib.sh
	RECIPE=$src_abs
	# shellcheck source=SCRIPTDIR/lib.sh
	. "$LIB"
	set -euo pipefail
	shopt -s inherit_errexit
	# shellcheck disable=SC1090
	. "$src_abs"
	[[ -f _final.wav ]] || die "the recipe never says which part is the sound (add 'out PART')"
) 2>"$work/log"
rc=$?
set -e

if [[ $rc -ne 0 ]]; then
	reason=$(grep '^error: ' "$work/log" | tail -n 1 | sed 's/^error: //' || true)
	[[ -n $reason ]] || reason=$(grep -v '^$' "$work/log" | tail -n 1 || true)
	[[ -n $reason ]] || reason="recipe failed (exit $rc)"
	reason=${reason#"$src_abs: "}
	fail "$reason"
fi
grep '^warning: ' "$work/log" | sed "s|^|$src: |" >&2 || true

lame "${SOUND_LAME_OPTS[@]}" "$work/_final.wav" "$tmp_out" 2>"$work/lame.log" ||
	fail "lame: $(tail -n 1 "$work/lame.log")"

# The mp3 as the game decodes it (gapless) must still have the level `out` gave the sound: lame
# changes loudness by a few hundredths and peaks by a few tenths of a dB, never more.
ffmpeg -hide_banner -nostats -nostdin -y -i "$tmp_out" -c:a pcm_s16le "$work/_decoded.wav" 2>/dev/null ||
	fail "ffmpeg cannot decode the mp3 lame made"
read -r lufs peak <<<"$(sound_loudness "$work/_decoded.wav")" || fail "ffmpeg cannot measure the mp3"
target=$(cat "$work/_target")
awk -v l="$lufs" -v t="$target" 'BEGIN { exit !(l - t < 0.5 && t - l < 0.5) }' ||
	fail "the mp3 comes out at $lufs LUFS, not the $target its category asks for"
awk -v p="$peak" -v m="$SOUND_PEAK_LIMIT" 'BEGIN { exit !(p < m) }' ||
	fail "the mp3 peaks at $peak dBTP, over $SOUND_PEAK_LIMIT"
mv -f "$tmp_out" "$out"
