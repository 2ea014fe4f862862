# What the screenshot scripts share, sourced by each: a virtual X server, a
# wait for a window to appear, and a shot of one window. Needs xvfb, xdotool
# and imagemagick.

# Starts Xvfb with a screen of SIZE (WIDTHxHEIGHTxDEPTH) on a free-looking
# display, sets DISPLAY and leaves its process in xvfb.
start_xvfb() {
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 "$1" >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  sleep 1
}

# Prints the first window that xdotool search finds with the ARGS, waiting up
# to TRIES fifths of a second for one to appear; fails when none did.
#   wait_for_window TRIES ARGS...
wait_for_window() {
  local tries=$1 found
  shift
  for _ in $(seq "$tries"); do
    found=$(xdotool search "$@" 2>/dev/null | head -1 || true)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Shoots WINDOW (and what lies over it, a message box for one) into FILE.
shoot_window() {
  local root X Y WIDTH HEIGHT SCREEN WINDOW
  root=$(mktemp --suffix=.png)
  import -window root "$root"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  convert "$root" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  rm -f "$root"
  echo "wrote $2"
}
