# The text converter, run as the build runs it.
lr_test(tools_textconv_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textconv_test.cpp TIMEOUT 60)
target_compile_definitions(tools_textconv_test PRIVATE LR_TEXTCONV="$<TARGET_FILE:lr_textconv>")
add_dependencies(tools_textconv_test lr_textconv)
