# Text converter: UTF-8 sources to the Big5 (code page 950) files the game reads.
add_executable(lr_textconv ${CMAKE_CURRENT_LIST_DIR}/textconv/textconv.cpp)

# lr_convert_text_tree(TARGET name SOURCE dir [DEST dir]): converts every file below SOURCE into
# DEST (default ${LR_GAME_DIR}) with the same relative path, as part of the ALL target. A file
# that holds a character Big5 lacks fails the build with its name and line. Outputs that a rule
# included earlier already generates are left to that rule.
function(lr_convert_text_tree)
  cmake_parse_arguments(C "" "TARGET;SOURCE;DEST" "" ${ARGN})
  if(NOT C_DEST)
    set(C_DEST ${LR_GAME_DIR})
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${C_SOURCE} ${C_SOURCE}/*)
  list(SORT files)
  set(outputs "")
  foreach(rel ${files})
    if(rel MATCHES "(^|/)\\." OR rel MATCHES "~$")
      continue()
    endif()
    set(out ${C_DEST}/${rel})
    # A file another content area already generates (a board's city sites, say) is left to it.
    get_source_file_property(generated ${out} GENERATED)
    if(generated)
      message(STATUS "${C_TARGET}: ${rel} is generated elsewhere; not converted")
      continue()
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND lr_textconv ${C_SOURCE}/${rel} ${out}
      DEPENDS lr_textconv ${C_SOURCE}/${rel}
      COMMENT "Big5 ${rel}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${C_TARGET} ALL DEPENDS ${outputs})
endfunction()
