# Link-layer benchmark: transactions against the emulator over UDP on
# loopback and over the hidapi stand-in. Run it inside `unshare --net`.
add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/bench_link.cpp)
target_link_libraries(bench_link PRIVATE dovan_link dovan_emulator dovan_hidstub
  dovan_edition4 benchmark::benchmark Qt6::Network)
