# dovan_add_test(<name> SOURCES ... [LIBS ...] [EDITIONS 4 2] [NETNS] [LABELS ...])
#
# Builds one Qt Test executable per edition listed (default: 4 only); the
# test's own sources are compiled once into an object library and linked
# with each edition's settings. NETNS runs the test inside a network
# namespace of its own with only loopback up, so fixed ports never collide
# and nothing can reach a real interface.
set(DOVAN_NETNS_RUN ${CMAKE_SOURCE_DIR}/scripts/netns-run.sh)

function(dovan_add_test name)
  cmake_parse_arguments(T "NETNS" "TIMEOUT" "SOURCES;LIBS;EDITIONS;LABELS" ${ARGN})
  if(NOT T_EDITIONS)
    set(T_EDITIONS 4)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(DOVAN_SANITIZE STREQUAL "thread" AND NOT "tsan" IN_LIST T_LABELS)
    return()
  endif()
  if(DOVAN_SANITIZE STREQUAL "address" AND NOT "asan" IN_LIST T_LABELS)
    return()
  endif()
  add_library(${name}_obj OBJECT ${T_SOURCES})
  target_link_libraries(${name}_obj PUBLIC Qt6::Test ${T_LIBS})
  foreach(ed ${T_EDITIONS})
    set(exe ${name}_${ed}ch)
    add_executable(${exe} $<TARGET_OBJECTS:${name}_obj>)
    target_link_libraries(${exe} PRIVATE ${name}_obj dovan_edition${ed})
    if(T_NETNS)
      add_test(NAME ${exe} COMMAND ${DOVAN_NETNS_RUN} $<TARGET_FILE:${exe}>)
      set_tests_properties(${exe} PROPERTIES SKIP_RETURN_CODE 77)
    else()
      add_test(NAME ${exe} COMMAND ${exe})
    endif()
    set_tests_properties(${exe} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DOVAN_EDITION=${ed};TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1"
      LABELS "${T_LABELS}")
  endforeach()
endfunction()
