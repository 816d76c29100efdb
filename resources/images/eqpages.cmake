# The input EQ, output EQ and crossover pages
# (tools/imagegen/EqPageImages.cpp).
list(APPEND DOVAN_IMAGES
  background/Image/kuang.png
  "btn/Image/key(ch1).png"
  "btn/Image/key(ch1)-1.png"
  "btn/Image/key(ch1 bypassed).png"
  "btn/Image/key(ch1 bypassed)-1.png"
  "btn/Image/key(enable)_big.png"
  "btn/Image/key(enable)_big-1.png"
  "btn/Image/key(down)_S.png"
  "btn/Image/key(down)_S-1.png"
  btn/Image/huakuai-1.png
  "background/Image/tiao(schedule).png"
  MoLaTi/Image/Image/fenggexian.png
)
