#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test KitchenShelf.
# Packages already present are skipped; runs without prompts.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-svg-dev
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  qt6-tools-dev qt6-tools-dev-tools
  qt6-pdf-dev
  liblitehtml-dev libgumbo-dev
  qt6-l10n-tools qt6-translations-l10n
  libqt6opengl6-dev libgl-dev
  zlib1g-dev
  libgtest-dev googletest libbenchmark-dev
  sqlite3 libsqlite3-dev
  postgresql libqt6sql6-psql libpq-dev
  libicu-dev
  fonts-noto-cjk fonts-symbola
  xvfb xauth x11-utils xdotool imagemagick
  espeak-ng libespeak-ng-dev qt6-multimedia-dev
  pulseaudio pulseaudio-utils dbus-daemon
  librsvg2-bin dpkg-dev file desktop-file-utils appstream shared-mime-info lintian
  libqrencode-dev libzbar-dev
  chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
