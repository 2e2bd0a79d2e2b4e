lr_test(foundation_sound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp LIBS foundation a_lib LABELS tsan TIMEOUT 120)
add_dependencies(foundation_sound_test lr_sound_fixtures)
target_compile_definitions(foundation_sound_test PRIVATE LR_SOUND_FIXTURES="${LR_SOUND_FIXTURES}")
