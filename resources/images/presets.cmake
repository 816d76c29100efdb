# The presets dialog's images (tools/imagegen/PresetImages.cpp).
list(APPEND DOVAN_IMAGES
  background/Image/backgroup_PP.png
  background/Image/heitiao_PL.png
  btn/Image/1-1_PCM.png
  btn/Image/1-2_PCM.png
  btn/Image/1-3_PCM.png
  MoLaTi/Image/Image/proglock.png
  "MoLaTi/Image/Image/key(up)-1.png"
)
