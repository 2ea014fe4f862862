#!/usr/bin/env bash
# Takes the screenshot of kerbaview shown in the README, on a real X server
# (Xvfb): the demo catalogue (make-demo-installation.sh) converted by the
# converter's command line, then opened in kerbaview, sorted by Title, on a
# record with both pictures.
#
#   docs/take-kerbaview-screenshot.sh [BUILD_DIR]
#
# Needs xvfb, xdotool, imagemagick and python3 (for the demo catalogue).
set -euo pipefail
. "$(dirname "$0")/screenshot-support.sh"

build=${1:-build/release}
out="$(cd "$(dirname "$0")" && pwd)/kerbaview.png"
work=$(mktemp -d)
app_pid=""
xvfb=""
trap 'kill "$app_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

"$(dirname "$0")/make-demo-installation.sh" "$work" "$build/tools/kerbatool" >/dev/null
"$build/app/delmoconv2xto3x-cli" --from "$work/Kavri2" --images "$work/images" --to "$work/Kavri3" \
  --lists from,forma,kol >/dev/null

start_xvfb 1280x800x24
unset QT_QPA_PLATFORM
ASAN_OPTIONS=detect_leaks=0 "$build/viewer/kerbaview" "$work/Kavri3/Table/delmo3table.d" >/dev/null 2>&1 &
app_pid=$!

window=$(wait_for_window 50 --name '^delmo3table.d') || { echo "the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1260 760
sleep 1.5

# The first record (Ваза с синим узором) holds both pictures; it is current
# after opening. The filter box shows a filter in the engine's language.
xdotool mousemove --window "$window" 400 45 click 1
sleep 0.3
xdotool type --delay 15 "Kolvo >= 1"
xdotool key Return
sleep 0.5
xdotool key Tab
sleep 1

shoot_window "$window" "$out"
