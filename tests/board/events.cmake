lr_test(normal_events_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/events/normal_events_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(personal_events_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/events/personal_events_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(road_gates_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/events/road_gates_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp
        LIBS ${lr_board_libs} TIMEOUT 60)
lr_test(cheat_console_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/events/cheat_console_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
