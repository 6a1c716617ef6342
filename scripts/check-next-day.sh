#!/usr/bin/env bash
# The next day's work, with the real program under Xvfb and openbox, driven
# by keys as a user would: yesterday's dump and hand-finished ship.c lie in
# a folder; the window loads the dump (Ctrl+L) and opens ship.c (Ctrl+O);
# the model is exported again, so ship.atg changes on disk; the strip above
# the vertex view says so, and "Reload and update" (Edit menu) loads the new
# dump and updates the code; Ctrl+S saves over ship.c. The file saved must
# hold exactly the bytes `orvinel-walk --update` makes of yesterday's ship.c
# with the new dump. PASS or FAIL per check; non-zero exit on a failure.
# Screenshots go to the folder given as second argument, when given.
# Builds nothing: build the targets orvinel and orvinel-walk first. Needs
# xvfb, openbox, xdotool and imagemagick's import for the screenshots
# (tools for this check, no dependencies of the project); not part of CI.
#   scripts/check-next-day.sh [build folder] [screenshot folder]
set -uo pipefail
build=build
[ $# -ge 1 ] && build=$(realpath -m "$1")
shots=
[ $# -ge 2 ] && shots=$(realpath -m "$2") && mkdir -p "$shots"
cd "$(dirname "$0")/.." || exit 2
program=$build/bin/orvinel
walk=$build/bin/orvinel-walk
for file in "$program" "$walk"; do
  [ -x "$file" ] || { echo "no $file: build the targets orvinel and orvinel-walk first" >&2; exit 2; }
done
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool missing: apt-get install xvfb openbox xdotool" >&2; exit 2; }
done
display=:94

work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app="" wm=""
# shellcheck disable=SC2317,SC2086
cleanup() {
  kill $app $wm $xvfb 2>/dev/null || true
  rm -rf "$work"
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
  if "$@"; then echo "PASS  $what"; else echo "FAIL  $what"; failed=1; fi
}
shot() {  # name
  [ -n "$shots" ] && command -v import >/dev/null && import -window root "$shots/$1.png" 2>/dev/null
  return 0
}

keys() {
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --delay 80 "$@" 2>/dev/null || true
}

# Opens a dialog with the key, types the name into it and answers Return.
through_dialog() {  # key, dialog title, name
  keys "$1"
  local dialog=
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1) && [ -n "$dialog" ] && break
    sleep 0.05
  done
  sleep 0.7
  xdotool key ctrl+a
  xdotool type --delay 10 "$3"
  xdotool key Return
  sleep 1.5
}

# Yesterday: the dump, and its code finished by hand (renamed, semicolons,
# a note in the init function and a function of the user's own).
dir=$work/program ships=$work/ships
mkdir -p "$dir" "$ships"
cp "$program" "$dir/orvinel"
cp data/orvinel.txt "$dir/"
cp tests/data/gunboat.atg "$ships/ship.atg"
"$walk" -q "$ships/ship.atg" 2>/dev/null
sed -i -e 's/Gunboatx/Frigate/g' -e 's/^\(int \|float \|\t\).*[^;\r]/&;/' \
    -e 's|^{\r$|{\r\n\t// the stern ladder is vertex 2\r|' "$ships/ship.c"
printf 'void Frigate_walk_check()\r\n{\r\n\treturn Frigate_walk_graph[1];\r\n}\r\n' >>"$ships/ship.c"
cp "$ships/ship.c" "$work/yesterday.c"

# Today: the window, the dump and yesterday's code.
(cd / && exec "$dir/orvinel" >"$dir/out.txt" 2>&1) &
app=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$app" --name '^Orvinel - vertex parser$' 2>/dev/null | head -1) &&
    [ -n "$window" ] && break
  sleep 0.05
done
sleep 1.5
for _ in $(seq 50); do
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
  sleep 0.1
done
through_dialog ctrl+l 'Please select a vertex file' "$ships/ship.atg"
through_dialog ctrl+o 'Please select a code file' "$ships/ship.c"
check "the log tells the opened code file" grep -q "Opening code file" "$dir/orvinel.log"
shot 1-opened

# The model exported again: a coordinate moved, a locator added at the end.
{
  sed 's/-40\.125000$/-41.000000/' tests/data/gunboat.atg
  printf 'LOCATOR ADDED TO HIERARCHY:\r\n  name: walk_new\r\n  parent: deck\r\n  position:\r\n  1.5, 2.5, 3.5\r\n'
} >"$work/new.atg"
cat "$work/new.atg" >"$ships/ship.atg"
sleep 1.5
shot 2-dump-changed

# Edit menu, its first entry lit: Generate code, Update code, Reload dump and update.
keys alt+e Down Down Return
sleep 1.5
shot 3-reloaded
check "the dump was loaded again" test "$(grep -c 'Loading vertex file' "$dir/orvinel.log")" -eq 2
check "the code was updated" grep -q "code updated" "$dir/orvinel.log"

# Save over ship.c: the dialog proposes it; the replace question is answered Yes.
keys ctrl+s
sleep 1.5
xdotool key Return
sleep 1
xdotool key alt+y 2>/dev/null || true
sleep 1.5
shot 4-saved
keys alt+F4
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill "$app" 2>/dev/null && echo "(the window did not end at Alt+F4)"
app=

# What orvinel-walk --update makes of yesterday's code with the new dump.
mkdir -p "$work/expected"
cp "$work/yesterday.c" "$work/expected/ship.c"
cp "$work/new.atg" "$work/expected/ship.atg"
"$walk" -q --update "$work/expected/ship.atg" 2>/dev/null
check "ship.c was saved anew" test -n "$(cmp "$ships/ship.c" "$work/yesterday.c" 2>&1)"
check "the saved bytes are orvinel-walk --update's" cmp "$ships/ship.c" "$work/expected/ship.c"
check "the hand work is kept" grep -q "the stern ladder is vertex 2" "$ships/ship.c"
check "the user's own function is kept" grep -q "return Frigate_walk_graph\[1\];" "$ships/ship.c"
exit $failed
