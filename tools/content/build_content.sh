#!/usr/bin/env bash
# Rebuilds every built-in song, note file, chart, Hard level file, stage
# catalogue, ball catalogue, stage list, thumbnail and sound from the compositions in tools/,
# and the interface art with its table of nine-slice borders. Needs
# fluidsynth, a General MIDI sound font and lame (the generated files are
# committed, so playing the game never does).
#   build_content.sh [--no-audio]
# --no-audio keeps the recordings and sounds as they are and rebuilds the
# rest, which needs neither the synthesiser nor the encoder.
set -euo pipefail

audio=1
case "${1:-}" in
  "") ;;
  --no-audio) audio=0 ;;
  *) echo "usage: build_content.sh [--no-audio]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${CONTENT_BUILD_DIR:-$root/build-content}"
soundfont="${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
resources="$root/resources"

if [ "$audio" = 1 ]; then
  for tool in fluidsynth lame; do
    command -v "$tool" >/dev/null || { echo "build_content: $tool is missing" >&2; exit 1; }
  done
  [ -f "$soundfont" ] || { echo "build_content: sound font $soundfont is missing" >&2; exit 1; }
fi

# Not Release: g++ 12 at -O3 reports a false -Wrestrict in the level code,
# which the level tool links.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build "$build" --target compose_songs level_from_midi make_balls make_sounds make_thumbs make_ui_art make_icon

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The shapes the interface is drawn with, and the borders the game slices them at.
"$build/make_ui_art" "$resources" >/dev/null

# The desktop icon the install puts among the system's icons.
"$build/make_icon" "$resources" >/dev/null

# The shop's balls: unlock terms and the look each skin is made from.
"$build/make_balls" "$resources"

"$build/compose_songs" "$resources" "$work"

# The Hard level file of every stage, generated as the game would from the
# Hard notes (a chart stage's from its MIDI twin), so the list can name it.
mkdir -p "$resources/Tracks"
for note in "$resources"/tracks/*_Hard.mid "$work"/level_notes/*_Hard.mid; do
  [ -e "$note" ] || continue
  "$build/level_from_midi" "$note" "$resources/Tracks/$(basename "$note" .mid).csv"
done

# The hand-made one: the first stage's Hard road changes colour every 32
# segments where the generator left the colour alone. Only the look
# changes, so the road stays as fair as generated.
awk -F, -v OFS=, '
  BEGIN { split("Blue,Red,Green,Orange", colours, ",") }
  $1 ~ /^[0-9]+$/ && $1 > 0 && $1 % 32 == 0 && $9 == "" { $9 = colours[($1 / 32 - 1) % 4 + 1] }
  { print }
' "$resources/Tracks/sunrise_run_Hard.csv" >"$work/hand.csv"
mv "$work/hand.csv" "$resources/Tracks/sunrise_run_Hard.csv"

# Again, now that the level files are there: the list and the catalogue
# name a level file only when it is packaged. Same note files, same bytes.
"$build/compose_songs" "$resources" "$work" >/dev/null

[ "$audio" = 1 ] || { "$build/make_thumbs" "$resources"; du -sh "$resources"; exit 0; }

# One recording per stage; every mode's file id points at it.
for mid in "$work"/*.mid; do
  id="$(basename "$mid" .mid)"
  fluidsynth -ni -q -g "$(cat "$work/$id.gain")" -r 44100 -F "$work/$id.wav" "$soundfont" "$mid"
  lame --quiet --noreplaygain -b 128 "$work/$id.wav" "$resources/tracks/${id}_Easy.mp3"
  for note in "$resources/tracks/${id}"_*.mid "$resources/tracks/${id}"_*.bin; do
    [ -e "$note" ] || continue
    fileId="$(basename "${note%.*}")"
    [ "$fileId" = "${id}_Easy" ] || ln -sfn "${id}_Easy.mp3" "$resources/tracks/$fileId.mp3"
  done
done

"$build/make_sounds" "$resources"
"$build/make_thumbs" "$resources"
du -sh "$resources"
