#!/usr/bin/env bash
# Builds the Debian packages into build/package: "keelwright" (the game window and
# keelwright-cli) and, once the service program is built, "keelwright-server". Prints each
# package's control fields and contents, then lintian's findings when the machine has it.
#   ./scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset package
cmake --build --preset package
rm -f build/package/*.deb
(cd build/package && cpack -G DEB)
for deb in build/package/*.deb; do
  echo "== $deb"
  dpkg-deb --field "$deb"
  dpkg-deb --contents "$deb"
done
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit build/package/*.deb || true
fi
