# How loud a game sound is and how soon it starts, and how loud each kind of sound should be.
# Sourced by lib.sh (the builder levels every sound with it) and by the checks, so that the
# builder and the checks measure alike. Loudness is BS.1770 as ffmpeg's ebur128 filter measures it.

# mp3 settings: mono, 44.1 kHz, constant 64 kbit/s. lame writes the encoder delay and padding into
# the LAME header, which gapless decoders (libmpg123 under SDL_mixer, ffmpeg) use to give back
# exactly the recipe's samples. The encoder's low-pass takes some loudness away (most from a hiss),
# so sounds are levelled as they come out of it.
SOUND_LAME_OPTS=(--quiet -m m -b 64 --resample 44.1 -q 2 --noreplaygain)

# Integrated loudness (LUFS) each category is levelled to. Voices carry the game: the music sits
# far enough under the quietest line that the words stay clear, effects under the voices, and the
# payoffs of a level as loud as a voice.
declare -A SOUND_TARGET=([voice]=-16 [effect]=-20 [payoff]=-16 [music]=-34)

# The loudest true peak a built sound may reach (dBTP), and the one the builder aims under, which
# leaves room for the mp3 encoder's overshoot.
SOUND_PEAK_LIMIT=-1
SOUND_PEAK_AIM=-2.5

# A sound "starts" at its first sample within this many dB of its loudest one.
SOUND_ONSET_DB=30

# The shortest stretch BS.1770 measures (one gating block).
_SOUND_BLOCK=0.4

# Prints "LUFS TRUE_PEAK_DBTP" of a wav. A sound shorter than one gating block is measured over its
# own length, as if played back to back until it fills the block: a click's loudness is then the
# level of the click itself, not of the click diluted in silence.
sound_loudness() {
	local wav=$1 length loops
	length=$(soxi -D "$wav") || return 1
	loops=$(awk -v l="$length" -v b="$_SOUND_BLOCK" 'BEGIN { n = int(b / l); if (n * l < b) n++; print (n > 1) ? n - 1 : 0 }')
	ffmpeg -hide_banner -nostats -nostdin -stream_loop "$loops" -i "$wav" -af ebur128=peak=true \
		-f null - 2>&1 | awk '
		/Summary:/ { summary = 1 }
		summary && $1 == "I:" { lufs = $2 }
		summary && $1 == "Peak:" { peak = $2 }
		END { if (lufs == "" || peak == "") exit 1; print lufs, peak }'
}

# Prints "LUFS TRUE_PEAK_DBTP" of a wav as it comes out of the game's mp3 encoder and a gapless
# decoder: sound_encoded_loudness WAV SCRATCH_PREFIX (SCRATCH_PREFIX.mp3 and .wav are left behind).
sound_encoded_loudness() {
	lame "${SOUND_LAME_OPTS[@]}" "$1" "$2.mp3" 2>/dev/null || return 1
	ffmpeg -hide_banner -nostats -nostdin -y -i "$2.mp3" -c:a pcm_s16le "$2.wav" 2>/dev/null || return 1
	sound_loudness "$2.wav"
}

# Prints the milliseconds from the start of a wav to its first sample within SOUND_ONSET_DB of its
# loudest (0 when it starts loud).
sound_lead_ms() {
	local wav=$1 peak
	peak=$(ffmpeg -hide_banner -nostats -nostdin -i "$wav" \
		-af astats=measure_perchannel=none:measure_overall=Peak_level -f null - 2>&1 |
		awk '/Peak level dB:/ { print $NF }')
	[[ -n $peak ]] || return 1
	ffmpeg -hide_banner -nostats -nostdin -i "$wav" \
		-af "silencedetect=noise=$(awk -v p="$peak" -v o="$SOUND_ONSET_DB" 'BEGIN { printf "%.2f", p - o }')dB:d=0" \
		-f null - 2>&1 | awk '
		/silence_start: / && first == "" { first = $NF }
		/silence_end: / && lead == "" { sub(/.*silence_end: /, ""); lead = $1 }
		# silencedetect may open the first stretch a sample in.
		END { printf "%.1f\n", (first != "" && first + 0 < 0.001 && lead != "") ? lead * 1000 : 0 }'
}
