# Shared helpers for the project's CMake files.

# lr_library(name SOURCES ... LIBS ...): a static library of one folder; headers are included
# from the project root ("a_lib/a_mem.h").
function(lr_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# lr_test(name SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...]): one GoogleTest program, registered
# with CTest, always run on the headless backend with its own scratch folder.
function(lr_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lr_testsupport GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "LR_BACKEND=headless;LR_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${name};LR_SOURCE_DIR=${CMAKE_SOURCE_DIR};LR_GAME_DIR=${LR_GAME_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
