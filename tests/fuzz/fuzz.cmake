# Fuzz targets: one program per reader of outside bytes, tests/fuzz/targets/<name>.cpp, with its
# seed corpus in tests/fuzz/corpus/<name>/ and past crash inputs in tests/fuzz/crashes/<name>/.
#
# Every build replays corpus and crash inputs (test fuzz_<name>, label "fuzz"; the sanitizer
# build of CI runs them under ASan and UBSan). With -DLR_FUZZ=ON and clang the programs are
# libFuzzer programs, and test fuzz_<name>_run (label "fuzz_run") fuzzes each for
# LR_FUZZ_SECONDS. tests/fuzz/run_fuzzers.sh does both in a build of its own.
set(LR_FUZZ_SECONDS 3 CACHE STRING "How long each fuzz_<name>_run test fuzzes")
set(lr_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(lr_fuzz_support STATIC ${lr_fuzz_dir}/fuzz_support.cpp)
target_include_directories(lr_fuzz_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(lr_fuzz_support PUBLIC lr_platform)

# lr_fuzz_target(name LIBS ... [SOURCES ...]): targets/<name>.cpp (and any further sources) as
# fuzz_<name>, when its libraries exist.
function(lr_fuzz_target name)
  cmake_parse_arguments(F "" "" "LIBS;SOURCES" ${ARGN})
  foreach(lib ${F_LIBS})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  set(exe fuzz_${name})
  if(LR_FUZZ)
    add_executable(${exe} ${lr_fuzz_dir}/targets/${name}.cpp ${F_SOURCES})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${exe} ${lr_fuzz_dir}/targets/${name}.cpp ${F_SOURCES} ${lr_fuzz_dir}/replay_main.cpp)
  endif()
  target_link_libraries(${exe} PRIVATE ${F_LIBS} lr_fuzz_support Threads::Threads)
  set(corpus ${lr_fuzz_dir}/corpus/${name})
  set(crashes ${lr_fuzz_dir}/crashes/${name})
  set(env "LR_BACKEND=headless;LR_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${exe};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  set(inputs ${corpus})
  if(EXISTS ${crashes})
    list(APPEND inputs ${crashes})
  endif()
  if(LR_FUZZ)
    add_test(NAME ${exe} COMMAND ${exe} -runs=0 ${inputs})
    add_test(NAME ${exe}_run COMMAND sh ${lr_fuzz_dir}/fuzz_once.sh $<TARGET_FILE:${exe}> ${LR_FUZZ_SECONDS}
                                      ${CMAKE_BINARY_DIR}/fuzz-work/${name} ${corpus})
    # Past the fuzzing time: loading the corpus and the final report come on top of it.
    math(EXPR run_timeout "${LR_FUZZ_SECONDS} + 300")
    set_tests_properties(${exe}_run PROPERTIES LABELS "fuzz_run" TIMEOUT ${run_timeout} ENVIRONMENT "${env}")
  else()
    add_test(NAME ${exe} COMMAND ${exe} ${inputs})
  endif()
  set_tests_properties(${exe} PROPERTIES LABELS "fuzz" TIMEOUT 120 ENVIRONMENT "${env}")
endfunction()

file(GLOB lr_fuzz_parts CONFIGURE_DEPENDS ${lr_fuzz_dir}/targets/*.cmake)
list(SORT lr_fuzz_parts)
foreach(part ${lr_fuzz_parts})
  include(${part})
endforeach()
