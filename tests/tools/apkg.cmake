# The package writer: its refusals, the bytes it writes, and the command-line tool.
lr_test(tools_apkg_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/apkg_test.cpp LIBS lr_pkgwriter a_lib lr_platform TIMEOUT 60)
target_compile_definitions(tools_apkg_test PRIVATE LR_APKG="$<TARGET_FILE:lr_apkg>")
add_dependencies(tools_apkg_test lr_apkg)
