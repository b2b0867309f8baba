# Sound recipe functions for Chalkstorm.
#
# A recipe (assets/sounds/NAME.sound) is a bash fragment that calls the functions
# below. Every function makes one named part (a wav file in the build's temp
# dir); later calls combine parts by name, and the last line, `out PART`, picks
# the part that becomes the mp3. See assets/sounds/README.md for the overview.
#
# All parts are mono, 44.1 kHz. Times are seconds, frequencies are Hz or note
# names (C4, F#5, Bb3; A4 = 440 Hz). Noise is repeatable: sox runs with -R, and
# each noise call takes its own stretch of the same fixed noise stream, so two
# noise parts are different but every build is identical.

RATE=44100
FMT=(-r "$RATE" -c 1 -b 24)
# Input side of sox for made-up sound: at the same rate, so sox resamples nothing.
SYNTH_IN=(-r "$RATE" -c 1 -n)

# Defaults for `speak`; change them for the rest of a recipe with `voice`.
# PACE is the speaking rate (1 = the voice's own, below 1 slower), LIFT the
# pitch in half tones above the voice's own.
PACE=0.9
LIFT=0

_noise_count=0

# Stops the recipe. The message names the recipe's line that was running.
die() {
	local i where=""
	for i in "${!BASH_SOURCE[@]}"; do
		if [[ ${BASH_SOURCE[$i]} == "${RECIPE:-}" && $i -gt 0 ]]; then
			where="line ${BASH_LINENO[$((i - 1))]}: "
			break
		fi
	done
	echo "error: $where$*" >&2
	exit 1
}

warn() {
	echo "warning: $*" >&2
}

# Runs sox quietly; a failure stops the recipe with sox's own message.
_sox() {
	local log
	if ! log=$(sox -R -V2 "$@" 2>&1 >/dev/null); then
		local why
		why=$(printf '%s\n' "$log" | grep '^sox FAIL ' | tail -n 1 | sed 's/^sox FAIL //' || true)
		[[ -n $why ]] || why=$(printf '%s\n' "$log" | grep -v '^$' | tail -n 1)
		die "sox: $why"
	fi
	if [[ -n $log ]]; then
		warn "sox: $(printf '%s\n' "$log" | sed 's/^sox WARN //' | tr '\n' ' ')"
	fi
}

_name() {
	# Names that start with _ are the library's own scratch parts.
	[[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || die "bad part name '$1' (letters, digits, _)"
}

_part() {
	_name "$1"
	[[ -f $1.wav ]] || die "no part named '$1' (make it before using it)"
}

_seconds() {
	[[ $1 =~ ^[0-9]*\.?[0-9]+$ ]] || die "bad duration '$1' (seconds, e.g. 0.25)"
}

_length() {
	soxi -D "$1.wav"
}

# Note name or number -> Hz.
_hz() {
	local f=$1
	if [[ $f =~ ^[0-9]*\.?[0-9]+$ ]]; then
		echo "$f"
		return
	fi
	[[ $f =~ ^([A-Ga-g])([#b]?)(-?[0-9])$ ]] || die "bad frequency '$f' (Hz or a note like C5, F#4, Bb3)"
	local letter=${BASH_REMATCH[1]^^} accidental=${BASH_REMATCH[2]} octave=${BASH_REMATCH[3]}
	local semis
	case $letter in
	C) semis=-9 ;; D) semis=-7 ;; E) semis=-5 ;; F) semis=-4 ;;
	G) semis=-2 ;; A) semis=0 ;; B) semis=2 ;;
	esac
	[[ $accidental == "#" ]] && semis=$((semis + 1))
	[[ $accidental == "b" ]] && semis=$((semis - 1))
	semis=$((semis + 12 * (octave - 4)))
	awk -v s="$semis" 'BEGIN { printf "%.4f", 440 * exp(s / 12 * log(2)) }'
}

# FREQ or FROM:TO (linear sweep) or FROM/TO (exponential sweep), times MULT,
# for sox synth with WAVE.
_synth_freq() {
	local spec=$1 wave=$2 mult=${3:-1} sep="" a b
	if [[ $spec == *:* ]]; then sep=":"; elif [[ $spec == */* ]]; then sep="/"; fi
	if [[ -z $sep ]]; then
		a=$(_hz "$spec")
		awk -v f="$a" -v m="$mult" 'BEGIN { printf "%.4f", f * m }'
		return
	fi
	[[ $wave != pluck ]] || die "a pluck cannot sweep; give it one frequency"
	a=$(_hz "${spec%%"$sep"*}")
	b=$(_hz "${spec#*"$sep"}")
	# sox's smooth exponential sweep works for sine only (other waves come out
	# as silence); its stepped one, "-", sounds the same for short sweeps.
	[[ $sep == / && $wave != sine ]] && sep=-
	awk -v a="$a" -v b="$b" -v m="$mult" -v s="$sep" 'BEGIN { printf "%.4f%s%.4f", a * m, s, b * m }'
}

# Envelope effects for a part of length LEN:
#   flat  on at once, off at the end (tiny ramps so nothing clicks)
#   ping  struck: sharp start, rings down to -40 dB at the end (bells, notes)
#   hit   struck hard: dies away quickly (knocks, ticks, thumps)
#   soft  eases in and out (swishes, hums)
#   swell grows to the middle and fades away again
_envelope() {
	local env=$1 len=$2
	case $env in
	flat) echo "fade t 0.003 0 0.006" ;;
	ping) awk -v l="$len" 'BEGIN { printf "fade l 0 %.5f %.5f trim 0 %.5f fade t 0.002 0 0.008", l * 2.5, l * 2.5, l }' ;;
	hit) awk -v l="$len" 'BEGIN { printf "fade l 0 %.5f %.5f fade t 0.001 0 0.003", l, l }' ;;
	soft) awk -v l="$len" 'BEGIN { printf "fade h %.5f 0 %.5f", l * 0.2, l * 0.35 }' ;;
	swell) awk -v l="$len" 'BEGIN { printf "fade h %.5f 0 %.5f", l * 0.5, l * 0.5 }' ;;
	*) die "unknown envelope '$env' (flat, ping, hit, soft, swell)" ;;
	esac
}

# tone NAME LEN FREQ [WAVE] [ENVELOPE]
#   WAVE: sine (default), triangle, square, sawtooth, pluck (a plucked string),
#         bell (sine with soft 2nd/3rd/5th harmonics), organ (sine + octave + fifth)
#   ENVELOPE: flat (default), ping, hit, soft, swell (see _envelope)
#   FREQ may sweep: 300:900 (straight) or 300/900 (even steps in pitch).
tone() {
	local name=$1 len=$2 freq=$3 wave=${4:-sine} env=${5:-flat}
	_name "$name"
	_seconds "$len"
	[[ $# -ge 3 ]] || die "tone needs NAME LEN FREQ"
	local envfx
	envfx=$(_envelope "$env" "$len")
	local synth_len=$len
	[[ $env == ping ]] && synth_len=$(awk -v l="$len" 'BEGIN { printf "%.5f", l * 2.5 }')
	case $wave in
	sine | triangle | square | sawtooth | pluck)
		local f
		f=$(_synth_freq "$freq" "$wave")
		# shellcheck disable=SC2086
		_sox "${SYNTH_IN[@]}" "${FMT[@]}" "$name.wav" synth "$synth_len" "$wave" "$f" $envfx
		;;
	bell | organ)
		local mults weights i=0 m w args=()
		if [[ $wave == bell ]]; then
			mults=(1 2 3 5.04) weights=(1 0.45 0.2 0.08)
		else
			mults=(1 2 1.5 4) weights=(1 0.5 0.25 0.12)
		fi
		for m in "${mults[@]}"; do
			local f
			f=$(_synth_freq "$freq" sine "$m")
			_sox "${SYNTH_IN[@]}" "${FMT[@]}" "_h$i.wav" synth "$synth_len" sine "$f"
			w=$(awk -v w="${weights[$i]}" 'BEGIN { printf "%.4f", w / 1.73 }')
			args+=(-v "$w" "_h$i.wav")
			i=$((i + 1))
		done
		# shellcheck disable=SC2086
		_sox -m "${args[@]}" "${FMT[@]}" "$name.wav" $envfx
		rm -f _h*.wav
		;;
	*) die "unknown wave '$wave' (sine, triangle, square, sawtooth, pluck, bell, organ)" ;;
	esac
}

# noise NAME LEN [COLOUR] [ENVELOPE]
#   COLOUR: white (hiss, default), pink (rain, water), brown (rumble, wind)
noise() {
	local name=$1 len=$2 colour=${3:-white} env=${4:-flat}
	_name "$name"
	_seconds "$len"
	case $colour in
	white | pink | brown) ;;
	*) die "unknown noise colour '$colour' (white, pink, brown)" ;;
	esac
	# Every noise call starts further into the fixed stream, so parts differ.
	_noise_count=$((_noise_count + 1))
	local skip total envfx
	skip=$(awk -v n="$_noise_count" 'BEGIN { printf "%.3f", n * 0.731 }')
	total=$(awk -v s="$skip" -v l="$len" 'BEGIN { printf "%.5f", s + l }')
	envfx=$(_envelope "$env" "$len")
	# shellcheck disable=SC2086
	_sox "${SYNTH_IN[@]}" "${FMT[@]}" "$name.wav" synth "$total" "${colour}noise" trim "$skip" gain -3 $envfx
}

# silence NAME LEN
silence() {
	_name "$1"
	_seconds "$2"
	_sox "${SYNTH_IN[@]}" "${FMT[@]}" "$1.wav" trim 0 "$2"
}

# voice [PACE] [LIFT]: defaults for the following `speak` lines.
#   PACE: speaking rate, 1 = the voice's own, 0.9 a little slower for young ears.
#   LIFT: pitch in half tones above the voice's own (4 sounds brighter, -2 calmer).
voice() {
	PACE=${1:-$PACE}
	LIFT=${2:-$LIFT}
	_pace_lift "$PACE" "$LIFT"
}

_pace_lift() {
	[[ $1 =~ ^[0-9]*\.?[0-9]+$ ]] && awk -v p="$1" 'BEGIN { exit !(p >= 0.5 && p <= 2) }' ||
		die "voice: pace '$1' must lie between 0.5 and 2"
	[[ $2 =~ ^-?[0-9]*\.?[0-9]+$ ]] && awk -v l="$2" 'BEGIN { exit !(l >= -12 && l <= 12) }' ||
		die "voice: lift '$2' must be half tones between -12 and 12"
}

# Cuts the silence before and after a spoken wav and eases both ends, so the cut
# never clicks: _trimmed SPOKEN.wav NAME.
_trimmed() {
	_sox "$1" "${FMT[@]}" _spoken.wav rate -v "$RATE" \
		silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse
	_sox _spoken.wav "${FMT[@]}" "$2.wav" fade t 0.004 0 0.015
	rm -f "$1" _spoken.wav
	[[ $(awk -v d="$(_length "$2")" 'BEGIN { print (d > 0.05) }') == 1 ]] || die "'$2' came out silent"
}

# speak NAME "TEXT" [PACE] [LIFT]: the text spoken by the clearest voice Debian
# has (festival with the HTS voice cmu_us_slt_arctic_hts, a young woman, Debian
# package festvox-us-slt-hts), with the silence before and after it cut away.
# Every line with words uses it; an offline recogniser hears it word for word.
speak() {
	local name=$1 text=$2 pace=${3:-$PACE} lift=${4:-$LIFT}
	_name "$name"
	[[ -n $text ]] || die "speak needs some text"
	_pace_lift "$pace" "$lift"
	printf '%s\n' "$text" >_speak.txt
	# hts_engine's -r sets the rate and -fm adds half tones; both keep the voice natural.
	local setup="(begin (voice_cmu_us_slt_arctic_hts)
		(set! hts_engine_params (append hts_engine_params (list (list \"-r\" $pace) (list \"-fm\" $lift)))))"
	local log
	if ! log=$(text2wave -eval "$setup" -o _speak.wav _speak.txt 2>&1) || [[ ! -s _speak.wav ]]; then
		die "festival: ${log:-no sound (is festvox-us-slt-hts installed?)}"
	fi
	_trimmed _speak.wav "$name"
	rm -f _speak.txt
}

# yell NAME "TEXT" VOICE SPEED PITCH: a voiced sound without words (a scream),
# made by espeak-ng's formant voice, which bends and stretches well.
#   VOICE is an espeak-ng voice with variant (en-us+f2), SPEED words per minute,
#   PITCH 0..99 (50 normal).
yell() {
	local name=$1 text=$2 espeak_voice=${3:-en-us+f2} speed=${4:-130} pitch=${5:-70}
	_name "$name"
	[[ -n $text ]] || die "yell needs some text"
	[[ $speed =~ ^[0-9]+$ && $pitch =~ ^[0-9]+$ ]] || die "yell: speed and pitch are whole numbers"
	local lang=${espeak_voice%%+*} variant=""
	[[ $espeak_voice == *+* ]] && variant=${espeak_voice#*+}
	# espeak-ng falls back to its default voice without a word, so check here.
	espeak-ng --voices | awk 'NR > 1 { print $2 }' | grep -qxF -- "$lang" ||
		die "yell: espeak-ng has no language '$lang' (see espeak-ng --voices)"
	if [[ -n $variant ]]; then
		espeak-ng --voices=variant | awk 'NR > 1 { sub(".*/", "", $5); print $5 }' | grep -qxF -- "$variant" ||
			die "yell: espeak-ng has no variant '$variant' (see espeak-ng --voices=variant)"
	fi
	printf '%s\n' "$text" >_speak.txt
	local log
	if ! log=$(espeak-ng -v "$espeak_voice" -s "$speed" -p "$pitch" -w _speak.wav -f _speak.txt 2>&1); then
		die "espeak-ng: $log"
	fi
	[[ -n $log ]] && warn "espeak-ng: $log"
	_trimmed _speak.wav "$name"
	rm -f _speak.txt
}

# fx NAME PART SOX-EFFECTS...: PART changed by any sox effects, e.g.
#   fx low hum lowpass 400        fx far voice reverb 40        fx up cry pitch 300
#   fx bent cry bend 0,200,0.4    fx fast voice tempo 1.2       fx quiet bass vol 0.5
fx() {
	local name=$1 from=$2
	shift 2
	_name "$name"
	_part "$from"
	# 6 dB of headroom first, so filters and echoes never clip; `out` sets the
	# final level anyway.
	_sox "$from.wav" "${FMT[@]}" _fx.wav gain -6 "$@"
	mv -f _fx.wav "$name.wav"
}

# fade NAME PART IN OUT: ease PART in over IN seconds and out over its last OUT seconds.
fade() {
	_seconds "$3"
	_seconds "$4"
	fx "$1" "$2" fade h "$3" 0 "$4"
}

# shorten NAME PART LEN: keep the first LEN seconds (with a short fade at the cut).
shorten() {
	_seconds "$3"
	fx "$1" "$2" trim 0 "$3" fade t 0 0 0.01
}

# sequence NAME A B ...: parts one after another; a number instead of a part is a
# pause of that many seconds, e.g. `sequence knocks knock 0.1 knock`.
sequence() {
	local name=$1 item i=0 files=()
	shift
	_name "$name"
	[[ $# -ge 1 ]] || die "sequence needs at least one part"
	for item in "$@"; do
		if [[ $item =~ ^[0-9]*\.?[0-9]+$ ]]; then
			silence "_gap$i" "$item"
			files+=("_gap$i.wav")
			i=$((i + 1))
		else
			_part "$item"
			files+=("$item.wav")
		fi
	done
	_sox "${files[@]}" "${FMT[@]}" _seq.wav
	mv -f _seq.wav "$name.wav"
	rm -f _gap*.wav
}

# repeat NAME PART COUNT [GAP]: PART COUNT times, GAP seconds apart (default 0).
repeat() {
	local name=$1 from=$2 count=$3 gap=${4:-0} items=() k
	[[ $count =~ ^[1-9][0-9]*$ ]] || die "repeat: count must be a whole number"
	for ((k = 0; k < count; k++)); do
		items+=("$from")
		((k < count - 1)) && [[ $gap != 0 ]] && items+=("$gap")
	done
	sequence "$name" "${items[@]}"
}

# mix NAME A B@0.1 C@0.3*0.5 ...: parts played together. "@T" starts a part T
# seconds later, "*V" scales its volume (1 = as made). The mix lasts as long as
# its longest part.
mix() {
	local name=$1 item part offset vol i=0 args=() count=$(($# - 1))
	shift
	_name "$name"
	[[ $count -ge 1 ]] || die "mix needs at least one part"
	for item in "$@"; do
		[[ $item =~ ^([A-Za-z_][A-Za-z0-9_]*)(@([0-9]*\.?[0-9]+))?(\*([0-9]*\.?[0-9]+))?$ ]] ||
			die "bad mix item '$item' (PART, PART@START, PART*VOLUME, PART@START*VOLUME)"
		part=${BASH_REMATCH[1]}
		offset=${BASH_REMATCH[3]:-0}
		vol=${BASH_REMATCH[5]:-1}
		_part "$part"
		_sox "$part.wav" "${FMT[@]}" "_mix$i.wav" pad "$offset" 0
		args+=(-v "$(awk -v v="$vol" -v n="$count" 'BEGIN { printf "%.5f", v / n }')" "_mix$i.wav")
		i=$((i + 1))
	done
	if ((count == 1)); then
		_sox "${args[@]}" "${FMT[@]}" _mixed.wav
	else
		_sox -m "${args[@]}" "${FMT[@]}" _mixed.wav
	fi
	mv -f _mixed.wav "$name.wav"
	rm -f _mix*.wav
}

# melody NAME BEAT WAVE "NOTES": a tune, each note rung with the ping envelope.
#   BEAT is the length of one beat in seconds; NOTES are separated by spaces:
#   C5 (one beat), E5:2 (two beats), G4:0.5 (half a beat), - or -:2 (a rest),
#   C4+E4+G4 (a chord). Every note dies away inside its own beats, so a melody
#   begins and ends in silence and can loop.
melody() {
	local name=$1 beat=$2 wave=$3 notes=$4 tok pitch beats len i=0 n items=()
	_name "$name"
	_seconds "$beat"
	for tok in $notes; do
		pitch=${tok%%:*}
		beats=1
		[[ $tok == *:* ]] && beats=${tok#*:}
		[[ $beats =~ ^[0-9]*\.?[0-9]+$ ]] || die "melody: bad length in '$tok'"
		len=$(awk -v b="$beat" -v n="$beats" 'BEGIN { printf "%.5f", b * n }')
		# Tunes repeat notes a lot: each different note is made once and copied.
		local key="_note_${wave}_${len//./p}_${pitch//#/x}"
		key=${key//+/_}
		if [[ -f $key.wav ]]; then
			cp "$key.wav" "_n$i.wav"
		elif [[ $pitch == - ]]; then
			silence "_n$i" "$len"
		else
			local chord=() k=0
			for n in ${pitch//+/ }; do
				tone "_c${i}_$k" "$len" "$n" "$wave" ping
				chord+=("_c${i}_$k")
				k=$((k + 1))
			done
			mix "_n$i" "${chord[@]}"
			rm -f "_c${i}_"*.wav
		fi
		[[ -f $key.wav ]] || cp "_n$i.wav" "$key.wav"
		items+=("_n$i")
		i=$((i + 1))
	done
	[[ $i -gt 0 ]] || die "melody needs some notes"
	sequence "$name" "${items[@]}"
	rm -f _n*.wav _note_*.wav
}

# shellcheck source=SCRIPTDIR/loudness.sh
. "$(dirname "${BASH_SOURCE[0]}")/loudness.sh"

CATEGORY=""
TARGET_LUFS=""

# category voice|effect|payoff|music [LUFS]: what kind of sound the recipe makes, which sets how
# loud `out` makes it (SOUND_TARGET in loudness.sh). LUFS gives this sound a level of its own (the
# done sparkle's chime stays under the praise word that comes with it).
category() {
	[[ -n ${SOUND_TARGET[${1:-}]:-} ]] || die "category must be one of: ${!SOUND_TARGET[*]}"
	CATEGORY=$1
	TARGET_LUFS=${2:-${SOUND_TARGET[$1]}}
	[[ $TARGET_LUFS =~ ^-[0-9]+(\.[0-9]+)?$ ]] || die "category: loudness must be negative LUFS, e.g. -23"
}

# Cuts what comes before a sound's onset but a short lead-in, so it is heard the moment the game
# plays it: _lead_trimmed IN.wav OUT.wav. The lead-in keeps the breath of a soft first consonant.
_lead_trimmed() {
	local lead cut
	lead=$(sound_lead_ms "$1") || die "cannot find where '$1' starts"
	cut=$(awk -v l="$lead" 'BEGIN { c = (l - 10) / 1000; printf "%.4f", (c > 0) ? c : 0 }')
	if [[ $cut == 0.0000 ]]; then
		cp "$1" "$2"
	else
		_sox "$1" "${FMT[@]}" "$2" trim "$cut" fade t 0.004
	fi
}

# _levelled IN.wav OUT.wav GAIN_DB PEAK_DBTP: IN (whose true peak is PEAK_DBTP) turned up or down by
# GAIN_DB and, where that would put a peak over SOUND_PEAK_AIM, held under it by a look-ahead
# limiter that keeps the timing (ffmpeg's alimiter with its delay compensated). ffmpeg works in
# floating point, so nothing clips on the way to the limiter.
_levelled() {
	local in=$1 outwav=$2 gain=$3 peak=$4 filters log
	filters="volume=${gain}dB"
	if awk -v p="$peak" -v g="$gain" -v a="$SOUND_PEAK_AIM" 'BEGIN { exit !(p + g > a) }'; then
		filters+=",alimiter=limit=$(awk -v a="$SOUND_PEAK_AIM" 'BEGIN { printf "%.4f", exp((a - 0.5) / 20 * log(10)) }')"
		filters+=":attack=2:release=40:level=false:latency=true"
	fi
	if ! log=$(ffmpeg -hide_banner -nostats -nostdin -y -i "$in" -af "$filters" -c:a pcm_s24le "$outwav" 2>&1); then
		die "ffmpeg: $(printf '%s\n' "$log" | tail -n 1)"
	fi
}

# out PART: PART becomes the sound, levelled to its category's loudness (see `category`). Every
# sound but the music first loses the silence before its onset. The level is found by measuring the
# encoded sound and correcting a few times, because the limiter that holds the peaks down and the
# encoder's low-pass take a little loudness away.
out() {
	local part=$1 gain lufs i
	_part "$part"
	[[ $# -eq 1 ]] || die "out takes only the part; the recipe's category sets the level"
	[[ -n $CATEGORY ]] || die "the recipe never says what kind of sound it is (add 'category voice|effect|payoff|music')"
	if [[ $CATEGORY == music ]]; then
		cp "$part.wav" _start.wav
	else
		_lead_trimmed "$part.wav" _start.wav
	fi
	local measured peak
	measured=$(sound_loudness _start.wav) || die "ffmpeg cannot measure '$part'"
	read -r lufs peak <<<"$measured"
	gain=$(awk -v t="$TARGET_LUFS" -v l="$lufs" 'BEGIN { printf "%.2f", t - l }')
	# Each pass aims by how much the last one moved the loudness: where the limiter works, a dB of
	# gain brings less than a dB of loudness.
	local last_gain="" last_lufs=""
	for i in 1 2 3 4 5 6 7 8; do
		_levelled _start.wav _level.wav "$gain" "$peak"
		_sox _level.wav -r "$RATE" -c 1 -b 16 _final.wav
		lufs=$(sound_encoded_loudness _final.wav _encoded | awk '{ print $1 }') || die "cannot encode and measure '$part'"
		awk -v t="$TARGET_LUFS" -v l="$lufs" 'BEGIN { d = t - l; exit !(d < 0.15 && d > -0.15) }' && break
		read -r gain last_gain last_lufs <<<"$(awk -v g="$gain" -v t="$TARGET_LUFS" -v l="$lufs" \
			-v pg="$last_gain" -v pl="$last_lufs" 'BEGIN {
				slope = 1
				if (pg != "" && g != pg) slope = (l - pl) / (g - pg)
				if (slope < 0.1) slope = 0.1
				if (slope > 1) slope = 1
				printf "%.2f %s %s\n", g + (t - l) / slope, g, l
			}')"
	done
	[[ $i -lt 8 ]] || awk -v t="$TARGET_LUFS" -v l="$lufs" 'BEGIN { d = t - l; exit !(d < 0.15 && d > -0.15) }' ||
		die "cannot bring '$part' to $TARGET_LUFS LUFS under a $SOUND_PEAK_AIM dB peak (it stays at $lufs)"
	printf '%s\n' "$TARGET_LUFS" >_target
	rm -f _start.wav _level.wav _encoded.mp3 _encoded.wav
}
