#!/bin/sh
# Installs what building, running and testing Dovan need on Debian 12, and
# only what is missing.
set -e
PKGS="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
      libhidapi-dev libpcap-dev libbenchmark-dev iproute2 util-linux libcap2-bin
      xvfb xauth fonts-noto-cjk fonts-liberation"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
