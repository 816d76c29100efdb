# The response graphs: one drag step of the busiest channel end to end
# (median and 99th percentile), the channel sum alone, and a whole graph
# rendered from scratch. Run offscreen inside `unshare --net` (the hub
# opens a UDP socket).
if(TARGET dovan_curves)
  add_executable(bench_graphs ${CMAKE_CURRENT_LIST_DIR}/bench_graphs.cpp)
  target_link_libraries(bench_graphs PRIVATE dovan_curves dovan_edition4 PkgConfig::HIDAPI
    benchmark::benchmark Qt6::Test)
endif()
