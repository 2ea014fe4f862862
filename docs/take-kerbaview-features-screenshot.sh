#!/usr/bin/env bash
# Takes the screenshots of kerbaview's browsing tools, on a real X server
# (Xvfb), over the demo catalogue (make-demo-installation.sh) converted by the
# converter's command line:
#   kerbaview-filters.png    a column filter box and the expression box applied
#                            together, the view sorted by two columns;
#   kerbaview-edit-menu.png  the Правка menu: copy with headers, paste, undo
#                            of all changes, pictures to and from files.
#
#   docs/take-kerbaview-features-screenshot.sh [BUILD_DIR]
#
# Needs xvfb, xdotool, imagemagick and python3 (for the demo catalogue).
set -euo pipefail
. "$(dirname "$0")/screenshot-support.sh"

build=${1:-build/release}
docs="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
app_pid=""
xvfb=""
trap 'kill "$app_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

"$(dirname "$0")/make-demo-installation.sh" "$work" "$build/tools/kerbatool" >/dev/null
"$build/app/delmoconv2xto3x-cli" --from "$work/Kavri2" --images "$work/images" --to "$work/Kavri3" \
  --lists from,forma,kol >/dev/null

start_xvfb 1280x800x24
unset QT_QPA_PLATFORM
# Settings of this run only: the shots start from a window nobody used.
export XDG_CONFIG_HOME="$work/config"
ASAN_OPTIONS=detect_leaks=0 "$build/viewer/kerbaview" "$work/Kavri3/Table/delmo3table.d" >/dev/null 2>&1 &
app_pid=$!

window=$(wait_for_window 50 --name '^delmo3table.d') || { echo "the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1260 760
sleep 1.5

# Sorted by Material, then by Title: Alt+Up sorts by the current column,
# Alt+Right adds the current column to the sort keys.
xdotool mousemove --window "$window" 300 106 click 1
sleep 0.3
xdotool key alt+Up
sleep 0.5
xdotool mousemove --window "$window" 200 106 click 1
sleep 0.3
xdotool key alt+Right
sleep 0.5

# The expression box and the column box above Title (the titles with "он"
# in them) filter together.
xdotool mousemove --window "$window" 400 38 click 1
sleep 0.3
xdotool type --delay 15 "Kolvo >= 1"
xdotool key Return
sleep 0.5
xdotool mousemove --window "$window" 200 66 click 1
sleep 0.3
xdotool type --delay 40 "он"
xdotool key Return
sleep 1

shoot_window "$window" "$docs/kerbaview-filters.png"

xdotool mousemove --window "$window" 75 12 click 1
sleep 0.8
shoot_window "$window" "$docs/kerbaview-edit-menu.png"
xdotool key Escape
