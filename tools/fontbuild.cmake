# The font builder (FreeType + iconv) and a sample renderer to look at built fonts.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

add_executable(lr_fontbuild ${CMAKE_CURRENT_LIST_DIR}/fontbuild.cpp)
target_link_libraries(lr_fontbuild PRIVATE lr_picset_writer PkgConfig::FREETYPE)

add_executable(lr_fontsample ${CMAKE_CURRENT_LIST_DIR}/fontsample.cpp)
target_include_directories(lr_fontsample PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_fontsample PRIVATE a_lib lr_platform)
