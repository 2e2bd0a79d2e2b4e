# The city screen, its garrison list and the hotel's party screen, drawn by content/art/city_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_city_sets interface/cityinterface interface/citygenlist interface/hotelright city/building)
foreach(m RANGE 0 12)
  string(LENGTH "00${m}" _len)
  math(EXPR _start "${_len} - 3")
  string(SUBSTRING "00${m}" ${_start} 3 _num)
  list(APPEND _lr_city_sets city/cityname${_num})
endforeach()
set(_lr_city_outputs "")
foreach(s ${_lr_city_sets})
  list(APPEND _lr_city_outputs ${s}.idx1 ${s}.pic1)
endforeach()
file(GLOB _lr_city_texts ${CMAKE_CURRENT_LIST_DIR}/text/stagetxt/*/city.txt)
lr_content_generator(lr_content_city_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/city_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  ARGS ${CMAKE_CURRENT_LIST_DIR}/text
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/data/buildingdata.txt ${CMAKE_CURRENT_LIST_DIR}/text/map/data/citybuilding.txt
          ${_lr_city_texts}
  OUTPUTS ${_lr_city_outputs})
