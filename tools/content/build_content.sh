#!/usr/bin/env bash
# Rebuilds every built-in song, note file, chart, stage list, thumbnail and
# sound from the compositions in tools/. Needs fluidsynth, a General MIDI
# sound font and lame (the generated files are committed, so playing the
# game never does).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${CONTENT_BUILD_DIR:-$root/build-content}"
soundfont="${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
resources="$root/resources"

for tool in fluidsynth lame; do
  command -v "$tool" >/dev/null || { echo "build_content: $tool is missing" >&2; exit 1; }
done
[ -f "$soundfont" ] || { echo "build_content: sound font $soundfont is missing" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build "$build" --target compose_songs make_sounds make_thumbs

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/compose_songs" "$resources" "$work"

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
