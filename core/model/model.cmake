# The device model: interfaces, parameter store, program blocks, remote
# device with the command set and the reply handler, and the hub.
add_library(dovan_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AmpText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmpText.h
  ${CMAKE_CURRENT_LIST_DIR}/BandRecord.h
  ${CMAKE_CURRENT_LIST_DIR}/CDisplayLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDisplayLink.h
  ${CMAKE_CURRENT_LIST_DIR}/CHubFlags.h
  ${CMAKE_CURRENT_LIST_DIR}/CLocalDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/CTOPRZM7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTOPRZM7.h
  ${CMAKE_CURRENT_LIST_DIR}/EditLedger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditLedger.h
  ${CMAKE_CURRENT_LIST_DIR}/FullRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FullRead.h
  ${CMAKE_CURRENT_LIST_DIR}/ICommStatus.h
  ${CMAKE_CURRENT_LIST_DIR}/IDEVICE.h
  ${CMAKE_CURRENT_LIST_DIR}/IDISPWIDGET.h
  ${CMAKE_CURRENT_LIST_DIR}/LevelRecord.h
  ${CMAKE_CURRENT_LIST_DIR}/ModelLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelLog.h
  ${CMAKE_CURRENT_LIST_DIR}/PendingEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingEdit.h
  ${CMAKE_CURRENT_LIST_DIR}/PendingEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingEdits.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgBlock.h
  ${CMAKE_CURRENT_LIST_DIR}/RefreshCode.h
  ${CMAKE_CURRENT_LIST_DIR}/WaitFlag.h
  ${CMAKE_CURRENT_LIST_DIR}/chcode.h)
target_include_directories(dovan_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dovan_model PUBLIC dovan_link Qt6::Core)
