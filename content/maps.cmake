# Board maps: each description content/maps/mapNNN.txt becomes the board picture "map\mapNNN.pic"
# and the map file "map\data\<stage>_mapNNN.dat" of every stage whose key file names map NNN
# ("xMap" of content/text/stage/<stage>/stage.txt), and the network game's variant 00 of it.
file(GLOB _lr_map_descs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/maps/map[0-9][0-9][0-9].txt)
file(GLOB _lr_stage_keys CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/stage/*/stage.txt)
foreach(desc ${_lr_map_descs})
  get_filename_component(name ${desc} NAME_WE)
  string(SUBSTRING ${name} 3 3 map)
  set(pic ${LR_GAME_DIR}/map/map${map}.pic)
  set(outputs ${pic})
  set(copies "")
  set(first "")
  foreach(keys ${_lr_stage_keys})
    file(STRINGS ${keys} xmap REGEX "^\\[xMap,")
    if(NOT xmap MATCHES "^\\[xMap,0*([0-9]+)\\]")
      continue()
    endif()
    math(EXPR stage_map "${CMAKE_MATCH_1}")
    math(EXPR this_map "1${map} - 1000")
    if(NOT stage_map EQUAL this_map)
      continue()
    endif()
    get_filename_component(stage_dir ${keys} DIRECTORY)
    get_filename_component(stage ${stage_dir} NAME)
    set(out ${LR_GAME_DIR}/map/data/${stage}_map${map}.dat)
    list(APPEND outputs ${out})
    if(NOT first)
      set(first ${out})
    else()
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${first} ${out})
    endif()
  endforeach()
  if(NOT first)
    set(first ${CMAKE_CURRENT_BINARY_DIR}/map${map}.dat)  # no stage plays it yet
    list(APPEND outputs ${first})
  endif()
  # A network game loads the map as variant 00 under the names of hosted ("mapNN_VV") and joined
  # ("commapNN_VV") games; the server draws among the variants that exist.
  string(SUBSTRING ${map} 1 2 net_map)
  foreach(net_name map${net_map}_00.dat commap${net_map}_00.dat)
    list(APPEND outputs ${LR_GAME_DIR}/map/data/${net_name})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${first} ${LR_GAME_DIR}/map/data/${net_name})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LR_GAME_DIR}/map/data
    COMMAND lr_mapbuild ${desc} --map ${first} --picture ${pic}
    ${copies}
    DEPENDS lr_mapbuild ${desc}
    COMMENT "Board map ${map}"
    VERBATIM)
  add_custom_target(lr_content_map${map} ALL DEPENDS ${outputs})
endforeach()
