# Board engine: the map model, the object list and game set-up.
lr_existing_targets(lr_board_libs board foundation A_NET a_lib lr_platform)
lr_test(board_map_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/map/board_map_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(map_objects_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/map/map_objects_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(game_setup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_setup_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS lr_picset_writer ${lr_board_libs} TIMEOUT 60)
lr_test(text_entry_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_entry_test.cpp LIBS ${lr_board_libs} TIMEOUT 30)
lr_test(game_checks_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules/game_checks_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(computer_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/computer/computer_player_test.cpp LIBS ${lr_board_libs} TIMEOUT 120)
lr_test(saved_game_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/saved_game_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(system_menu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/system_menu_test.cpp LIBS ${lr_board_libs} TIMEOUT 30)
lr_test(stage_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/stage_text_test.cpp LIBS ${lr_board_libs} TIMEOUT 30)
lr_test(rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules/rules_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(victory_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules/victory_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(day_step_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules/day_step_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(score_board_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/score_board_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(end_screens_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/end_screens_content_test.cpp
        LIBS ${lr_board_libs} TIMEOUT 120 LABELS content)
lr_test(info_screens_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/info_screens_content_test.cpp
        LIBS ${lr_board_libs} TIMEOUT 120 LABELS content)
lr_test(system_menu_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/system_menu_content_test.cpp
        LIBS ${lr_board_libs} TIMEOUT 120 LABELS content)
lr_test(refused_inputs_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/refused_inputs_content_test.cpp
        LIBS ${lr_board_libs} TIMEOUT 120 LABELS content)
lr_test(method_flow_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards/method_flow_content_test.cpp
        LIBS ${lr_board_libs} TIMEOUT 120 LABELS content)
lr_test(method_effects_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards/method_effects_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(board_loop_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/board_loop_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} lr_picset_writer TIMEOUT 120 LABELS tsan)
if(TARGET lr_picset_writer)
  lr_test(walk_by_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/walk_by_test.cpp LIBS ${lr_board_libs} lr_picset_writer
          TIMEOUT 60 LABELS tsan)
endif()
# Self-play: seeds on free maps 0 and 1 and master 0's first story stage, every seat playing by
# itself, the records checked every game day; two runs of one seed give the same digest and final
# game; a game saved half-way and loaded plays on alike; 120 days of computer decisions.
if(LR_CONTENT AND TARGET lanternroad AND EXISTS ${CMAKE_SOURCE_DIR}/board/turn/board_loop.cpp)
  add_test(NAME lanternroad_self_play
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/self_play.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_self_play 15 1 2)
  set_tests_properties(lanternroad_self_play PROPERTIES TIMEOUT 900 LABELS "content;nosan")
endif()
