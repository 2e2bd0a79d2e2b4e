# The board picture tool run on the built game: two cameras, the overview and a short benchmark.
if(LR_CONTENT AND TARGET lr_mapshot)
  add_test(NAME tools_mapshot_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/mapshot_run.sh $<TARGET_FILE:lr_mapshot> ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/tools_mapshot_run)
  set_tests_properties(tools_mapshot_run PROPERTIES TIMEOUT 180 LABELS "content;nosan")
endif()
