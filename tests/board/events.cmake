lr_test(normal_events_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/normal_events_test.cpp LIBS ${lr_board_libs} TIMEOUT 60)
