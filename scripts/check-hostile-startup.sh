#!/usr/bin/env bash
# Starts the real program (offscreen) against hostile settings and reports
# what happens:
#   fifo-log     LogFile names a pipe nobody reads: start-up must not open it
#                and the program must reach its event loop;
#   lines-100M   ConfigFile names 100 MB of line breaks;
#   sparse-1G    ConfigFile names a 1 GB sparse file;
#   (baseline-small, a small ConfigFile, for comparison)
# for these: seconds until the start-up report is in the log file and
# the peak memory (VmHWM), which must stay under 1 s and 100 MB.
# Usage: scripts/check-hostile-startup.sh [build folder]; not part of CI.
set -uo pipefail
build=${1:-build}
program=$build/bin/orvinel
[ -x "$program" ] || { echo "no $program: build the target orvinel first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
status=0

start() {  # start <folder>: the program copied there and started
    cp "$program" "$1/orvinel"
    (cd / && exec "$1/orvinel" >"$1/out.txt" 2>&1) &
    pid=$!
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }

# --- fifo-log
dir=$work/fifo-log; mkdir -p "$dir"
mkfifo "$dir/log.pipe"
printf '[Main]\r\nLogFile=%s\r\n' "$dir/log.pipe" > "$dir/orvinel.ini"
start "$dir"
sleep 3
# A writer blocked in open() would be released by this reader and hand it
# the start-up report; a program that never opened the pipe leaves it empty.
read_back=$(timeout 2 cat "$dir/log.pipe"; true)
state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
wchan=$(cat "/proc/$pid/wchan" 2>/dev/null)
if [ -z "$read_back" ] && [ -n "$state" ]; then
    echo "fifo-log: pass (running, state $state, waiting in $wchan; the pipe was never opened)"
else
    echo "fifo-log: FAIL (read from pipe: ${#read_back} bytes; state '${state}')"; status=1
fi
stop

# --- huge secondary settings files
measure() {  # measure <name> <make the file>
    local name=$1 dir=$work/$1
    mkdir -p "$dir"
    eval "$2"
    printf '[Main]\r\nConfigFile=%s\r\nLogFile=%s\r\n' "$dir/huge.ini" "$dir/orvinel.log" > "$dir/orvinel.ini"
    local t0 t1 peak
    t0=$(date +%s.%N)
    start "$dir"
    for _ in $(seq 1 300); do
        grep -q 'Initialisation finished' "$dir/orvinel.log" 2>/dev/null && break
        sleep 0.01
    done
    t1=$(date +%s.%N)
    sleep 0.5
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    stop
    local seconds; seconds=$(echo "$t1 - $t0" | bc)
    local warned=no; grep -q 'Warning: configuration file larger than 1 MiB' "$dir/orvinel.log" && warned=yes
    [ "$name" = baseline-small ] && warned=yes  # a small file, no warning due
    if (( $(echo "$seconds < 1" | bc) )) && [ "${peak:-999999}" -lt 102400 ] && [ $warned = yes ]; then
        echo "$name: pass (report after ${seconds}s, peak ${peak} kB, warning logged)"
    else
        echo "$name: FAIL (report after ${seconds}s, peak ${peak} kB, warning logged: $warned)"; status=1
    fi
}
measure baseline-small 'printf "[Kesu]\r\nATGDirectory=/tmp/\r\n" > "$dir/huge.ini"'
measure lines-100M 'head -c 100000000 /dev/zero | tr "\0" "\n" > "$dir/huge.ini"'
measure sparse-1G 'truncate -s 1G "$dir/huge.ini"'
exit $status
