# The connection dialog, the lock dialog and the About box
# (tools/imagegen/DialogImages.cpp).
list(APPEND DOVAN_IMAGES
  background/Image/backgroup_PCM.png
  background/Image/kuang_PCM.png
  background/Image/2_PCM.png
  background/Image/backgroup_PL.png
  btn/Image/3-1_PCM.png
  btn/Image/3-2_PCM.png
  btn/Image/3-3_PCM.png
  "btn/Image/key(test)_POL.png"
  "btn/Image/key(test)_POL-1.png"
  "btn/Image/key(test)_POL-2.png"
)
