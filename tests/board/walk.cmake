# Board engine: turn order and walking rules, dice, walking the piece, building events, arrival.
lr_existing_targets(lr_walk_libs board foundation A_NET a_lib lr_platform)
set(_walk_fixture ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/walk_fixture.cpp)
lr_test(walk_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules/walk_rules_test.cpp ${_walk_fixture}
        LIBS ${lr_walk_libs} TIMEOUT 60)
lr_test(dice_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/dice_test.cpp ${_walk_fixture} LIBS ${lr_walk_libs} TIMEOUT 60)
lr_test(walk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/walk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/view_fixture.cpp
        ${_walk_fixture} LIBS ${lr_walk_libs} lr_picset_writer TIMEOUT 60)
lr_test(building_events_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/events/building_events_test.cpp ${_walk_fixture}
        LIBS ${lr_walk_libs} TIMEOUT 60)
lr_test(board_play_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_play_test.cpp ${_walk_fixture}
        LIBS ${lr_walk_libs} TIMEOUT 120 LABELS content)
lr_test(arrival_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/arrival_test.cpp ${_walk_fixture} LIBS ${lr_walk_libs} TIMEOUT 60)
