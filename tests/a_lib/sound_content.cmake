# The built game folder has a sound for every effect, track and movie the game plays.
# It decodes every movie and track whole (some minutes of sound): a loaded machine takes long.
lr_test(a_lib_sound_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_content_test.cpp LIBS a_lib LABELS content TIMEOUT 600)
