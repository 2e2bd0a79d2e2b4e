# Map builder: board descriptions into map files, board pictures, city sites and start positions.
add_library(lr_mapbuild_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/mapbuild/map_build.cpp ${CMAKE_CURRENT_LIST_DIR}/mapbuild/board_picture.cpp)
target_include_directories(lr_mapbuild_lib PUBLIC ${CMAKE_SOURCE_DIR})
# Only the map checks of the board library are used: a built map must pass the game's own loader.
target_link_libraries(lr_mapbuild_lib PUBLIC board)
add_executable(lr_mapbuild ${CMAKE_CURRENT_LIST_DIR}/mapbuild/mapbuild_main.cpp)
target_link_libraries(lr_mapbuild PRIVATE lr_mapbuild_lib)
