#!/usr/bin/env bash
# orvinel-walk against copying its dump with cat, whole processes side by
# side in one hyperfine run on the bench's 100,000-locator dump (about
# 18.5 MB), and orvinel-walk's peak memory per dump byte:
#
#   orvinel-walk --force       against  cat dump > file && sync file   at most 2 times
#     (the code file is replaced all or nothing, which includes waiting
#     until it is on the disk: the floor is the durable copy)
#   orvinel-walk -o - > file   against  cat dump > file                at most 2.5 times
#   peak memory                                                        at most 3 bytes per dump byte
#   orvinel-walk --update      against  orvinel-walk --force           at most 1.5 times
#     (the code of the dump updated with every coordinate moved)
#   yes | orvinel-walk -o - -  (refused at the 128 MiB limit)          at most 2 s, at most about
#                                                                      1.1 times the limit in memory
#
# The awk script that does the same job is timed beside them, for reference.
# Ratios are of medians. Exit status 1 when a target is missed.
#
# Needs hyperfine (apt-get install hyperfine) and a Release build:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVINEL_TESTS=OFF
#   cmake --build build-release --target orvinel-walk
#   bench/cli/compare.sh [BUILD_DIR]        (RUNS=n for more or fewer runs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
walk=$(cd "${1:-$root/build-release}" && pwd)/bin/orvinel-walk
[ -x "$walk" ] || { echo "no $walk: build the Release program first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is missing: apt-get install hyperfine" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -f "$here/make-dump.awk" > "$work/ship.atg"
size=$(stat -c %s "$work/ship.atg")

# All three write the same code: on this dump and, for the awk script, on the
# golden one.
"$walk" -q "$work/ship.atg"
"$walk" -q -o - "$work/ship.atg" | cmp - "$work/ship.c"
awk -f "$here/walk.awk" "$work/ship.atg" | cmp - "$work/ship.c"
awk -f "$here/walk.awk" "$root/tests/data/gunboat.atg" | cmp - "$root/tests/data/gunboat.c"
echo "dump: $size bytes; orvinel-walk and walk.awk write the same $(stat -c %s "$work/ship.c") bytes"

hyperfine --warmup 3 --runs "${RUNS:-20}" --export-csv "$work/times.csv" \
    -n "orvinel-walk --force" "'$walk' -q --force '$work/ship.atg'" \
    -n "cat + sync" "cat '$work/ship.atg' > '$work/copy.atg' && sync '$work/copy.atg'" \
    -n "orvinel-walk -o -" "'$walk' -q -o - '$work/ship.atg' > '$work/out.c'" \
    -n "cat" "cat '$work/ship.atg' > '$work/copy.atg'" \
    -n "walk.awk" "awk -f '$here/walk.awk' '$work/ship.atg' > '$work/awk.c'"

# Updating the code of the dump with every coordinate moved, against writing
# it anew; each run starts from the code of the unmoved dump.
awk -v shift=1.5 -f "$here/make-dump.awk" > "$work/moved.atg"
cp "$work/ship.c" "$work/unmoved.c"
hyperfine --warmup 3 --runs "${RUNS:-20}" --export-csv "$work/update.csv" \
    --prepare "cp '$work/unmoved.c' '$work/moved.c'" \
    -n "orvinel-walk --update" "'$walk' -q --update '$work/moved.atg'" \
    -n "orvinel-walk --force (moved)" "'$walk' -q --force '$work/moved.atg'"
"$walk" -q --force -o "$work/moved-new.c" "$work/moved.atg"
cp "$work/unmoved.c" "$work/moved.c" && "$walk" -q --update "$work/moved.atg" && cmp "$work/moved.c" "$work/moved-new.c"

# An endless stream stops at the limit.
hyperfine --warmup 1 --runs 5 -i --export-csv "$work/endless.csv" \
    -n "yes | orvinel-walk -o - -" "yes | '$walk' -q -o - - > /dev/null"
# (It exits 1, having refused the stream.)
endless=$({ /usr/bin/time -f %M sh -c "yes | '$walk' -q -o - - > /dev/null 2>&1" 2>&1 || true; } | tail -1)

# Peak resident memory: the smallest of five runs.
peak=$(for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M "$walk" -q --force "$work/ship.atg" 2>&1 > /dev/null
done | sort -n | head -1)

# hyperfine's columns: command, mean, stddev, median, user, system, min, max.
tail -n +2 "$work/update.csv" >> "$work/times.csv"
tail -n +2 "$work/endless.csv" >> "$work/times.csv"
awk -F, -v peak="$peak" -v size="$size" -v endless="$endless" '
function verdict(ok) { if (!ok) missed = 1; return ok ? "met" : "MISSED" }
NR > 1 {
    name[NR - 1] = $1; median[$1] = $4 * 1000; sd[$1] = $3 * 1000
    low[$1] = $7 * 1000; high[$1] = $8 * 1000; cpu[$1] = ($5 + $6) * 1000
}
END {
    printf "\n%-22s %10s %8s %17s %12s\n", "", "median ms", "sd ms", "min - max ms", "user+sys ms"
    for (i = 1; i <= 8; i++) {
        n = name[i]
        printf "%-22s %10.1f %8.1f %8.1f - %6.1f %12.1f\n", n, median[n], sd[n], low[n], high[n], cpu[n]
    }
    forced = median["orvinel-walk --force"] / median["cat + sync"]
    piped = median["orvinel-walk -o -"] / median["cat"]
    bytes = peak * 1024 / size
    printf "\norvinel-walk --force / cat + sync: %5.2f times   target: at most 2     %s\n", forced, verdict(forced <= 2)
    printf "orvinel-walk -o - / cat:           %5.2f times   target: at most 2.5   %s\n", piped, verdict(piped <= 2.5)
    printf "peak memory: %.1f MB, %.2f bytes per dump byte    target: at most 3     %s\n", peak / 1024, bytes, verdict(bytes <= 3)
    updated = median["orvinel-walk --update"] / median["orvinel-walk --force (moved)"]
    printf "orvinel-walk --update / --force:   %5.2f times   target: at most 1.5   %s\n", updated, verdict(updated <= 1.5)
    stream = median["yes | orvinel-walk -o - -"]
    limit = 128 * 1024
    printf "yes | orvinel-walk -o - -:  %7.0f ms, %.0f MB peak (%.2f times the limit)   targets: 2000 ms, about 1.1   %s\n",
        stream, endless / 1024, endless / limit, verdict(stream <= 2000 && endless <= 1.15 * limit)
    printf "walk.awk / orvinel-walk -o -:      %5.1f times   (for reference)\n", median["walk.awk"] / median["orvinel-walk -o -"]
    exit missed + 0
}' "$work/times.csv"
