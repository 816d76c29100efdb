# A whole amplifier behind AmpBehaviour, for the device-model tests.
target_sources(dovan_emulator PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AmpState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmpState.h)
