# The bank, the soldier draft, the hospital and the hotel's menu and hire screen, drawn by
# content/art/venue_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_venue_outputs "")
foreach(s interface/bank interface/draft interface/hospital interface/hotel interface/hotelleft)
  list(APPEND _lr_venue_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_venue_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/venue_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_venue_outputs})
