# Readers of the base library: packages, TGA images, picture sets and the frame cache, fonts,
# waves and the MP3 stream.
lr_fuzz_target(package LIBS lr_pkgwriter a_lib lr_platform)
lr_fuzz_target(tga LIBS a_lib lr_platform)
lr_fuzz_target(picset LIBS lr_picset_writer a_lib lr_platform)
lr_fuzz_target(font LIBS lr_picset_writer a_lib lr_platform)
lr_fuzz_target(wave LIBS a_lib lr_platform)
lr_fuzz_target(mp3 LIBS a_lib lr_platform)
