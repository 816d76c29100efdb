# The network sweep: address-resolution requests over packet capture and
# the threads that send them and collect the answers.
add_library(dovan_sweep STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CNetSweep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDetectHostThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CArpFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CNetSweep.h
  ${CMAKE_CURRENT_LIST_DIR}/CDetectHostThread.h
  ${CMAKE_CURRENT_LIST_DIR}/CArpFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/arp_scan_t.h
  ${CMAKE_CURRENT_LIST_DIR}/net_info_t.h)
target_include_directories(dovan_sweep PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dovan_sweep PUBLIC Qt6::Core PkgConfig::PCAP dovan_platform)
