#!/usr/bin/env bash
# Installs what building, testing and running the program needs on Debian 12.
# Safe to run again: it only installs what is missing. Packages named as
# arguments are installed too (bench/install-tools.sh adds its yardsticks).
set -euo pipefail
packages=(
  build-essential cmake pkg-config ccache
  qt6-base-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev liblcms2-dev
  libgtest-dev libbenchmark-dev
  libjpeg-turbo-progs libtiff-tools libimage-exiftool-perl liblcms2-utils
  xvfb xauth imagemagick
  libpng-dev desktop-file-utils appstream-util shared-mime-info libglib2.0-bin file man-db
  clang libclang-rt-dev
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
