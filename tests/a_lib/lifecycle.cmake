# The base services started and shut down twice in one process, and the exit report's bounded wait.
lr_test(a_lib_lifecycle_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lifecycle_test.cpp
        LIBS lr_pkgwriter lr_picset_writer a_lib lr_platform TIMEOUT 60 LABELS tsan)
add_dependencies(a_lib_lifecycle_test lr_sound_fixtures)
target_compile_definitions(a_lib_lifecycle_test PRIVATE LR_SOUND_FIXTURES="${CMAKE_BINARY_DIR}/testdata/sound")
