# Every font the game loads, as the build writes it (reads build/game).
lr_test(a_font_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_content_test.cpp LIBS a_lib lr_platform
        TIMEOUT 60 LABELS content)
