#!/bin/sh
# Builds the fuzz targets (tests/fuzz) and runs them inside a network
# namespace made here, with only loopback up: each target's kept corpus
# once, then SECONDS (default 20) of fuzzing per target, several targets at
# a time. With clang the targets are libFuzzer binaries; where clang is
# missing, a seeded random loop under GCC's sanitizers.
#   sh scripts/fuzz.sh         # as the test command runs it
#   sh scripts/fuzz.sh 1800    # half an hour per target
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-20}
sh scripts/setup.sh
jobs=$(nproc)
compiler=""
if command -v clang++ >/dev/null 2>&1; then
  compiler="-DCMAKE_CXX_COMPILER=clang++"
fi
cmake -S . -B build-fuzz -DDOVAN_SANITIZE=fuzzer -DDOVAN_FUZZ_SECONDS="$seconds" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo $compiler >/dev/null
cmake --build build-fuzz -j "$jobs"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "== fuzz targets in build-fuzz, $seconds s each"
status=0
$SUDO unshare --net -- sh -c 'ip link set lo up && cd "$1" && ctest --output-on-failure -j "$2" -L fuzz' \
  fuzz "$top/build-fuzz" "$jobs" || status=1
# what each run did: libFuzzer's closing statistics, or the loop's count
grep -hE "^[0-9]+/[0-9]+ Testing: fuzz_[a-z]+$|number_of_executed_units|new_units_added|^loop: [0-9]+ mutated" \
  build-fuzz/Testing/Temporary/LastTest.log | sed 's/^[0-9]*\/[0-9]* Testing: //' || true
exit $status
