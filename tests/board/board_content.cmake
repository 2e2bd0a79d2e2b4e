# The board maps built into the game folder: they load, and agree with their stages' tables.
lr_existing_targets(lr_board_content_libs board foundation A_NET a_lib lr_platform)
lr_test(board_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_content_test.cpp
        LIBS ${lr_board_content_libs} TIMEOUT 60 LABELS content)
lr_test(game_flow_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_flow_test.cpp
        LIBS ${lr_board_content_libs} TIMEOUT 120 LABELS content)
lr_test(menus_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/menus_content_test.cpp
        LIBS ${lr_board_content_libs} TIMEOUT 60 LABELS content)
# The ends of a game: eliminations (local and network), a computer's free-game win, a story stage
# won inside the board loop.
lr_test(stage_end_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stage_end_content_test.cpp
        LIBS ${lr_board_content_libs} TIMEOUT 120 LABELS content)
