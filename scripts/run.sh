#!/bin/sh
# Set-up, build and start Dovan: the 4-channel edition, or with --2ch the
# 2-channel one. Also installs the udev rule that lets a user open the
# amplifier's HID device, and gives the program the capture capability the
# network sweep needs, so neither needs root.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
sh scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dovan4 dovan2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ -d /etc/udev/rules.d ] && ! cmp -s packaging/70-dovan.rules /etc/udev/rules.d/70-dovan.rules; then
  $SUDO cp packaging/70-dovan.rules /etc/udev/rules.d/70-dovan.rules
  $SUDO udevadm control --reload-rules 2>/dev/null || true
  $SUDO udevadm trigger 2>/dev/null || true
fi
prog=dovan4
[ "${1:-}" = "--2ch" ] && prog=dovan2
$SUDO setcap cap_net_raw,cap_net_admin+eip "build/shell/$prog" || echo "run.sh: setcap failed; the network sweep needs root" >&2
cd build/shell
exec "./$prog"
