# Sound and movies: mpg123 decodes the music, FFmpeg's libraries the movies.
pkg_check_modules(LR_AUDIO REQUIRED IMPORTED_TARGET libmpg123 libavformat libavcodec libavutil libswscale libswresample)
target_link_libraries(lr_platform PUBLIC PkgConfig::LR_AUDIO)
