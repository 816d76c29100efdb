# Controls shared by many pages (tools/imagegen/ControlImages.cpp).
list(APPEND DOVAN_IMAGES
  "btn/Image/key(up).png"
  "btn/Image/key(up)-1.png"
  "btn/Image/key(down).png"
  "btn/Image/key(down)-1.png"
  "btn/Image/key(enable).png"
  "btn/Image/key(enable)-1.png"
)
