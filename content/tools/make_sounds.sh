#!/usr/bin/env bash
# Synthesises every sound of the game into content/sounds/ (16-bit mono WAV, 22050 Hz) with sox.
# The WAV files are committed; run this again after changing a recipe and commit what it writes.
#   content/tools/make_sounds.sh [output folder, default content/sounds]
set -euo pipefail

out=${1:-"$(cd "$(dirname "$0")/.." && pwd)/sounds"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -R: repeatable noise, so a second run writes the same bytes.
SOX=(sox -R -D)
FMT=(-r 22050 -c 1 -b 16)

# One note: name, seconds, wave, frequency (or sweep "a-b"), volume, then any further effects.
note() {
    local file=$1 len=$2 wave=$3 freq=$4 vol=$5
    shift 5
    "${SOX[@]}" -n "${FMT[@]}" "$tmp/$file.wav" synth "$len" "$wave" "$freq" vol "$vol" "$@"
}
silence() { "${SOX[@]}" -n "${FMT[@]}" "$tmp/$1.wav" trim 0 "$2"; }
join() { local dst=$1; shift; "${SOX[@]}" "${@/#/$tmp/}" "$tmp/$dst.wav"; }
mix() { local dst=$1; shift; "${SOX[@]}" -m "${@/#/$tmp/}" "$tmp/$dst.wav"; }
# Pads or trims to an exact length so loops and joins line up.
fit() { "${SOX[@]}" -V1 "$tmp/$1.wav" "$tmp/$1.fit.wav" pad 0 "$2" trim 0 "$2"; mv "$tmp/$1.fit.wav" "$tmp/$1.wav"; }
ship() { "${SOX[@]}" "$tmp/$1.wav" "$out/$1.wav"; }

# Button press: a short, soft blip.
note click 0.06 sine 1400-900 0.45 fade q 0.002 0.06 0.045
ship click

# The cut: a bright noise snip on a dull knock.
note cut_a 0.09 whitenoise 0 0.35 highpass 2500 fade q 0.002 0.09 0.07
note cut_b 0.12 sine 300-120 0.5 fade q 0.002 0.12 0.1
mix cut cut_a.wav cut_b.wav
ship cut

# Finger taps: the right one rises to a bright chime, the wrong one buzzes down.
note tr_1 0.09 sine 1046.5 0.4 fade q 0.003 0.09 0.03
note tr_2 0.22 sine 1568 0.45 fade q 0.003 0.22 0.18
join tap_right tr_1.wav tr_2.wav
ship tap_right
note tap_wrong 0.32 square 240-150 0.22 lowpass 1800 fade q 0.004 0.32 0.12
ship tap_wrong

# The push hit: a low thump with a puff of noise.
note push_a 0.22 sine 120-45 0.8 fade q 0.002 0.22 0.16
note push_b 0.08 pinknoise 0 0.3 lowpass 900 fade q 0.002 0.08 0.06
mix push push_a.wav push_b.wav
ship push

# Coins counting: one small two-tone ping per step of the count.
note coin_1 0.045 square 1975.5 0.2 lowpass 6000 fade q 0.001 0.045 0.01
note coin_2 0.1 square 2637 0.2 lowpass 6000 fade q 0.001 0.1 0.08
join coin coin_1.wav coin_2.wav
ship coin

# Happy ending: a rising major arpeggio that rings out.
i=0
for f in 523.25 659.25 783.99; do
    note he_$i 0.14 triangle $f 0.5 fade q 0.004 0.14 0.04
    i=$((i + 1))
done
note he_3 0.7 triangle 1046.5 0.55 fade q 0.004 0.7 0.6
note he_c 0.7 sine 1318.5 0.2 fade q 0.004 0.7 0.6
mix he_end he_3.wav he_c.wav
join happy_end he_0.wav he_1.wav he_2.wav he_end.wav
ship happy_end

# Sad ending: a "wah wah" that slides down, the last note held.
i=0
for f in 392-385 370-363 349-342; do
    note se_$i 0.34 sawtooth $f 0.28 lowpass 1400 fade q 0.03 0.34 0.08
    i=$((i + 1))
done
note se_3 0.9 sawtooth 330-300 0.28 lowpass 1200 tremolo 6 40 fade q 0.03 0.9 0.5
join sad_end se_0.wav se_1.wav se_2.wav se_3.wav
ship sad_end

# Music: a light four-bar loop, 8 s at 120 bpm: bass on the beat, a plucked tune on the off-beats.
# Every note ends before its slot does, so the loop joins without a click.
beat=0.5
bass_notes=(130.81 130.81 110 110 87.31 87.31 98 98 130.81 130.81 110 110 87.31 87.31 98 98)
tune_notes=(523.25 659.25 783.99 659.25 440 523.25 659.25 523.25 349.23 440 523.25 440 392 493.88 587.33 493.88)
parts=()
for k in "${!bass_notes[@]}"; do
    note mb_$k 0.42 triangle "${bass_notes[$k]}" 0.45 fade q 0.01 0.42 0.3
    fit mb_$k $beat
    note mt_$k 0.2 sine "${tune_notes[$k]}" 0.22 fade q 0.005 0.2 0.17
    silence mt_pre_$k 0.25
    join mt_full_$k mt_pre_$k.wav mt_$k.wav
    fit mt_full_$k $beat
    mix m_$k mb_$k.wav mt_full_$k.wav
    parts+=(m_$k.wav)
done
join music_loop "${parts[@]}"
"${SOX[@]}" "$tmp/music_loop.wav" "$tmp/music_loop.v.wav" vol 0.8
mv "$tmp/music_loop.v.wav" "$tmp/music_loop.wav"
ship music_loop

echo "wrote $(ls "$out"/*.wav | wc -l) sounds to $out"
