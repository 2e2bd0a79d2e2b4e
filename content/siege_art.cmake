# The siege's pictures and every general's battle figure, drawn by content/art/siege_art.cpp in
# four parts that run side by side.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/battle_parts.cmake)
lr_battle_art_generator(lr_content_siege_art_gen ${CMAKE_CURRENT_LIST_DIR}/art/siege_art.cpp)

set(_lr_siege_field citywarpics/ground citywarpics/ground2 citywarpics/wallflame)
set(_lr_siege_panel citywarpics/back citywarpics/masterleft citywarpics/masterright citywarpics/smallinter
    citywarpics/citydigits citywarpics/talkframe citywarpics/trapitems citywarpics/rocksmoke
    citywarpics/fieldwareffect2 citywarpics/fieldwareffect3 citywarpics/fieldwareffect4)
set(_lr_siege_units citywarpics/soldier0 citywarpics/soldier1 citywarpics/soldier2)
foreach(t RANGE 0 23)
  string(LENGTH "0${t}" _len)
  math(EXPR _start "${_len} - 2")
  string(SUBSTRING "0${t}" ${_start} 2 _num)
  list(APPEND _lr_siege_units citywarpics/trap${_num})
endforeach()
set(_lr_siege_generals "")
foreach(p RANGE 0 174)
  string(LENGTH "00${p}" _len)
  math(EXPR _start "${_len} - 3")
  string(SUBSTRING "00${p}" ${_start} 3 _num)
  list(APPEND _lr_siege_generals warman/man${_num})
endforeach()
lr_battle_art_parts(lr_content_siege_art_gen siege field panel units generals)
