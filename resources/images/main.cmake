# The main window's images (tools/imagegen/MainImages.cpp).
list(APPEND DOVAN_IMAGES
  background/Image/backgroup.png
  background/Image/gezi1.png
  background/Image/gezi2.png
  background/Image/gezi3.png
  "background/Image/tiao(left).png"
  "background/Image/tiao(right).png"
  background/Image/greenkuang-1.png
  background/Image/greenkuang.png
  btn/Image/usb1.png
  btn/Image/usb2.png
  btn/Image/net1.png
  btn/Image/net2.png
  btn/Image/2.png
  btn/Image/2-1.png
  "btn/Image/key(recall).png"
  "btn/Image/key(muted).png"
  btn/Image/huakuai.png
  MoLaTi/Image/Image/Level0.png
  MoLaTi/Image/Image/Level1.png
  MoLaTi/Image/Image/Level2.png
  MoLaTi/Image/Image/tt.png
  "MoLaTi/Image/Image/1(mix).png"
  "MoLaTi/Image/Image/2(mix).png"
  "MoLaTi/Image/Image/3(mix).png"
  "MoLaTi/Image/Image/4(mix).png"
)
foreach(page 1 2 3 4 5 6 7 8)
  list(APPEND DOVAN_IMAGES btn/Image/key${page}.png btn/Image/key${page}-1.png)
endforeach()
