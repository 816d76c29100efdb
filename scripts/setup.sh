#!/bin/sh
# Installs what building, running and testing Dovan need on Debian 12, and
# only what is missing.
set -e
PKGS="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
      libhidapi-dev libpcap-dev libbenchmark-dev iproute2 util-linux libcap2-bin
      xvfb xauth fonts-noto-cjk fonts-liberation fonts-wqy-microhei"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
# clang brings libFuzzer for the fuzz targets; without it they run as a
# seeded loop under GCC's sanitizers, so a failed install stops nothing.
fuzzing=""
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fuzzing="$fuzzing $p"
done
if [ -n "$fuzzing" ]; then
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $fuzzing; } ||
    echo "setup: $fuzzing could not be installed; the fuzz targets run as a seeded loop" >&2
fi
