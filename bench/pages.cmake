# The input page's sine sweep at speeds 1 and 8 with its real 20 ms clock and
# the tick cost with the page attached. Run inside `unshare --net` (the hub
# and the emulator open UDP sockets).
if(TARGET dovan_pages AND TARGET dovan_amp_harness)
  add_executable(bench_inputsweep ${CMAKE_CURRENT_LIST_DIR}/bench_inputsweep.cpp)
  target_link_libraries(bench_inputsweep PRIVATE dovan_pages dovan_amp_harness dovan_edition4
    benchmark::benchmark Qt6::Test)
endif()
# One load sweep at its real pacing from the load page's Test button, with
# the main window ticking, against the emulator answering at once. Run it
# inside `unshare --net`.
if(TARGET dovan_shell_harness)
  add_executable(bench_loadsweep ${CMAKE_CURRENT_LIST_DIR}/bench_loadsweep.cpp)
  target_link_libraries(bench_loadsweep PRIVATE dovan_shell_harness dovan_edition4
    benchmark::benchmark Qt6::Test)
  if(TARGET dovan_resources)
    target_sources(bench_loadsweep PRIVATE $<TARGET_OBJECTS:dovan_resources>)
  endif()
endif()
