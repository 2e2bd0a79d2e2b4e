# lr_mapshot: a board rendered with the game's own drawing code (tools/README.md).
if(TARGET board)
  add_executable(lr_mapshot ${CMAKE_CURRENT_LIST_DIR}/mapshot/mapshot_main.cpp)
  lr_existing_targets(lr_mapshot_libs board foundation A_NET a_lib lr_platform)
  target_link_libraries(lr_mapshot PRIVATE ${lr_mapshot_libs})
endif()
