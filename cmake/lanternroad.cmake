# Shared helpers for the project's CMake files.

# Includes every *.cmake file of the calling folder, so that each area of a folder brings its own
# build rules without editing a shared file.
macro(lr_include_parts)
  file(GLOB _lr_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cmake)
  list(SORT _lr_parts)
  foreach(_lr_part ${_lr_parts})
    include(${_lr_part})
  endforeach()
endmacro()

# lr_folder_library(name DEPS ...): the static library of one top-level folder, from every .cpp
# below it. DEPS that are not (yet) targets are skipped. Headers are included from the project
# root ("a_lib/a_util.h"). A folder without sources yet makes no library.
function(lr_folder_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT src)
    return()
  endif()
  add_library(${name} STATIC ${src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(d ${L_DEPS})
    if(TARGET ${d} OR d MATCHES "::")
      target_link_libraries(${name} PUBLIC ${d})
    endif()
  endforeach()
endfunction()

# The libraries a test or a program may link, in dependency order, as far as they exist.
function(lr_existing_targets out)
  set(r "")
  foreach(t ${ARGN})
    if(TARGET ${t})
      list(APPEND r ${t})
    endif()
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# lr_test(name SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...]): one GoogleTest program, registered
# with CTest, always run on the headless backend with its own scratch folder.
# Labels: "content" for tests that read build/game, "nosan" to skip under the sanitizers,
# "tsan" for tests that also run under ThreadSanitizer.
function(lr_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lr_testsupport GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "LR_BACKEND=headless;LR_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${name};LR_SOURCE_DIR=${CMAKE_SOURCE_DIR};LR_GAME_DIR=${LR_GAME_DIR};LR_BUILD_DIR=${CMAKE_BINARY_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
