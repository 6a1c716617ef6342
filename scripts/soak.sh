#!/usr/bin/env bash
# The model test of the workspace run long: random chains of commands on the
# window's views, checked against the model after every step; each failure
# is shrunk and printed with its seed. Release build in build-rel.
#
#   scripts/soak.sh [MINUTES] [SEED] [MAX_STEPS]
#
# MINUTES (default 60) bounds the run, MAX_STEPS (default none) too; SEED
# (default: the time) starts the chains. STEPS_PER_CHAIN (default 60) in the
# environment sets the chains' length. The figures come last: steps, chains,
# seed, time and failures.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
seed=${2:-$(date +%s | cut -c5-)}
max_steps=${3:-0}
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-rel -j2 --target orvinel_model_tests >/dev/null
QT_QPA_PLATFORM=offscreen \
  ORVINEL_MODEL_SECONDS=$((minutes * 60)) ORVINEL_MODEL_SEED="$seed" ORVINEL_MODEL_MAX_STEPS="$max_steps" \
  ORVINEL_MODEL_STEPS="${STEPS_PER_CHAIN:-60}" \
  build-rel/bin/orvinel_model_tests --gtest_filter='WorkspaceModelTest.*' 2>&1 | grep -v propagateSizeHints
