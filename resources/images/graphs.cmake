# The band markers of the response graphs (tools/imagegen/GraphImages.cpp).
list(APPEND DOVAN_IMAGES
  graph/Image/HoverPoint_active.png
  graph/Image/HoverPoint_inactive.png
)
