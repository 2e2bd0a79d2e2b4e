# lr_battle_art_parts(<generator> <label> <part> ...): runs the generator once per part, side by side,
# with GAME_DIR TEXT_DIR PART; the outputs of part P are the sets listed in _lr_<label>_<P>.
include_guard(GLOBAL)
function(lr_battle_art_parts gen label)
  foreach(part ${ARGN})
    set(_outs "")
    foreach(s ${_lr_${label}_${part}})
      list(APPEND _outs ${LR_GAME_DIR}/${s}.idx1 ${LR_GAME_DIR}/${s}.pic1)
    endforeach()
    add_custom_command(OUTPUT ${_outs}
      COMMAND ${CMAKE_COMMAND} -E env LR_BACKEND=headless $<TARGET_FILE:${gen}> ${LR_GAME_DIR}
              ${CMAKE_SOURCE_DIR}/content/text ${part}
      DEPENDS ${gen} ${CMAKE_SOURCE_DIR}/content/text/data/general.txt
      COMMENT "Drawing the ${label}'s pictures (${part})"
      VERBATIM)
    add_custom_target(lr_content_${label}_art_${part} ALL DEPENDS ${_outs})
  endforeach()
endfunction()

# lr_battle_art_generator(<target> <source> ...): a battle art generator with the shared drawing code.
function(lr_battle_art_generator target)
  if(NOT TARGET PkgConfig::FREETYPE)
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  endif()
  add_executable(${target} ${ARGN} ${CMAKE_SOURCE_DIR}/content/art/war_figures.cpp
    ${CMAKE_SOURCE_DIR}/content/art/battle_pieces.cpp ${CMAKE_SOURCE_DIR}/content/art/canvas.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE lr_picset_writer a_lib PkgConfig::FREETYPE)
endfunction()
