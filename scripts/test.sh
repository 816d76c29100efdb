#!/bin/sh
# Set-up, build and every test: the plain tree, then the protocol tests under
# ThreadSanitizer and the parsers under AddressSanitizer, then the fuzz
# targets (their corpus, then a bounded run each; scripts/fuzz.sh). Every
# test runs inside a network namespace made here, with only loopback up.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
sh scripts/setup.sh
jobs=$(nproc)

build() { # dir sanitizer
  cmake -S . -B "$1" -DDOVAN_SANITIZE="$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$1" -j "$jobs"
}
build build ""
build build-tsan thread
build build-asan address

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
status=0
for tree in build-tsan build-asan build; do
  echo "== tests in $tree"
  $SUDO unshare --net -- sh -c 'ip link set lo up && cd "$1" && ctest --output-on-failure -j "$2"' \
    test "$top/$tree" "$jobs" || status=1
done
sh scripts/fuzz.sh 20 || status=1
exit $status
