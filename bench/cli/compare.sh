#!/usr/bin/env bash
# orvinel-walk against a straightforward awk script that does the same job
# and against wc -l (reading the dump is the floor), whole processes side by
# side in one hyperfine run on the bench's 100,000-locator dump (about
# 18.5 MB), and orvinel-walk's peak memory per dump byte.
#
# Needs hyperfine (apt-get install hyperfine) and a Release build:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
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

# The awk script does the same job: the same bytes on this dump and on the
# golden one.
"$walk" -q "$work/ship.atg"
awk -f "$here/walk.awk" "$work/ship.atg" > "$work/awk.c"
cmp "$work/ship.c" "$work/awk.c"
awk -f "$here/walk.awk" "$root/tests/data/gunboat.atg" | cmp - "$root/tests/data/gunboat.c"
echo "dump: $size bytes; orvinel-walk and walk.awk write the same $(stat -c %s "$work/ship.c") bytes"

# Each writes its code file, as a user would have it. orvinel-walk's file is
# replaced all or nothing, which includes waiting until it is on the disk;
# "-o - >" shows the same work without that wait.
hyperfine --warmup 3 --runs "${RUNS:-20}" --export-csv "$work/times.csv" \
    -n orvinel-walk "'$walk' -q --force '$work/ship.atg'" \
    -n "orvinel-walk -o -" "'$walk' -q -o - '$work/ship.atg' > '$work/out.c'" \
    -n walk.awk "awk -f '$here/walk.awk' '$work/ship.atg' > '$work/awk.c'" \
    -n "wc -l" "wc -l '$work/ship.atg'"

# Peak resident memory: the smallest of five runs, as hyperfine's times are
# means.
peak=$(for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M "$walk" -q --force "$work/ship.atg" 2>&1 > /dev/null
done | sort -n | head -1)

awk -F, -v peak="$peak" -v size="$size" '
NR > 1 { name[NR - 1] = $1; wall[$1] = $2 * 1000; cpu[$1] = ($5 + $6) * 1000 }
END {
    w = "orvinel-walk"; a = "walk.awk"; c = "wc -l"
    printf "\n%-18s %10s %12s\n", "", "wall ms", "user+sys ms"
    for (i = 1; i <= 4; i++)
        printf "%-18s %10.1f %12.1f\n", name[i], wall[name[i]], cpu[name[i]]
    printf "\nawk / orvinel-walk:   %5.1f times (wall), %5.1f (cpu)   target: at least 10\n",
        wall[a] / wall[w], cpu[a] / cpu[w]
    printf "orvinel-walk / wc -l: %5.1f times (wall), %5.1f (cpu)   target: at most 6\n",
        wall[w] / wall[c], cpu[w] / cpu[c]
    printf "peak memory: %.1f MB, %.2f bytes per dump byte           target: at most 3\n",
        peak / 1024, peak * 1024 / size
}' "$work/times.csv"
