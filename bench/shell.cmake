# Start to main window shown, connect click to the end of the full read over
# UDP and through the USB stand-in, and peak memory. Run inside
# `unshare --net` (the hub and the emulator open UDP sockets).
if(TARGET dovan_shell_harness)
  add_executable(bench_shell ${CMAKE_CURRENT_LIST_DIR}/bench_shell.cpp)
  target_link_libraries(bench_shell PRIVATE dovan_shell_harness dovan_edition4
    benchmark::benchmark Qt6::Test)
  if(TARGET dovan_resources)
    target_sources(bench_shell PRIVATE $<TARGET_OBJECTS:dovan_resources>)
  endif()
endif()
# Saving a preset to a program file and loading it back, against the
# emulator over UDP. Run inside `unshare --net`.
if(TARGET dovan_shell_harness)
  add_executable(bench_programfile ${CMAKE_CURRENT_LIST_DIR}/bench_programfile.cpp)
  target_link_libraries(bench_programfile PRIVATE dovan_shell_harness dovan_edition4
    benchmark::benchmark Qt6::Test)
  if(TARGET dovan_resources)
    target_sources(bench_programfile PRIVATE $<TARGET_OBJECTS:dovan_resources>)
  endif()
endif()
