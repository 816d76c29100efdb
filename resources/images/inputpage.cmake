# The input page (tools/imagegen/InputPageImages.cpp); the output-mode page
# shows its background too.
list(APPEND DOVAN_IMAGES
  background/Image/backgroup_PIS.png
  background/Image/kuang_PIS.png
  MoLaTi/Image/Image/StereoCH1.png
  MoLaTi/Image/Image/StereoCH1_ch.png
  MoLaTi/Image/Image/StereoCH3.png
  MoLaTi/Image/Image/StereoCH3_ch.png
  MoLaTi/Image/Image/SumCH1.png
  MoLaTi/Image/Image/SumCH1_ch.png
  MoLaTi/Image/Image/SumCH3.png
  MoLaTi/Image/Image/SumCH3_ch.png
  MoLaTi/Image/Image/InputY.png
)
