# Output mode, delay, limiter, load and protection pages
# (tools/imagegen/PageImages.cpp).
list(APPEND DOVAN_IMAGES
  background/Image/backgroup_POD.png
  background/Image/kuang_POD.png
  background/Image/backgroup_PAMP.png
  background/Image/kuang1_PAMP.png
  background/Image/backgroup_POL.png
  background/Image/kuang_POL.png
  background/Image/kuang_POS.png
  btn/Image/1_POD.png
  "btn/Image/key(apply).png"
  "btn/Image/key(apply)-1.png"
  btn/Image/huankuai_POD.png
  background/Image/tiao_POD.png
)
