# The program plays a free game of computer masters for 200 turns, headless, checking the board
# after every walk.
# (Registered once the board loop that plays the turns is part of the program.)
if(LR_CONTENT AND TARGET lanternroad AND EXISTS ${CMAKE_SOURCE_DIR}/board/turn/board_loop.cpp)
  add_test(NAME lanternroad_walk_runs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/walk_runs.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_walk_runs)
  set_tests_properties(lanternroad_walk_runs PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
