#!/usr/bin/env bash
# Takes the screenshot of the converter's Windows window shown in the README
# (docs/delmoconv2xto3x-windows.png): delmoconv2xto3x.exe of the windows
# preset under wine, on a real X server (Xvfb), after a conversion made
# through the window as a user makes it: the three folders chosen in the
# system's folder dialog, all lists ticked, OK; the message at the end is
# shot over the window.
#
#   docs/take-screenshot-windows.sh [BUILD_DIR] [DEMO_DIR [running]]
#
# BUILD_DIR is the windows preset's build (build/windows). DEMO_DIR holds a
# demo installation (Kavri2, Kavri3, images, as make-demo-installation.sh
# makes them); without it (or with "") one is made as C:\Kavri in a temporary
# wine prefix with the build's kerbatool.exe, of RECORDS records (3; and
# PICTURE_SIZE as make-demo-installation.sh takes it). With "running" the
# window is shot while the run is under way
# (docs/delmoconv2xto3x-windows-running.png, RUNNING_AFTER seconds after OK;
# the catalogue must be large enough, e.g. RECORDS=200
# PICTURE_SIZE=1600x1200), and the run is then stopped with Escape. With
# DPI=144 the display is scaled to 150% (wine's LogPixels) and the picture is
# docs/delmoconv2xto3x-windows-150.png: the window lays itself out and letters
# itself for that DPI. Needs xvfb, xdotool, imagemagick and wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
. docs/screenshot-support.sh
build=$PWD/${1:-build/windows}
app=$build/bin/delmoconv2xto3x.exe
out=docs/delmoconv2xto3x-windows.png
running=${3:-}
[ "$running" = running ] && out=docs/delmoconv2xto3x-windows-running.png
dpi=${DPI:-96}
[ "$dpi" = 96 ] || out=docs/delmoconv2xto3x-windows-$((dpi * 100 / 96)).png
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
[ -f "$app" ] || { echo "no $app (cmake --build --preset windows)" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine's own dialogs (the folder dialog) speak the locale's language: Russian
# where the machine has a Russian UTF-8 locale.
ru=$(locale -a 2>/dev/null | grep -i -m1 '^ru_RU\.utf-\?8$' || true)
[ -z "$ru" ] || LC_ALL=$ru
xvfb=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1024x768x24
"$wine" wineboot --init >/dev/null 2>&1 || true
if [ "$dpi" != 96 ]; then
  # The display's scaling, as Windows' display settings set it.
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wineserver" -w 2>/dev/null || true
fi

demo=${2:-}
if [ -z "$demo" ]; then
  demo=$WINEPREFIX/drive_c/Kavri  # C:\Kavri in the window
  # kerbatool.exe under wine, given the folders as drive Z: paths.
  cat >"$work/kerbatool" <<SH
#!/usr/bin/env bash
args=()
for a in "\$@"; do case "\$a" in /*) args+=("Z:\$a") ;; *) args+=("\$a") ;; esac; done
exec "$wine" "$build/bin/kerbatool.exe" "\${args[@]}"
SH
  chmod +x "$work/kerbatool"
  docs/make-demo-installation.sh "$demo" "$work/kerbatool" "${RECORDS:-3}" >/dev/null
fi
demo=$(cd "$demo" && pwd)

"$wine" "$app" >/dev/null 2>&1 &
window=$(wait_for_window 100 --name '^Kavri converter v2.x to v3.x$') ||
  { echo "the window did not appear" >&2; exit 1; }
sleep 1

# Clicks at a point of the window's client area (wine draws no frame on a
# server without a window manager: the X window is the client area).
# The points are the window's at 100%, scaled to the display's DPI.
click() {
  xdotool mousemove --window "$window" $((($1 * dpi + 48) / 96)) $((($2 * dpi + 48) / 96)) click 1
  sleep 0.7
}
# Chooses a folder in the folder dialog that the click opened: types the
# folder's Windows path into its name box and presses its Open button.
choose() {
  local dialog
  dialog=$(wait_for_window 50 --onlyvisible --name '^Выберите каталог') ||
    { echo "the folder dialog did not appear" >&2; exit 1; }
  sleep 1
  xdotool windowfocus "$dialog" 2>/dev/null || true
  xdotool type --delay 20 "$("$wine" winepath -w "$1" 2>/dev/null)"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH - 100)) $((HEIGHT - 15)) click 1
  for _ in $(seq 25); do
    xdotool search --onlyvisible --name '^Выберите каталог' >/dev/null 2>&1 || break
    sleep 0.2
  done
  sleep 0.5
}

click 305 164; choose "$demo/Kavri2"   # bFrom
click 303 228; choose "$demo/images"   # bImg
click 303 276; choose "$demo/Kavri3"   # bTo
click 71 372                           # bCheck: all lists
click 167 428                          # OK
if [ "$running" = running ]; then
  sleep "${RUNNING_AFTER:-1}"
else
  sleep 3  # the message at the end shows over the window
fi

shoot_window "$window" "$out"
if [ "$running" = running ]; then
  # Escape asks whether to stop; Enter answers with the default, "Да".
  xdotool key Escape
  sleep 1
  xdotool key Return
  sleep 2
fi
