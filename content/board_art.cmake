# The board's picture sets that game set-up loads, drawn by content/art/board_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_board_sets map/public map/ground map/flag map/mapobj map/effect45 map/effect46 map/effect47
    map/effect48 map/effect49 map/grid interface/ground interface/groundeffect interface/cityeffect
    interface/clock interface/method interface/mainframe interface/mapview00 interface/mapview01
    interface/onemapview)
set(_lr_board_outputs "")
foreach(s ${_lr_board_sets})
  list(APPEND _lr_board_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_board_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/board_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
          ${CMAKE_CURRENT_LIST_DIR}/art/card_faces.cpp
  LIBS PkgConfig::FREETYPE
  ARGS ${CMAKE_CURRENT_LIST_DIR}/text
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/data/trickdata1.txt ${CMAKE_CURRENT_LIST_DIR}/text/data/trickdata2.txt
  OUTPUTS ${_lr_board_outputs})
