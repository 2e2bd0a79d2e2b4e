# Surfaces, blitters and TGA images.
lr_test(a_graph_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graph_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tga_test.cpp
  LIBS a_lib lr_platform
  TIMEOUT 60)
