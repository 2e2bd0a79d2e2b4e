# The dice and the city buildings' pictures, drawn by content/art/walk_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
lr_content_generator(lr_content_walk_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/walk_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  ARGS ${CMAKE_CURRENT_LIST_DIR}/text
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/data/buildingdata.txt ${CMAKE_CURRENT_LIST_DIR}/text/map/data/citybuilding.txt
  OUTPUTS interface/dice.idx1 interface/dice.pic1 map/citybuilding.idx1 map/citybuilding.pic1)
