# The built game folder has a sound for every effect, track and movie the game plays.
lr_test(a_lib_sound_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_content_test.cpp LIBS a_lib LABELS content TIMEOUT 240)
