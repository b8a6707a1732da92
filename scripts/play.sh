#!/usr/bin/env bash
# Builds the game and starts it. Until the game window lands, a battle of random legal
# moves plays out in the terminal: ./scripts/play.sh [MISSION] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release --target keelwright-cli
exec ./build/release/src/cli/keelwright-cli play "$@"
