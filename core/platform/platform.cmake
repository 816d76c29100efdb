# Our small Linux layer for the platform calls the sweep and the transports
# need: the kernel's route choice, the interface list, bounded waits, sleeps
# and a wake-up pipe from plain threads to the event loop; and the process's
# own set-up at start.
add_library(dovan_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CSleep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFdWait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CNetInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRouteChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWakePipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CProcessStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSleep.h
  ${CMAKE_CURRENT_LIST_DIR}/CFdWait.h
  ${CMAKE_CURRENT_LIST_DIR}/CNetInterface.h
  ${CMAKE_CURRENT_LIST_DIR}/CRouteChoice.h
  ${CMAKE_CURRENT_LIST_DIR}/CWakePipe.h
  ${CMAKE_CURRENT_LIST_DIR}/CProcessStart.h)
target_include_directories(dovan_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR})
