# Our small Linux layer for the platform calls the sweep and the transports
# need: the kernel's route choice, the interface list, bounded waits, sleeps
# and a wake-up pipe from plain threads to the event loop.
add_library(dovan_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform/CSleep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/CFdWait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/CNetInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/CRouteChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/CWakePipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/CSleep.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/CFdWait.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/CNetInterface.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/CRouteChoice.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/CWakePipe.h)
target_include_directories(dovan_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR}/platform)
