# The horse race's pictures ("horseInterface\*"), drawn by content/art/horse_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_horse_outputs "")
foreach(s background background2 horse countDown smallitem item colorFrame round prize boss)
  list(APPEND _lr_horse_outputs horseInterface/${s}.idx1 horseInterface/${s}.pic1)
endforeach()
lr_content_generator(lr_content_horse_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/horse_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_horse_outputs})
