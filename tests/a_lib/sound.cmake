# Sound layer tests. The MP3 fixtures are encoded at build time (tones, constant bit rate, no tags).
set(LR_SOUND_FIXTURES ${CMAKE_BINARY_DIR}/testdata/sound)
set(_lr_ff ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi)
set(_lr_mp3 -c:a libmp3lame -write_xing 0 -id3v2_version 0)
add_custom_command(
  OUTPUT ${LR_SOUND_FIXTURES}/tone128.mp3 ${LR_SOUND_FIXTURES}/short128.mp3 ${LR_SOUND_FIXTURES}/mono64.mp3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LR_SOUND_FIXTURES}
  COMMAND ${_lr_ff} -i sine=frequency=440:duration=12 -ac 2 -ar 44100 ${_lr_mp3} -b:a 128k ${LR_SOUND_FIXTURES}/tone128.mp3
  COMMAND ${_lr_ff} -i sine=frequency=660:duration=1.5 -ac 2 -ar 44100 ${_lr_mp3} -b:a 128k ${LR_SOUND_FIXTURES}/short128.mp3
  COMMAND ${_lr_ff} -i sine=frequency=330:duration=2 -ac 1 -ar 22050 ${_lr_mp3} -b:a 64k ${LR_SOUND_FIXTURES}/mono64.mp3
  VERBATIM)
add_custom_target(lr_sound_fixtures DEPENDS ${LR_SOUND_FIXTURES}/tone128.mp3)

lr_test(a_lib_sound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp LIBS a_lib LABELS tsan TIMEOUT 120)
add_dependencies(a_lib_sound_test lr_sound_fixtures)
target_compile_definitions(a_lib_sound_test PRIVATE LR_SOUND_FIXTURES="${LR_SOUND_FIXTURES}")

# The music stream on the real SDL device, captured through SDL's disk driver.
lr_test(a_lib_stream_disk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_disk_test.cpp LIBS a_lib TIMEOUT 60)
add_dependencies(a_lib_stream_disk_test lr_sound_fixtures)
target_compile_definitions(a_lib_stream_disk_test PRIVATE LR_SOUND_FIXTURES="${LR_SOUND_FIXTURES}")
