#!/usr/bin/env bash
# Debian packages the build and the tests need.  As root they are
# installed when missing; otherwise they are named.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          libeigen3-dev tmux ngspice gnucap pkg-config zlib1g-dev libpng-dev libsdl2-dev
          libchafa-dev libsixel-dev console-setup-linux xvfb libx11-dev libxtst-dev
          hp2xx dpkg-dev clang-format
          libcairo2-dev fonts-dejavu-core libcli11-dev libtomlplusplus-dev
          librsvg2-bin poppler-utils parallel atlc freefem++ python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Please install these Debian packages first:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
