#!/usr/bin/env bash
# Installs the Debian packages the build needs; only the missing ones.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  nlohmann-json3-dev zlib1g-dev libzip-dev libasio-dev libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev libsodium-dev libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev fonts-noto-color-emoji
  xvfb xauth
  help2man desktop-file-utils appstream
)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
