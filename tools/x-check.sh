#!/usr/bin/env bash
# The station's windows on a real X server: runs the X window tests of the station test program
# under Xvfb at each screen size, without a window manager and with openbox.
#   tools/x-check.sh TEST_STATION [SHOTS_DIR]
# SHOTS_DIR: the whole screen with each window, as PNG files (SIZE-WM/NAME.png; needs xwd and
# netpbm). X_CHECK_SIZES ("1024x768 1920x1080") and X_CHECK_WMS ("none openbox") choose the runs.
# Displays :30 to :39 are used, the first free one.
set -uo pipefail
test_station=${1:?usage: x-check.sh TEST_STATION [SHOTS_DIR]}
shots=${2:-}
sizes=${X_CHECK_SIZES:-"1024x768 1920x1080"}
wms=${X_CHECK_WMS:-"none openbox"}
xvfb_pid=
wm_pid=
work=$(mktemp -d)

stop_display() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  wm_pid=
  xvfb_pid=
}
trap 'stop_display; rm -rf "$work"' EXIT

# Starts Xvfb at SIZE on the first free display of :30 to :39; sets display.
start_display() {
  local size=$1 n
  for n in $(seq 30 39); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      if xwininfo -root -display ":$n" >/dev/null 2>&1; then display=":$n"; return 0; fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  echo "x-check: no free X display between :30 and :39" >&2
  cat "$work/xvfb.log" >&2
  return 1
}

start_openbox() {
  DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    if DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
    sleep 0.1
  done
  echo "x-check: openbox did not start" >&2
  cat "$work/openbox.log" >&2
  return 1
}

status=0
for size in $sizes; do
  for wm in $wms; do
    if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
      echo "x-check: openbox is not installed: $size with a window manager not run" >&2
      continue
    fi
    echo "== $size, window manager: $wm"
    start_display "$size" || { status=1; continue; }
    if [ "$wm" = openbox ]; then start_openbox || { status=1; stop_display; continue; }; fi
    captures=
    if [ -n "$shots" ]; then captures="$work/$size-$wm"; fi
    SAIDA_X_CHECK=1 SAIDA_X_CAPTURAS="$captures" QT_QPA_PLATFORM=xcb DISPLAY=$display \
      "$test_station" --gtest_filter='JanelasNoServidorX.*' --gtest_brief=1 || status=1
    stop_display
    if [ -n "$captures" ] && [ -d "$captures" ]; then
      mkdir -p "$shots/$size-$wm"
      for f in "$captures"/*.xwd; do
        xwdtopnm "$f" 2>/dev/null | pnmtopng >"$shots/$size-$wm/$(basename "${f%.xwd}").png"
      done
    fi
  done
done
exit $status
