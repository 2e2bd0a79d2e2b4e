# Picture sets: the writer library (also for content generators), the lr_picset tool, and the
# CMake helpers that build sets into the game folder. See tools/README.md.
find_package(PNG REQUIRED)

add_library(lr_picset_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/picset_writer.cpp)
target_include_directories(lr_picset_writer PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_picset_writer PUBLIC a_lib PNG::PNG ZLIB::ZLIB)

add_executable(lr_picset ${CMAKE_CURRENT_LIST_DIR}/picset_main.cpp)
target_link_libraries(lr_picset PRIVATE lr_picset_writer)

# lr_picture_set(<target> OUT <name> [MODE 0|1|-1] [BITS 8|16|24|32] [KEY RRGGBB] [NO_CROP]
#                [LIST <file>] [FRAMES <image[@dx,dy]|-> ...] [DEPENDS <file or target> ...])
# Encodes images into ${LR_GAME_DIR}/<name>.idx1 and .pic1 as part of ALL. <name> uses forward
# slashes ("interface/popwin"). Relative frame paths are taken from the calling folder; frames
# of a LIST file from the list's folder.
function(lr_picture_set target)
  cmake_parse_arguments(P "NO_CROP" "OUT;MODE;BITS;KEY;LIST" "FRAMES;DEPENDS" ${ARGN})
  if(NOT P_OUT)
    message(FATAL_ERROR "lr_picture_set(${target}): OUT is required")
  endif()
  if(NOT DEFINED P_MODE)
    set(P_MODE 0)
  endif()
  if(NOT DEFINED P_BITS)
    set(P_BITS 16)
  endif()
  set(base ${LR_GAME_DIR}/${P_OUT})
  set(args encode ${base} --mode ${P_MODE} --bits ${P_BITS})
  if(P_KEY)
    list(APPEND args --key ${P_KEY})
  endif()
  if(P_NO_CROP)
    list(APPEND args --no-crop)
  endif()
  set(deps lr_picset ${P_DEPENDS})
  if(P_LIST)
    get_filename_component(list_abs ${P_LIST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --list ${list_abs})
    list(APPEND deps ${list_abs})
  endif()
  foreach(f ${P_FRAMES})
    if(f STREQUAL "-")
      list(APPEND args -)
      continue()
    endif()
    string(REGEX REPLACE "@.*$" "" file ${f})
    string(REGEX MATCH "@.*$" offset ${f})
    get_filename_component(file_abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args ${file_abs}${offset})
    list(APPEND deps ${file_abs})
  endforeach()
  add_custom_command(OUTPUT ${base}.idx1 ${base}.pic1
    COMMAND lr_picset ${args}
    DEPENDS ${deps}
    COMMENT "Picture set ${P_OUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${base}.idx1 ${base}.pic1)
endfunction()

# lr_content_generator(<target> SOURCES <file.cpp> ... OUTPUTS <file> ... [LIBS ...] [ARGS ...]
#                      [DEPENDS ...])
# Builds a small generator program (linked with a_lib and lr_picset_writer) and runs it as part
# of ALL as: <program> <game folder> [ARGS...]. It must write every file listed in OUTPUTS, given
# relative to the game folder ("interface/popwin.idx1"). The headless backend is set for the run.
function(lr_content_generator target)
  cmake_parse_arguments(G "" "" "SOURCES;OUTPUTS;LIBS;ARGS;DEPENDS" ${ARGN})
  add_executable(${target}_gen ${G_SOURCES})
  target_include_directories(${target}_gen PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target}_gen PRIVATE lr_picset_writer a_lib ${G_LIBS})
  set(outs "")
  foreach(o ${G_OUTPUTS})
    list(APPEND outs ${LR_GAME_DIR}/${o})
  endforeach()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -E env LR_BACKEND=headless $<TARGET_FILE:${target}_gen> ${LR_GAME_DIR} ${G_ARGS}
    DEPENDS ${target}_gen ${G_DEPENDS}
    COMMENT "Generating ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outs})
endfunction()
