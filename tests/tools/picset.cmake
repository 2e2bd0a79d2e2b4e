# The picture-set tool as the content build runs it: PNG and TGA in, sets out, decoded and re-encoded.
lr_test(tools_picset_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picset_test.cpp LIBS lr_picset_writer a_lib lr_platform
        TIMEOUT 60)
target_compile_definitions(tools_picset_test PRIVATE LR_PICSET="$<TARGET_FILE:lr_picset>")
add_dependencies(tools_picset_test lr_picset)
