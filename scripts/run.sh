#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the shipped
# sample library in build/bin.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build="${KS_BUILD_DIR:-$here/build}"
exec "$build/bin/kitchenshelf" "$@"
