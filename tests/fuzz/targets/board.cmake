# Readers of the board engine: map files, saved games (with the map they name; and loaded whole), the score board
# and the settings read from the environment.
lr_existing_targets(lr_fuzz_board_libs board foundation A_NET a_lib lr_platform)
lr_fuzz_target(map LIBS ${lr_fuzz_board_libs})
lr_fuzz_target(saved_game LIBS ${lr_fuzz_board_libs} lr_testsupport SOURCES ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp)
lr_fuzz_target(saved_game_file LIBS ${lr_fuzz_board_libs} lr_testsupport SOURCES ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp)
lr_fuzz_target(score_board LIBS ${lr_fuzz_board_libs})
# Readers the board's rules and screens take numbers from: stage texts and event files.
lr_fuzz_target(stage_text LIBS ${lr_fuzz_board_libs})
lr_fuzz_target(event_files LIBS ${lr_fuzz_board_libs})
lr_fuzz_target(settings LIBS ${lr_fuzz_board_libs})
