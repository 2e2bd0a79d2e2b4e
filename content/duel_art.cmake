# The duel's pictures, drawn by content/art/duel_art.cpp in four parts that run side by side.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
add_executable(lr_content_duel_art_gen ${CMAKE_CURRENT_LIST_DIR}/art/duel_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art/war_figures.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp)
target_include_directories(lr_content_duel_art_gen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_content_duel_art_gen PRIVATE lr_picset_writer a_lib PkgConfig::FREETYPE)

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
foreach(part screen fighters effects1 effects2)
  set(_outs "")
  foreach(s ${_lr_duel_${part}})
    list(APPEND _outs ${LR_GAME_DIR}/${s}.idx1 ${LR_GAME_DIR}/${s}.pic1)
  endforeach()
  add_custom_command(OUTPUT ${_outs}
    COMMAND ${CMAKE_COMMAND} -E env LR_BACKEND=headless $<TARGET_FILE:lr_content_duel_art_gen> ${LR_GAME_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/text ${part}
    DEPENDS lr_content_duel_art_gen ${CMAKE_CURRENT_LIST_DIR}/text/data/general.txt
    COMMENT "Drawing the duel's pictures (${part})"
    VERBATIM)
  add_custom_target(lr_content_duel_art_${part} ALL DEPENDS ${_outs})
endforeach()
