# Device model: store, program blocks, command set, replies, hub, full read.
set(_m ${CMAKE_CURRENT_LIST_DIR})
dovan_add_test(tst_localdevice SOURCES ${_m}/tst_localdevice.cpp LIBS dovan_model
  EDITIONS 4 2 LABELS asan)
dovan_add_test(tst_amptext SOURCES ${_m}/tst_amptext.cpp LIBS dovan_model LABELS asan)
dovan_add_test(tst_pendingedit SOURCES ${_m}/tst_pendingedit.cpp LIBS dovan_model LABELS asan)
dovan_add_test(tst_progblock SOURCES ${_m}/tst_progblock.cpp LIBS dovan_model LABELS asan)
dovan_add_test(tst_remotedevice SOURCES ${_m}/tst_remotedevice.cpp LIBS dovan_model LABELS asan)
dovan_add_test(tst_replies SOURCES ${_m}/tst_replies.cpp ${_m}/StoreSnapshot.cpp LIBS dovan_model
  EDITIONS 4 2 LABELS asan tsan)
dovan_add_test(tst_hub SOURCES ${_m}/tst_hub.cpp LIBS dovan_model dovan_emulator dovan_hidstub
  NETNS LABELS tsan TIMEOUT 60)
dovan_add_test(tst_fullread SOURCES ${_m}/tst_fullread.cpp LIBS dovan_model dovan_emulator dovan_hidstub
  EDITIONS 4 2 NETNS LABELS tsan TIMEOUT 120)
dovan_add_test(tst_replyfaults SOURCES ${_m}/tst_replyfaults.cpp ${_m}/StoreSnapshot.cpp
  LIBS dovan_model dovan_emulator dovan_hidstub EDITIONS 4 2 NETNS LABELS tsan asan TIMEOUT 120)
dovan_add_test(tst_splitreplies SOURCES ${_m}/tst_splitreplies.cpp ${_m}/StoreSnapshot.cpp
  LIBS dovan_model dovan_emulator dovan_hidstub EDITIONS 4 2 NETNS LABELS tsan asan TIMEOUT 180)
# Replies that come after their attempt's time-out: each request is answered
# by its own reply, over UDP and USB, with scaled and real time-outs.
dovan_add_test(tst_latereplies SOURCES ${_m}/tst_latereplies.cpp
  LIBS dovan_model dovan_emulator dovan_hidstub EDITIONS 4 2 NETNS LABELS tsan TIMEOUT 180)
# Edits on a slow, lossy link with the real protocol thread: a newer value
# takes its target's waiting record, a missed one goes out again.
dovan_add_test(tst_owededits SOURCES ${_m}/tst_owededits.cpp
  LIBS dovan_model dovan_emulator dovan_hidstub NETNS LABELS tsan TIMEOUT 120)
