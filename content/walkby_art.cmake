# The walk-by screen's pictures, drawn by content/art/walkby_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
lr_content_generator(lr_content_walkby_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/walkby_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS interface/walkby.idx1 interface/walkby.pic1)
