lr_test(platform_audio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_test.cpp LIBS lr_platform LABELS tsan TIMEOUT 60)
# The real SDL device, writing to a file through SDL's disk driver.
lr_test(platform_audio_disk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_disk_test.cpp LIBS lr_platform TIMEOUT 60)
# Mixer cost with 32 channels; prints the figure.
lr_test(platform_audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp LIBS lr_platform LABELS nosan TIMEOUT 120)
