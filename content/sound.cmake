# Sound effects, music and movies, all made by our own generator and encoded with Debian's
# encoders (lame for the music, ffmpeg for the movies).
add_executable(lr_soundgen
  ${CMAKE_CURRENT_LIST_DIR}/sound/soundgen_main.cpp ${CMAKE_CURRENT_LIST_DIR}/sound/synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/effects.cpp ${CMAKE_CURRENT_LIST_DIR}/sound/music.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/movies.cpp)
target_compile_options(lr_soundgen PRIVATE -O2)

set(_lr_sound_work ${CMAKE_BINARY_DIR}/content-work/sound)
set(_lr_sound_outputs ${_lr_sound_work}/effects.stamp)
add_custom_command(OUTPUT ${_lr_sound_work}/effects.stamp
  COMMAND lr_soundgen effects ${LR_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_lr_sound_work}/effects.stamp
  DEPENDS lr_soundgen
  COMMENT "Sound effects" VERBATIM)

# Constant bit rate without the encoder's tag frame: the game reads the bit rate from the first frame.
foreach(track 030 031 040 050 060 070 080 081 090 100 110 120 130 140 160 170)
  add_custom_command(OUTPUT ${LR_GAME_DIR}/bgm/${track}.mp3
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_lr_sound_work} ${LR_GAME_DIR}/bgm
    COMMAND lr_soundgen music ${track} ${_lr_sound_work}/bgm${track}.wav
    COMMAND lame --quiet --cbr -b 128 -t ${_lr_sound_work}/bgm${track}.wav ${LR_GAME_DIR}/bgm/${track}.mp3
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_lr_sound_work}/bgm${track}.wav
    DEPENDS lr_soundgen
    COMMENT "Music track ${track}" VERBATIM)
  list(APPEND _lr_sound_outputs ${LR_GAME_DIR}/bgm/${track}.mp3)
endforeach()

foreach(movie open:data/open.mpg end00:data/00.mpg end01:data/01.mpg end02:data/02.mpg
              lose00:loser/lose00.mpg lose01:loser/lose01.mpg lose02:loser/lose02.mpg)
  string(REPLACE ":" ";" _m ${movie})
  list(GET _m 0 _name)
  list(GET _m 1 _file)
  add_custom_command(OUTPUT ${LR_GAME_DIR}/${_file}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/sound/encode_movie.sh $<TARGET_FILE:lr_soundgen> ${_name}
            ${LR_GAME_DIR}/${_file} ${_lr_sound_work}
    DEPENDS lr_soundgen ${CMAKE_CURRENT_LIST_DIR}/sound/encode_movie.sh
    COMMENT "Movie ${_file}" VERBATIM)
  list(APPEND _lr_sound_outputs ${LR_GAME_DIR}/${_file})
endforeach()

add_custom_target(lr_sound_content ALL DEPENDS ${_lr_sound_outputs})
