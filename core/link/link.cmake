# The link layer: wire frame, protocol thread, USB HID and UDP transports.
# Programs link Debian's hidapi themselves, tests link the stand-in; this
# library only takes the hidapi header.
add_library(dovan_link STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WireFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplyMatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttemptCut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeLease.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_com.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_if.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassedOver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WireFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/ReplyMatch.h
  ${CMAKE_CURRENT_LIST_DIR}/AttemptCut.h
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeGate.h
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeLease.h
  ${CMAKE_CURRENT_LIST_DIR}/CProtocol.h
  ${CMAKE_CURRENT_LIST_DIR}/usb_com.h
  ${CMAKE_CURRENT_LIST_DIR}/net_if.h
  ${CMAKE_CURRENT_LIST_DIR}/PassedOver.h
  ${CMAKE_CURRENT_LIST_DIR}/NetPeer.h
  ${CMAKE_CURRENT_LIST_DIR}/PacketLink.h
  ${CMAKE_CURRENT_LIST_DIR}/LinkLog.h)
target_include_directories(dovan_link PUBLIC ${CMAKE_CURRENT_LIST_DIR}
  $<TARGET_PROPERTY:PkgConfig::HIDAPI,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(dovan_link PUBLIC Qt6::Core Qt6::Network dovan_sweep)
