# The fuzz tree (DOVAN_SANITIZE=fuzzer): only the layers below the windows,
# the test support and the fuzz targets of tests/fuzz. Where the compiler
# has libFuzzer (clang) each target is a libFuzzer binary and everything it
# links carries coverage for it; elsewhere (clang could not be installed)
# the targets link a seeded random loop instead. Both run under the address and
# undefined-behaviour sanitizers, and any finding aborts.
set(DOVAN_FUZZ_SECONDS 20 CACHE STRING "seconds each fuzz target fuzzes in the test run")
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]] DOVAN_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(DOVAN_HAVE_LIBFUZZER)
  set(DOVAN_FUZZ_ENGINE libfuzzer)
  add_compile_options(-fsanitize=fuzzer-no-link)
else()
  set(DOVAN_FUZZ_ENGINE loop)
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g -O1)
add_link_options(-fsanitize=address,undefined)

# dovan_add_fuzz(<name> SOURCES ... [LIBS ...] [NETNS])
#
# Builds fuzz_<name> and two tests: fuzz_<name>_corpus runs each input kept
# in corpus/<name> once (the regression inputs, seconds at most), and
# fuzz_<name> fuzzes for DOVAN_FUZZ_SECONDS from that corpus. What a run
# finds stays in the build tree: new inputs in found/<name>, a failing input
# as crashes/<name>-*. NETNS runs both inside a network namespace of their
# own with only loopback up.
function(dovan_add_fuzz name)
  cmake_parse_arguments(F "NETNS" "" "SOURCES;LIBS" ${ARGN})
  set(exe fuzz_${name})
  add_executable(${exe} ${F_SOURCES})
  target_link_libraries(${exe} PRIVATE ${F_LIBS} dovan_edition4)
  if(DOVAN_FUZZ_ENGINE STREQUAL "libfuzzer")
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${exe} PRIVATE dovan_fuzzloop)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(found ${CMAKE_CURRENT_BINARY_DIR}/found/${name})
  set(crashes ${CMAKE_CURRENT_BINARY_DIR}/crashes)
  file(MAKE_DIRECTORY ${found} ${crashes})
  set(wrap "")
  if(F_NETNS)
    set(wrap ${DOVAN_NETNS_RUN})
  endif()
  add_test(NAME ${exe}_corpus COMMAND ${wrap} $<TARGET_FILE:${exe}> -runs=0 ${corpus})
  add_test(NAME ${exe} COMMAND ${wrap} $<TARGET_FILE:${exe}> -max_total_time=${DOVAN_FUZZ_SECONDS}
           -timeout=25 -print_final_stats=1 -artifact_prefix=${crashes}/${name}- ${found} ${corpus})
  math(EXPR limit "${DOVAN_FUZZ_SECONDS} * 2 + 120")
  set_tests_properties(${exe}_corpus ${exe} PROPERTIES SKIP_RETURN_CODE 77 LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1")
  set_tests_properties(${exe}_corpus PROPERTIES TIMEOUT 120)
  set_tests_properties(${exe} PROPERTIES TIMEOUT ${limit})
endfunction()
