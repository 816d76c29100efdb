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
