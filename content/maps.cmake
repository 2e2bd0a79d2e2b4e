# Board maps: each description under content/maps/ becomes the map file of every stage that plays
# it ("map\data\<stage>_map<map>.dat") and the board picture "map\map<map>.pic".
# lr_board_map(MAP number STAGES stage...)
function(lr_board_map)
  cmake_parse_arguments(M "" "MAP" "STAGES" ${ARGN})
  set(desc ${CMAKE_CURRENT_LIST_DIR}/maps/map${M_MAP}.txt)
  set(pic ${LR_GAME_DIR}/map/map${M_MAP}.pic)
  set(first "")
  set(outputs ${pic})
  set(copies "")
  foreach(stage ${M_STAGES})
    set(out ${LR_GAME_DIR}/map/data/${stage}_map${M_MAP}.dat)
    list(APPEND outputs ${out})
    if(NOT first)
      set(first ${out})
    else()
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${first} ${out})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LR_GAME_DIR}/map/data
    COMMAND lr_mapbuild ${desc} --map ${first} --picture ${pic}
    ${copies}
    DEPENDS lr_mapbuild ${desc}
    COMMENT "Board map ${M_MAP}"
    VERBATIM)
  add_custom_target(lr_content_map${M_MAP} ALL DEPENDS ${outputs})
endfunction()

# A story master's stage j plays map (master + j) mod 13; free-game map n is stage 39 + n.
lr_board_map(MAP 000 STAGES 000 025 037 039)
lr_board_map(MAP 001 STAGES 001 013 038 040)
lr_board_map(MAP 002 STAGES 002 014 026 041)
