#!/usr/bin/env bash
# Starts the program N times (20 unless given) under Xvfb with openbox, a
# window manager that draws its frame after the window is shown, and checks
# each time that the window's outer size is 640 x 480 and that it is centred
# on the screen. Needs xvfb, openbox, x11-utils and xdotool; not part of CI.
#   scripts/check-startup-placement.sh [runs] [program]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
program=${2:-build/bin/orvinel}
display=:97
screen_w=1280 screen_h=1024

Xvfb "$display" -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

passed=0
for run in $(seq "$runs"); do
  "$program" >/dev/null 2>&1 &
  app=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --sync --onlyvisible --name '^Orvinel - vertex parser$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.05
  done
  # Let the window manager and the program settle, as a user would see it.
  sleep 3.5
  # The client area's place and size on the screen.
  info=$(xwininfo -id "$window")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  outer_w=$((WIDTH + left + right)) outer_h=$((HEIGHT + top + bottom))
  outer_x=$((X - left)) outer_y=$((Y - top))
  want_x=$(((screen_w - outer_w) / 2)) want_y=$(((screen_h - outer_h) / 2))
  if [ "$outer_w" -eq 640 ] && [ "$outer_h" -eq 480 ] &&
     [ "$outer_x" -ge $((want_x - 1)) ] && [ "$outer_x" -le $((want_x + 1)) ] &&
     [ "$outer_y" -ge $((want_y - 1)) ] && [ "$outer_y" -le $((want_y + 1)) ]; then
    verdict=ok
    passed=$((passed + 1))
  else
    verdict=WRONG
  fi
  printf 'run %2d: outer %dx%d at %d,%d (centred: %d,%d) frame %s %s\n' \
    "$run" "$outer_w" "$outer_h" "$outer_x" "$outer_y" "$want_x" "$want_y" "${extents:-none}" "$verdict"
  kill "$app"; wait "$app" 2>/dev/null || true
done
echo "$passed of $runs starts at 640 x 480, centred"
[ "$passed" -eq "$runs" ]
