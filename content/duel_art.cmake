# The duel's pictures, drawn by content/art/duel_art.cpp in four parts that run side by side.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/battle_parts.cmake)
lr_battle_art_generator(lr_content_duel_art_gen ${CMAKE_CURRENT_LIST_DIR}/art/duel_art.cpp)

set(_lr_duel_screen fight/background fight/back fight/masterleft fight/masterright fight/interface
    fight/talkframe fight/sfdigit fight/masterlight)
set(_lr_duel_fighters "")
foreach(f RANGE 0 31)
  string(LENGTH "00${f}" _len)
  math(EXPR _start "${_len} - 3")
  string(SUBSTRING "00${f}" ${_start} 3 _num)
  list(APPEND _lr_duel_fighters fight/man${_num}left fight/man${_num}right)
endforeach()
set(_lr_duel_effects1 fight/effects/dragon fight/effects/tigerleft fight/effects/tigerright fight/effects/starleft
    fight/effects/starright fight/effects/thunder)
set(_lr_duel_effects2 fight/effects/explo fight/effects/fireleft fight/effects/fireright fight/effects/windleft
    fight/effects/windright fight/effects/airleft fight/effects/airright fight/effects/wolfleft fight/effects/wolfright
    fight/effects/crowleft fight/effects/crowright)
lr_battle_art_parts(lr_content_duel_art_gen duel screen fighters effects1 effects2)
