# The free-game set-up, mission and information screens' pictures, drawn by
# content/art/info_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_info_sets interface/freeview interface/mission interface/infomap interface/infomaster
    interface/infogeneral interface/infocity)
set(_lr_info_outputs "")
foreach(s ${_lr_info_sets})
  list(APPEND _lr_info_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_info
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/info_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_info_outputs})
