# The online game's own screens: the match screen where the room's players meet ("csnet/CMatch")
# and the network game's end screen ("interface/netend"), drawn by content/art/match_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
lr_content_generator(lr_content_match_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/match_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS csnet/CMatch.idx1 csnet/CMatch.pic1 interface/netend.idx1 interface/netend.pic1)
