#!/usr/bin/env bash
# Takes the screenshot of the converter's window shown in the README, on a
# real X server (Xvfb), after a conversion made through the window as a user
# makes it: the three folders chosen in the folder dialog, all lists ticked, OK.
#
#   docs/take-screenshot.sh [BUILD_DIR] [FROM_DIR IMAGES_DIR TO_DIR [running]]
#
# Without the folders the window is shot as it opens. With "running" it is shot
# while the run is under way (delmoconv2xto3x-running.png; the catalogue must be
# large enough to take a few seconds, see make-demo-installation.sh), and then
# the run is stopped with Escape and the window shot once more
# (STOPPED_SHOT=FILE names that second picture). COLD=1 empties the system's
# file cache just before OK (root only), so that the old table is read from
# the disk as on the first run after a start: with a catalogue of a gigabyte
# the window is then shot while it reads the table. With "check" the folders
# are checked with "Проверить" instead of converted (delmoconv2xto3x-check.png:
# the check's summary); the shot after OK shows the run's proof ("Сверка").
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
. "$(dirname "$0")/screenshot-support.sh"

build=${1:-build/release}
app="$build/app/delmoconv2xto3x"
out="$(dirname "$0")/delmoconv2xto3x.png"
running=${5:-}
[ "$running" = running ] && out="$(dirname "$0")/delmoconv2xto3x-running.png"
[ "$running" = check ] && out="$(dirname "$0")/delmoconv2xto3x-check.png"
app_pid=""
xvfb=""
trap 'kill "$app_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
start_xvfb 1024x768x24
unset QT_QPA_PLATFORM
ASAN_OPTIONS=detect_leaks=0 "$app" >/dev/null 2>&1 &
app_pid=$!

window=$(wait_for_window 50 --name '^Kavri converter v2.x to v3.x$') ||
  { echo "the window did not appear" >&2; exit 1; }
sleep 1

# Clicks at a point of the window's client area.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.7; }
# Chooses a folder in the folder dialog that the click opened: types the
# folder and confirms; a dialog that only entered the folder is confirmed again.
dialog_open() { xdotool search --name '^Выберите каталог' >/dev/null 2>&1; }
choose() {
  wait_for_window 25 --name '^Выберите каталог' >/dev/null || true
  sleep 0.5
  xdotool key ctrl+a type --delay 20 "$1"
  xdotool key Return
  sleep 1
  if dialog_open; then xdotool key Return; sleep 1; fi
}

if [ $# -ge 4 ]; then
  click 300 164; choose "$2"   # bFrom
  click 300 228; choose "$3"   # bImg
  click 300 276; choose "$4"   # bTo
  click 60 376                 # bCheck: all lists
  if [ "${COLD:-}" = 1 ]; then sync; echo 3 >/proc/sys/vm/drop_caches; fi
  if [ "$running" = check ]; then
    click 71 428               # Проверить
  else
    click 167 428              # OK
  fi
  if [ "$running" = running ]; then
    sleep "${RUNNING_AFTER:-2}"
  else
    sleep 3
    # The screenshot shows the message at the end over the window.
  fi
fi

shoot_window "$window" "$out"

if [ "$running" = running ]; then
  # Escape asks whether to stop; Enter answers with the default, "Да".
  xdotool key Escape
  sleep 1
  xdotool key Return
  sleep 2
  if [ -n "${STOPPED_SHOT:-}" ]; then shoot_window "$window" "$STOPPED_SHOT"; fi
fi
