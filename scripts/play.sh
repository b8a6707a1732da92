#!/usr/bin/env bash
# Builds the game and opens its window.
#   ./scripts/play.sh                      the game window
#   ./scripts/play.sh --cli [MISSION] [SEED]  a battle of random legal moves in the terminal
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
if [ "${1:-}" = "--cli" ]; then
  shift
  cmake --build --preset release --target keelwright-cli
  exec ./build/release/src/cli/keelwright-cli play "$@"
fi
cmake --build --preset release --target keelwright
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display to open the window on; try ./scripts/play.sh --cli, or" >&2
  echo "      ./build/release/src/app/keelwright --screenshots DIR for pictures of the screens" >&2
  exit 1
fi
exec ./build/release/src/app/keelwright "$@"
