#!/usr/bin/env bash
# Makes the game's sound effects from tones and noise with sox (apt-get install sox).
# The results are committed in resources/sounds; run this again only to change a recipe.
# Every file: 22050 Hz, mono, 16 bit, at most about a second and a half.
set -euo pipefail
cd "$(dirname "$0")/../resources/sounds"
fmt=(-r 22050 -c 1 -b 16)
# A broadside: a deep thump of brown noise under a short low tone, rolling off.
sox -n "${fmt[@]}" broadside.wav synth 1.2 brownnoise synth 1.2 sine mix 55 \
  lowpass 400 fade q 0.005 1.2 1.1 tremolo 9 25 gain -n -3
# A hit: a splintering crack, white noise through a band, short.
sox -n "${fmt[@]}" hit.wav synth 0.35 whitenoise bandpass 1800 1.2q \
  fade q 0.002 0.35 0.3 gain -n -4
# Water under a sailing ship: pink noise, soft low pass, swelling in and out.
sox -n "${fmt[@]}" sail.wav synth 1.4 pinknoise lowpass 700 tremolo 1.4 40 \
  fade h 0.35 1.4 0.5 gain -n -10
# A sinking: a falling groan over bubbling noise.
sox -n "${fmt[@]}" sink.wav synth 1.5 sine 180-60 synth 1.5 brownnoise mix \
  tremolo 13 60 lowpass 900 fade q 0.05 1.5 0.8 gain -n -4
# The fire-kegs: a crackling burst, noise chopped fast, then a low roar.
sox -n "${fmt[@]}" firekeg.wav synth 1.0 whitenoise tremolo 31 90 lowpass 2500 \
  synth 1.0 brownnoise mix fade q 0.01 1.0 0.7 gain -n -4
# The ship's bell at the start of the player's turn: two partials ringing out.
sox -n "${fmt[@]}" bell.wav synth 1.3 sine 880 synth 1.3 sine mix 2210 \
  fade q 0.002 1.3 1.25 gain -n -8
# A soft click for buttons.
sox -n "${fmt[@]}" click.wav synth 0.025 sine 1600 fade q 0.001 0.025 0.02 gain -n -18
ls -l ./*.wav
