#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config make
  clang-format clang-16 libclang-rt-16-dev llvm
  libzip-dev zlib1g-dev libexpat1-dev libdeflate-dev libisal-dev libmimalloc-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libqt6test6 xvfb xauth fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev
  libreoffice-calc-nogui gnumeric
  libxml2-utils unzip python3 bsdutils libc6-dbg
  dpkg-dev file help2man man-db desktop-file-utils lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
