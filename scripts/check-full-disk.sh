#!/usr/bin/env bash
# Shows that no write leaves less than a file's old content on a full disk:
# mounts a 64 KiB memory file system with three inodes, puts a 3000-byte
# settings file there, fills every block and inode, and runs the test that
# writes and appends to it. Needs root (for the mount); not part of CI.
# Usage: scripts/check-full-disk.sh [build folder]
set -euo pipefail
build=${1:-build}
tests=$build/bin/orvinel_tests
[ -x "$tests" ] || { echo "no $tests: build the target orvinel_tests first" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount a small file system" >&2; exit 2; }

mnt=$(mktemp -d)
cleanup() { umount "$mnt" 2>/dev/null || true; rmdir "$mnt"; }
trap cleanup EXIT
mount -t tmpfs -o size=64k,nr_inodes=3 tmpfs "$mnt"
printf '[Main]\r\nLogFile=/var/log/orvinel.log\r\n' > "$mnt/orvinel.ini"
head -c 2960 /dev/zero | tr '\0' ';' >> "$mnt/orvinel.ini"
head -c 1000000 /dev/zero > "$mnt/filler" 2>/dev/null || true
df -k "$mnt" | tail -1
df -i "$mnt" | tail -1
ORVINEL_FULL_FS_FILE="$mnt/orvinel.ini" "$tests" --gtest_filter='FullFileSystem.*'
