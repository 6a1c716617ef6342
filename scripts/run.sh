#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVINEL_TESTS=OFF -DORVINEL_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/bin/orvinel
