# The network sweep and its platform layer. The frame and list code runs
# anywhere; the platform and sweep tests build their own networks inside
# the test's namespace and skip where namespaces cannot be made.
add_library(dovan_netlab STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NetLab.cpp ${CMAKE_CURRENT_LIST_DIR}/NetLab.h
  ${CMAKE_CURRENT_LIST_DIR}/PeerCapture.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerCapture.h)
target_include_directories(dovan_netlab PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dovan_netlab PUBLIC Qt6::Core PkgConfig::PCAP)

dovan_add_test(tst_arpframe SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_arpframe.cpp
  LIBS dovan_sweep LABELS asan)
dovan_add_test(tst_platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_platform.cpp
  LIBS dovan_platform dovan_netlab NETNS)
dovan_add_test(tst_sweep SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sweep.cpp
  LIBS dovan_sweep dovan_netlab NETNS LABELS tsan asan TIMEOUT 120)
