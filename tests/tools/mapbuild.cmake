# The map builder: descriptions into map files that the game's loader accepts.
lr_existing_targets(lr_mapbuild_test_libs lr_mapbuild_lib board a_lib lr_platform)
lr_test(mapbuild_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mapbuild_test.cpp LIBS ${lr_mapbuild_test_libs} TIMEOUT 60)
