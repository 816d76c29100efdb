# Full read of the current program over UDP against the emulator.
add_executable(bench_fullread ${CMAKE_CURRENT_LIST_DIR}/bench_fullread.cpp)
target_link_libraries(bench_fullread PRIVATE dovan_model dovan_link dovan_emulator dovan_hidstub
  dovan_edition4 benchmark::benchmark Qt6::Core)
