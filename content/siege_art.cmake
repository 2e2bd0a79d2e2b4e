# The siege's pictures and every general's battle figure, drawn by content/art/siege_art.cpp in
# four parts that run side by side.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
add_executable(lr_content_siege_art_gen ${CMAKE_CURRENT_LIST_DIR}/art/siege_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art/war_figures.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp)
target_include_directories(lr_content_siege_art_gen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_content_siege_art_gen PRIVATE lr_picset_writer a_lib PkgConfig::FREETYPE)

set(_lr_siege_parts field panel units generals)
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
foreach(part ${_lr_siege_parts})
  set(_outs "")
  foreach(s ${_lr_siege_${part}})
    list(APPEND _outs ${LR_GAME_DIR}/${s}.idx1 ${LR_GAME_DIR}/${s}.pic1)
  endforeach()
  add_custom_command(OUTPUT ${_outs}
    COMMAND ${CMAKE_COMMAND} -E env LR_BACKEND=headless $<TARGET_FILE:lr_content_siege_art_gen> ${LR_GAME_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/text ${part}
    DEPENDS lr_content_siege_art_gen ${CMAKE_CURRENT_LIST_DIR}/text/data/general.txt
    COMMENT "Drawing the siege's pictures (${part})"
    VERBATIM)
  add_custom_target(lr_content_siege_art_${part} ALL DEPENDS ${_outs})
endforeach()
