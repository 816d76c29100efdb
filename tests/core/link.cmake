# Link layer: frame code (pure), the USB and UDP transports and the protocol
# thread against the emulator.
set(LINK_TEST_LIBS dovan_link dovan_emulator dovan_hidstub Qt6::Network)
dovan_add_test(tst_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp
  LIBS dovan_link EDITIONS 4 2 LABELS asan)
dovan_add_test(tst_usb SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_usb.cpp
  LIBS ${LINK_TEST_LIBS} EDITIONS 4 2 LABELS tsan asan TIMEOUT 120)
dovan_add_test(tst_net SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_net.cpp
  LIBS ${LINK_TEST_LIBS} EDITIONS 4 2 NETNS LABELS tsan asan TIMEOUT 120)
dovan_add_test(tst_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_protocol.cpp
  LIBS ${LINK_TEST_LIBS} EDITIONS 4 2 NETNS LABELS tsan TIMEOUT 180)
