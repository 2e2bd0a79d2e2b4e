# The battles' shared screens: level-up, watch and result panels, the contested city's picture and the
# duel choice screen, drawn by content/art/battle_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_battle_sets interface/manlevelup interface/fightwait interface/citywarresult interface/fieldresult
    interface/sfresult interface/sfselect interface/acselect interface/fieldselect)
foreach(m RANGE 0 12)
  string(LENGTH "00${m}" _len)
  math(EXPR _start "${_len} - 3")
  string(SUBSTRING "00${m}" ${_start} 3 _num)
  list(APPEND _lr_battle_sets city/warname${_num})
endforeach()
set(_lr_battle_outputs "")
foreach(s ${_lr_battle_sets})
  list(APPEND _lr_battle_outputs ${s}.idx1 ${s}.pic1)
endforeach()
file(GLOB _lr_battle_city_texts ${CMAKE_CURRENT_LIST_DIR}/text/stagetxt/*/city.txt)
lr_content_generator(lr_content_battle_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/battle_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  ARGS ${CMAKE_CURRENT_LIST_DIR}/text
  DEPENDS ${_lr_battle_city_texts}
  OUTPUTS ${_lr_battle_outputs})
