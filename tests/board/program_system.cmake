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
# ./run.sh builds the `game` target: it must make the program and leave every test program out.
if(LR_CONTENT AND TARGET lanternroad AND CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME game_target_builds_no_tests
    COMMAND bash -c "cmds=$(ninja -C '${CMAKE_BINARY_DIR}' -t commands game) && grep -q -- '-o game/lanternroad' <<<\"$cmds\" && ! grep -q 'tests/CMakeFiles' <<<\"$cmds\"")
  set_tests_properties(game_target_builds_no_tests PROPERTIES TIMEOUT 60 LABELS "content;nosan")
endif()
