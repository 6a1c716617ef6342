#!/usr/bin/env bash
# Settings files as people keep them, with the real program under Xvfb and
# openbox, driven as a user would. For each case a copy of the program and
# its help text goes into a folder of its own, beside a settings file of
# that form:
#   utf16le  UTF-16 LE with its mark FF FE, CR LF, text beyond Latin-1 (and
#            beyond the basic plane), a key aligned by hand
#   utf8bom  a UTF-8 mark right before the first section, CR LF
#   lf       LF line ends, keys aligned by hand
# Each time: Load (Ctrl+L, the dump's name typed into the dialog, Return),
# Generate (Ctrl+G), Save (Ctrl+S, into a folder, Return), Alt+F4. Where a
# name is typed without its folder, the dialog must have started in the
# folder the file records, so the file was read in its encoding. The code
# saved must be the dump's code, and at the end the file must hold exactly
# the bytes expected: its encoding, mark and line ends kept, the new folders
# and the recent files in, every other line (a folder that did not change,
# aligned by hand, included) as it was. PASS or FAIL per check; non-zero exit on a failure.
# Builds nothing: build the target orvinel first. Needs xvfb, openbox,
# xdotool and x11-utils (apt-get install xvfb openbox xdotool x11-utils),
# which are tools for this check, no dependencies of the project; not part
# of CI.
#   scripts/check-settings-files.sh [build folder]
set -uo pipefail
# A build folder given is taken from where the script was started.
build=build
[ $# -ge 1 ] && build=$(realpath -m "$1")
cd "$(dirname "$0")/.." || exit 2
program=$build/bin/orvinel
[ -x "$program" ] || { echo "no $program: build the target orvinel first" >&2; exit 2; }
for tool in Xvfb openbox xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "$tool missing: apt-get install xvfb openbox xdotool x11-utils" >&2; exit 2; }
done
display=:95

work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app="" wm=""
# Run by the trap; the ids are plain numbers, and some may be unset.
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
check() {  # case, description, then a command that must succeed
  local name=$1 what=$2; shift 2
  if "$@"; then echo "PASS  $name: $what"; else echo "FAIL  $name: $what"; failed=1; fi
}

# The bytes of a settings file of a form from its lines, given in UTF-8.
render() {  # form, lines...
  local form=$1 text="" line brk=$'\r\n'; shift
  [ "$form" = lf ] && brk=$'\n'
  for line in "$@"; do text+=$line$brk; done
  case $form in
    utf16le) printf '\xff\xfe'; printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE ;;
    utf8bom) printf '\xef\xbb\xbf%s' "$text" ;;
    lf) printf '%s' "$text" ;;
  esac
}

# Starts the program copied to the folder; its window's id in $window.
start() {  # folder
  (cd / && exec "$1/orvinel" >"$1/out.txt" 2>&1) &
  app=$!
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

keys() {
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key "$@" 2>/dev/null || true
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

# Exit; a window that does not end (a dialog left open) is ended after
# ten seconds.
quit() {
  keys alt+F4
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill "$app" 2>/dev/null && echo "(the window did not end at Alt+F4)"
  wait "$app" 2>/dev/null || true
  app=
}


# Which line ends the file's text holds, UTF-16 read as such: crlf, cr, lf
# or a mix of them.
line_ends() {  # file, form
  local hex crlf cr lf
  if [ "$2" = utf16le ]; then
    hex=$(tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | od -An -tx1 -v | tr -s ' \n' ' ')
  else
    hex=$(od -An -tx1 -v "$1" | tr -s ' \n' ' ')
  fi
  crlf=$(grep -o ' 0d 0a' <<<"$hex" | wc -l)
  cr=$(grep -o ' 0d' <<<"$hex" | wc -l)
  lf=$(grep -o ' 0a' <<<"$hex" | wc -l)
  if [ "$crlf" -eq "$cr" ] && [ "$crlf" -eq "$lf" ]; then echo crlf
  elif [ "$lf" -eq 0 ]; then echo cr
  elif [ "$cr" -eq 0 ]; then echo lf
  else echo "mixed ($crlf CR LF, $cr CR, $lf LF)"; fi
}

first_bytes() { head -c "$2" "$1" | od -An -tx1 | tr -d ' \n'; }

# One case: the settings file before, a Load, Generate, Save and Exit, and
# the file after.
#   run_case name form load-name save-name expected-ends mark
# with the lines before in array $before and the lines expected in $after.
run_case() {
  local name=$1 form=$2 load=$3 save=$4 ends=$5 mark=$6
  local dir=$work/$name-program
  mkdir -p "$dir"
  cp "$program" "$dir/orvinel"
  cp data/orvinel.txt "$dir/"
  render "$form" "${before[@]}" >"$dir/orvinel.ini"
  render "$form" "${after[@]}" >"$work/$name-expected.ini"
  local ini=$dir/orvinel.ini

  start "$dir"
  through_dialog ctrl+l 'Please select a vertex file' "$load"
  if [[ $load != /* ]]; then
    check "$name" "the dump found by its name alone: the dialog started in the folder read from the file" \
      grep -q "Loading vertex file" "$dir/orvinel.log"
  fi
  keys ctrl+g
  sleep 1
  through_dialog ctrl+s 'Select a filename' "$save"
  quit

  # A name alone is saved in the folder the file records.
  local saved=$save
  [[ $saved = /* ]] || saved=$(sed -n 's/^CodeDirectory *= *//p' <<<"$(printf '%s\n' "${before[@]}")")$save
  check "$name" "loaded, generated and saved: $saved holds the dump's code" cmp -s "$saved" tests/data/gunboat.c
  check "$name" "mark kept: ${mark:-none}" test "$(first_bytes "$ini" $((${#mark} / 2)))" = "$mark"
  [ -n "$mark" ] || check "$name" "no mark added" test "$(first_bytes "$ini" 1)" != ef
  check "$name" "line ends kept: $ends" test "$(line_ends "$ini" "$form")" = "$ends"
  if cmp -s "$ini" "$work/$name-expected.ini"; then
    check "$name" "bytes as expected: the new folders in, nothing else changed" true
  else
    check "$name" "bytes as expected: the new folders in, nothing else changed" false
    diff <(od -c "$work/$name-expected.ini") <(od -c "$ini") | head -20
  fi
}

mkdir -p "$work/Schiffe ü 船" "$work/ships2" "$work/ships3" "$work/old-ships" \
         "$work/code1" "$work/code2" "$work/code3" "$work/old-code"
cp tests/data/gunboat.atg "$work/Schiffe ü 船/"
cp tests/data/gunboat.atg "$work/ships2/"
cp tests/data/gunboat.atg "$work/ships3/"

# UTF-16 LE, CR LF: the dump is found by its name alone in the folder read
# from the file; that value stays, aligned as it is; CodeDirectory changes.
before=("; Orvinel – Einstellungen für Schiffe 船 🚢"
        "[Main]"
        ""
        "[Kesu]"
        "  ATGDirectory = $work/Schiffe ü 船/"
        "CodeDirectory=$work/old-code/")
after=("${before[@]:0:5}" "CodeDirectory=$work/code1/"
       "[Recent]" "File1=code:$work/code1/gunboat.c" "File2=dump:$work/Schiffe ü 船/gunboat.atg")
run_case utf16le utf16le gunboat.atg "$work/code1/gunboat.c" crlf fffe

# A UTF-8 mark right before [Kesu]: that section is found, read and written
# to; no second [Kesu] goes to the end.
before=("[Kesu]"
        "ATGDirectory=$work/ships2/"
        "; recorded by Orvinel"
        "[Main]")
after=("${before[@]:0:2}" "CodeDirectory=$work/code2/" "${before[@]:2}"
       "[Recent]" "File1=code:$work/code2/gunboat.c" "File2=dump:$work/ships2/gunboat.atg")
run_case utf8bom utf8bom gunboat.atg "$work/code2/gunboat.c" crlf efbbbf

# LF: ATGDirectory changes and ends in LF; CodeDirectory, where the code is
# saved by its name alone, stays aligned as it is.
before=("; kept by hand"
        "[Kesu]"
        "ATGDirectory   = $work/old-ships/"
        "CodeDirectory  = $work/code3/")
after=("${before[@]:0:2}" "ATGDirectory=$work/ships3/" "${before[@]:3}"
       "[Recent]" "File1=code:$work/code3/gunboat.c" "File2=dump:$work/ships3/gunboat.atg")
run_case lf lf "$work/ships3/gunboat.atg" gunboat.c lf ""

exit $failed
