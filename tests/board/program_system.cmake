# The program itself: headless scripted games and a run on a real (virtual) display.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_headless_runs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/headless_runs.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_headless_runs)
  set_tests_properties(lanternroad_headless_runs PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  add_test(NAME lanternroad_display_run
    COMMAND xvfb-run -a -s "-screen 0 800x600x24" bash ${CMAKE_CURRENT_LIST_DIR}/system/start_on_display.sh
            ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_display_run)
  set_tests_properties(lanternroad_display_run PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
# The board loop played headless: a human's turn by script, and forty computer turns by themselves.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_board_runs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/board_runs.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_board_runs)
  set_tests_properties(lanternroad_board_runs PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
