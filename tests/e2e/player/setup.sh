#!/usr/bin/env bash
# Installs the player harness's npm packages (Ruffle, playwright-core) as package-lock.json pins
# them, once; the player tests call it before they start. Chromium comes from Debian
# (scripts/packages/player.txt). Exit 0 when the harness can run.
set -euo pipefail
cd "$(dirname "$0")"
# Tests run in parallel: one installs, the others wait for it.
exec 9>.setup.lock
flock 9
if [ ! -f node_modules/@ruffle-rs/ruffle/ruffle.js ] || [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error >&2
fi
command -v chromium >/dev/null || { echo "setup.sh: chromium is not installed (scripts/install-deps.sh)" >&2; exit 1; }
