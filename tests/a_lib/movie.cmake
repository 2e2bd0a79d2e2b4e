# Movie tests. Fixtures: two-second test pictures with a tone, as MPEG-1 + MP2 and MPEG-2 + MP3 in an
# MPEG program stream.
set(LR_MOVIE_FIXTURES ${CMAKE_BINARY_DIR}/testdata/movie)
set(_lr_ffm ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2
    -f lavfi -i sine=frequency=500:duration=2)
add_custom_command(
  OUTPUT ${LR_MOVIE_FIXTURES}/mpeg1.mpg ${LR_MOVIE_FIXTURES}/mpeg2.mpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LR_MOVIE_FIXTURES}
  COMMAND ${_lr_ffm} -c:v mpeg1video -q:v 4 -c:a mp2 -ar 44100 -ac 2 -f mpeg ${LR_MOVIE_FIXTURES}/mpeg1.mpg
  COMMAND ${_lr_ffm} -c:v mpeg2video -q:v 4 -c:a libmp3lame -ar 22050 -ac 1 -f mpeg ${LR_MOVIE_FIXTURES}/mpeg2.mpg
  VERBATIM)
add_custom_target(lr_movie_fixtures DEPENDS ${LR_MOVIE_FIXTURES}/mpeg1.mpg)

lr_test(a_lib_movie_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_test.cpp LIBS a_lib TIMEOUT 120)
add_dependencies(a_lib_movie_test lr_movie_fixtures)
target_compile_definitions(a_lib_movie_test PRIVATE LR_MOVIE_FIXTURES="${LR_MOVIE_FIXTURES}")

# The opening movie in a real window on a virtual X display: a screenshot half-way, Esc ends it.
lr_test(a_lib_movie_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_window_test.cpp LIBS a_lib
        LABELS nosan content TIMEOUT 120)

# The player's speed on the opening movie (run by hand, not by CTest): build/tests/a_lib_movie_bench.
add_executable(a_lib_movie_bench ${CMAKE_CURRENT_LIST_DIR}/movie_bench.cpp)
target_include_directories(a_lib_movie_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(a_lib_movie_bench PRIVATE a_lib)
