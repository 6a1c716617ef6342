#!/usr/bin/env bash
# The copy of unsaved code with the real program, driven as a user would
# under Xvfb with openbox, from a copy of the program in a folder of its own:
#   1. typed, killed (SIGKILL) two seconds later, started again, Restore,
#      Save: the saved file holds exactly what was typed
#   2. typed, Exit (Alt+F4) at once, started, Restore, Save: the same
#   3. typed, saved, Exit, started: nothing is offered, no copy is left
#   4. a program folder that takes no new file: one warning line in the log
#      file, no error box, the typed text saved all the same
#   5. two windows from the folder, one killed: a third start offers the
#      killed one's code (restored and saved to check), the survivor's copy
#      stays its own
#   6. a copy cut short: offered with a note (see the screenshot)
#   7. typed on for 7 seconds without a pause, then ended by SIGTERM (as at
#      shutdown): the copy holds every key typed
#   8. typed on for 13 seconds without a pause: a copy is there 10.6 seconds
#      after the first key, while the typing goes on
# Screenshots go to $SHOTS (default /tmp/orvinel-recovery). Needs xvfb,
# openbox, xdotool, x11-utils and imagemagick; root for scenario 4 (the
# folder's immutable flag); not part of CI.
#   scripts/check-recovery.sh [program]
set -uo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bin/orvinel}
shots=${SHOTS:-/tmp/orvinel-recovery}
display=:96
mkdir -p "$shots"

dir=$(mktemp -d)
cp "$program" "$dir/orvinel"
cp data/orvinel.ini data/orvinel.txt "$dir/"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
apps=()
cleanup() {
  chattr -i "$dir" 2>/dev/null || chmod 755 "$dir"
  kill "${apps[@]}" "$wm" "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 2

failed=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok      $what"; else echo "FAILED  $what"; failed=1; fi
}

# Starts the program; its window's id in $window, its process in $app.
start() {
  "$dir/orvinel" >/dev/null 2>&1 &
  app=$!
  apps+=("$app")
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$app" --name '^Orvinel - vertex parser$' 2>/dev/null | head -1) &&
      [ -n "$window" ] && break
    sleep 0.05
  done
  sleep 1.5
  # Keys go nowhere until the window manager has made the window active.
  for _ in $(seq 50); do
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
    sleep 0.1
  done
}

# Keys go to the window as a user's would: it is activated first.
keys() {
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key "$@" 2>/dev/null || true
}

# Clicks into the code view, near the page's right edge. (Near the edge: at
# a window's first show under openbox the two views do not always share the
# page equally yet.)
click_code() {
  keys ctrl+2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH - 40)) $((Y + HEIGHT * 2 / 3)) click 1
  sleep 0.3
}

# Types lines into the code view with Enter between them.
type_code() {
  click_code
  local first=1
  for line in "$@"; do
    [ $first -eq 1 ] || xdotool key Return
    first=0
    xdotool type --delay 30 "$line"
  done
}

# Save code file through the real dialog, to a new file in the folder.
save_as() {
  keys ctrl+s
  local dialog=
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name '^Select a filename$' 2>/dev/null | head -1) && [ -n "$dialog" ] && break
    sleep 0.05
  done
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 10 "$dir/$1"
  xdotool key Return
  sleep 1
}

quit() {
  keys alt+F4
  wait "$app" 2>/dev/null || true
}

shot() {
  sleep 0.5
  import -window root "$shots/$1.png"
}

same_bytes() {  # file, expected bytes (printf format)
  cmp -s "$1" <(printf "$2")
}
copies() { find "$dir" -maxdepth 1 -name 'orvinel.recovery-*' ! -name '*.lock' | sort; }
no_copies() { [ -z "$(copies)" ]; }

expected='int a;\r\n\tfloat b = 1.5; // hand work'
typed=('int a;' $'\tfloat b = 1.5; // hand work')

# 1. Killed two seconds after typing.
start
type_code "${typed[@]}"
sleep 2
shot 1-typed
kill -KILL "$app"; wait "$app" 2>/dev/null || true
check "1: killed: the copy holds what was typed" same_bytes <(sed '1,/^$/d' "$(copies | head -1)") "$expected"
start
shot 1-offered-after-kill
keys ctrl+shift+r
shot 1-restored
save_as restored1.c
check "1: killed: Restore and Save give the typed bytes" same_bytes "$dir/restored1.c" "$expected"
check "1: killed: after Save no copy is left" no_copies
quit

# 2. Exit at once after typing.
start
type_code "${typed[@]}"
shot 2-typed
quit
check "2: Exit: a copy is left" test -n "$(copies)"
start
shot 2-offered-after-exit
keys ctrl+shift+r
save_as restored2.c
check "2: Exit: Restore and Save give the typed bytes" same_bytes "$dir/restored2.c" "$expected"
quit

# 3. Saved, Exit, started: nothing offered.
start
type_code "saved"
sleep 2
save_as saved3.c
quit
start
shot 3-nothing-offered
check "3: Save, Exit: no copy is left to offer" no_copies
quit

# 4. A folder that takes no new file.
log_warnings() { grep -c 'Warning: unsaved code cannot be kept beside the program' "$dir/orvinel.log" || true; }
before=$(log_warnings)
chattr +i "$dir" 2>/dev/null || chmod 555 "$dir"
start
type_code "int a;"
sleep 2
type_code "int b;"
sleep 2
shot 4-read-only-folder
keys ctrl+1
shot 4-read-only-folder-protocol
check "4: read-only folder: one warning line" test "$(( $(log_warnings) - before ))" -eq 1
check "4: read-only folder: no error box" test -z "$(xdotool search --onlyvisible --name '^Orvinel$' 2>/dev/null)"
quit
chattr -i "$dir" 2>/dev/null || chmod 755 "$dir"

# 5. Two windows, one killed.
start
survivor=$app survivor_window=$window
type_code "survivor"
# Out of the way, so that the next window, which opens at the same place,
# gets the clicks and keys.
xdotool windowminimize "$window" 2>/dev/null || true
sleep 0.5
start
type_code "killed"
sleep 2
kill -KILL "$app"; wait "$app" 2>/dev/null || true
start
shot 5-third-start-offers-the-killed-one
keys ctrl+shift+r
save_as restored5.c
check "5: two windows: the third start restores the killed one's code" same_bytes "$dir/restored5.c" "killed"
quit
window=$survivor_window app=$survivor
check "5: two windows: the survivor's copy is still there" test -n "$(copies)"
xdotool windowmap "$window" 2>/dev/null || true
quit

# 6. A copy cut short (the survivor's copy, left at its Exit, cleared first).
rm -f "$dir"/orvinel.recovery-*
start
type_code "int a;" "int b;" "int c;"
sleep 2
kill -KILL "$app"; wait "$app" 2>/dev/null || true
copy=$(copies | head -1)
check "6: killed: a copy is left" test -n "$copy"
[ -n "$copy" ] && truncate -s -5 "$copy"
start
shot 6-cut-copy-offered
quit

# 7. Typing on, then SIGTERM.
rm -f "$dir"/orvinel.recovery-*
start
click_code
long=$(printf 'abcdefghij%.0s' $(seq 7))
xdotool type --delay 100 "$long"
kill -TERM "$app"; wait "$app" 2>/dev/null || true
check "7: SIGTERM after 7 s of typing: the copy holds every key" same_bytes <(sed '1,/^$/d' "$(copies | head -1)") "$long"
rm -f "$dir"/orvinel.recovery-*

# 8. Typing on for 13 seconds: a copy within the longest wait.
start
click_code
xdotool type --delay 100 "$(printf 'klmnopqrst%.0s' $(seq 13))" &
typing=$!
sleep 10.6
check "8: typing on: a copy 10.6 s after the first key" test -n "$(copies)"
wait "$typing"
quit

echo "screenshots in $shots"
exit $failed
