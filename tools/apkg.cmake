# Package writer: a library for tests and the content build, and the lr_apkg command.
add_library(lr_pkgwriter STATIC ${CMAKE_CURRENT_LIST_DIR}/apkg/pkg_writer.cpp)
target_include_directories(lr_pkgwriter PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_pkgwriter PUBLIC a_lib)
add_executable(lr_apkg ${CMAKE_CURRENT_LIST_DIR}/apkg/apkg_main.cpp)
target_link_libraries(lr_apkg PRIVATE lr_pkgwriter)
